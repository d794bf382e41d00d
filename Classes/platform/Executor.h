#pragma once

#include "StopToken.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The application's one owner of background work: downloads, refreshes and
// other workers run here instead of on threads of their own, so that quitting
// can stop them all and wait a bounded time before services are destroyed.
//
// Tasks wait in a queue for one of a bounded number of threads (per lane,
// see Lane), so a list that starts a fetch per row can't start a thread per
// row. Threads are made when work waits and none is free, and end after a
// while without work.
//
// A task gets a StopToken that turns true when its owner's token does or when
// the executor stops; it must return soon after (an HTTP transfer given the
// token aborts within a fraction of a second). A task still queued when its
// token stops runs all the same, with the stopped token, so that what it
// owes its owner (a completion, a count) is still paid. Results go back to
// the main thread through MainQueue, guarded by the owner's token or a
// QPointer. A task must never wait for another task of its lane: the lane
// may have no thread left to run it.
//
// Threads: any thread may call run(), isStopping(), activeCount() and
// waitForIdle(); stop() and resetForTests() from the main thread.
class Executor
{
public:
    using Task = std::function<void(const StopToken &)>;

    enum class Lane {
        // Downloads, refreshes, imports: a few threads.
        Work,
        // File saves: one thread, so saves land in the order given and
        // never wait behind a slow download.
        Save,
        // A connection that stays open (an event stream): a thread each, up
        // to a small bound, so an open stream never holds a Work thread.
        Stream,
    };
    static constexpr int kWorkThreads = 4;
    static constexpr int kSaveThreads = 1;
    static constexpr int kStreamThreads = 8;

    static Executor &shared();

    // Queues `task` on a thread of `lane`. `owner` is the token of the
    // object that started the work (its StopSource). After stop() nothing
    // new is queued: the task is dropped and run() returns false.
    bool run(Task task, const StopToken &owner = StopToken(), Lane lane = Lane::Work);

    // Sets the stop flag every task reads and waits up to `timeout` for the
    // queued and running tasks to end. True when none is left.
    bool stop(std::chrono::milliseconds timeout);
    bool isStopping() const;
    // Tasks queued or running, in all lanes or in one (an open stream stays
    // running for as long as it is open).
    int activeCount() const;
    int activeCount(Lane lane) const;
    bool waitForIdle(std::chrono::milliseconds timeout) const;

    // The token of the task running on the calling thread; on any other
    // thread one that never stops. The HTTP client joins it to every
    // request, so a transfer made deep inside a task still ends with it.
    static StopToken currentStop();

    // Tests: stop, wait (turning the main queue when called on the main
    // thread, so a task waiting for it can end), and accept work again.
    static void resetForTests();

private:
    struct Entry
    {
        Task task;
        StopToken token;
    };
    struct LaneState
    {
        std::deque<Entry> queue;
        std::condition_variable wake;
        int threads = 0;
        int idle = 0;
        int active = 0; // queued or running
    };

    Executor() = default;
    void work(Lane lane);
    static int threadLimit(Lane lane);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_idle;
    LaneState m_lanes[3];
    StopToken m_stop;
    int m_active = 0;
    bool m_stopping = false;
};
