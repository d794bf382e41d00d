#pragma once

// The question for permission to show notifications. Local notifications
// here need no permission, so this default records the request and answers
// YES. Main thread.
class NotificationPermission
{
public:
    enum Option { Badge = 1, Sound = 2, Alert = 4 };

    virtual ~NotificationPermission() = default;
    virtual bool requestAuthorization(int options);
};
