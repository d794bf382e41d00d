#pragma once

// The social network's app-events service. This default records what it
// was told in the service log; a real client derives from it. Main thread.
class AppEvents
{
public:
    virtual ~AppEvents() = default;
    // The application has launched (no launch options).
    virtual void activateApp();
};
