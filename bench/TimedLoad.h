#pragma once

// Times a load in a web view: from the call that starts it to the view's
// signal that it finished. Main thread only.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace benchload {

// Runs start and waits for the view's finished(bool ok); the time in ms, or
// -1 when the load failed or took over 20 s.
template <class View, class Signal, class Start> double timedLoad(View &view, Signal finished, Start start)
{
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&view, finished, &loop, [&](bool success) {
        done = true;
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    start();
    if (!done)
        loop.exec();
    return done && ok ? clock.nsecsElapsed() / 1e6 : -1;
}

} // namespace benchload
