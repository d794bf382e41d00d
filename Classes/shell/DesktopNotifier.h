#pragma once

#include <QDBusConnection>
#include <QString>

// Shows a notification through the desktop's notification service (the
// freedesktop "org.freedesktop.Notifications" on the session bus), where one
// runs. The call is sent without waiting for its answer, so the main thread
// never blocks on the bus. Main thread only.
class DesktopNotifier
{
public:
    // False when no session bus or no notification service is there; the
    // caller then shows the text itself.
    static bool notify(const QString &summary, const QString &body);

    // Tests: the bus to use instead of the session bus (a private one).
    static void setBusForTests(const QDBusConnection &bus);
    static void clearBusForTests();
};
