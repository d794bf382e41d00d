#pragma once

// Turns the main event loop until a condition holds, for benchmarks that
// wait for what the app does. Main thread only.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace benchwait {

// Turns the event loop until `done` or the time-out; false then. Sleeps
// while nothing happens, woken every `tickMs` to look again (a condition
// may change without an event of this thread).
template <class Done> bool turnUntil(Done done, int timeoutMs = 30000, int tickMs = 20)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(tickMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace benchwait
