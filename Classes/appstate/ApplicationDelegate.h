#pragma once

#include <QUrl>

class QObject;

// What the application tells its delegate, in the order the phone does:
// didFinishLaunching, then didBecomeActive; willResignActive then
// didEnterBackground; willEnterForeground then didBecomeActive;
// willTerminate once at the end.
// Threads: called on the main thread only.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching() { return true; }
    virtual void didBecomeActive() { }
    virtual void willResignActive() { }
    virtual void didEnterBackground() { }
    virtual void willEnterForeground() { }
    virtual void willTerminate() { }
    // After willTerminate and the executor's stop: destroy what the app
    // made (its screens, then the shared instances) in an order where
    // nothing goes before what holds it.
    virtual void tearDown() { }
    // In place of tearDown when the display has gone: the screens stay
    // (destroying a window would talk to the display, and the process ends
    // right after); the shared instances go as in tearDown, saving what
    // they hold.
    virtual void tearDownWithoutDisplay() { }

    // The address exactly as it was opened (schemes compare case-sensitively).
    virtual bool openURL(const QString &address) { return false; }

    // Orientation mask bits as the platform gives them: 2 portrait,
    // 30 every orientation.
    virtual unsigned supportedOrientations(QObject *window) { return 2; }
};
