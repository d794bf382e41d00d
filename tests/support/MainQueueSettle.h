#pragma once

// Runs the main queue and the events its work causes, for tests whose code
// under test hands work to the main thread (MainQueue::async, ::after with a
// clock that is due). Header-only. Main thread only.

#include "MainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace MainQueueSettle {

// Until done(), or a generous give-up; done()'s last answer.
inline bool until(const std::function<bool()> &done, int milliseconds = 10000)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        MainQueue::drain();
        QCoreApplication::processEvents();
        if (done() || waited.elapsed() > milliseconds)
            return done();
    }
}

// Everything queued so far, and what that queues in turn.
inline void flush()
{
    for (int round = 0; round < 3; ++round) {
        MainQueue::drain();
        QCoreApplication::processEvents();
    }
}

} // namespace MainQueueSettle
