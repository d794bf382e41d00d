#pragma once

#include "StopToken.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The application's one owner of background work: downloads, refreshes and
// other workers run here instead of on threads of their own, so that quitting
// can stop them all and wait a bounded time before services are destroyed.
//
// A task gets a StopToken that turns true when its owner's token does or when
// the executor stops; it must return soon after (an HTTP transfer given the
// token aborts within a fraction of a second). Results go back to the main
// thread through MainQueue, guarded by the owner's token or a QPointer.
//
// Threads: any thread may call run(), isStopping(), activeCount() and
// waitForIdle(); stop() and resetForTests() from the main thread.
class Executor
{
public:
    using Task = std::function<void(const StopToken &)>;

    static Executor &shared();

    // Runs `task` on a worker thread. `owner` is the token of the object that
    // started the work (its StopSource). After stop() nothing new starts:
    // the task is dropped and run() returns false.
    bool run(Task task, const StopToken &owner = StopToken());

    // Sets the stop flag every task reads and waits up to `timeout` for the
    // running tasks to end. True when none is left running.
    bool stop(std::chrono::milliseconds timeout);
    bool isStopping() const;
    int activeCount() const;
    bool waitForIdle(std::chrono::milliseconds timeout) const;

    // The token of the task running on the calling thread; on any other
    // thread one that never stops. The HTTP client joins it to every
    // request, so a transfer made deep inside a task still ends with it.
    static StopToken currentStop();

    // Tests: stop, wait (turning the main queue when called on the main
    // thread, so a task waiting for it can end), and accept work again.
    static void resetForTests();

private:
    Executor() = default;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_idle;
    StopToken m_stop;
    int m_active = 0;
    bool m_stopping = false;
};
