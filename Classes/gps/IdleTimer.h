#pragma once

class QDBusConnection;

// Whether the display may blank and the machine lock while the app runs.
// The measuring screen keeps the display on while a shot is measured: while
// disabled, the app holds an inhibition of the desktop's screen saver (the
// freedesktop "org.freedesktop.ScreenSaver" service on the session bus),
// released when the timer is enabled again or the app quits. The service is
// asked without waiting for its answer, so the main thread never blocks on
// the bus; without a session bus or a screen saver the flag is still kept
// and a warning says what failed. Main thread only.
class IdleTimer
{
public:
    static void setDisabled(bool disabled);
    static bool isDisabled();

    // Tests: the bus to use instead of the session bus (a private one).
    // SingletonRegistry::resetAll goes back to the session bus.
    static void setBusForTests(const QDBusConnection &bus);
};
