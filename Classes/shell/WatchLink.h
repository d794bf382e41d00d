#pragma once

// The link to the companion watch app, as the launch and the course choice
// use it. The GPS module replaces this default (which records the calls in
// the service log) with its watch session. Main thread.
class WatchLink
{
public:
    virtual ~WatchLink() = default;
    // Failures stay inside the link.
    virtual void activateSession();
    virtual void sendGpsIsInactive(bool inactive);
};
