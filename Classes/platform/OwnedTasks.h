#pragma once

#include "Executor.h"
#include "StopToken.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// The background tasks of one owner, kept as a member: run() queues a task
// on the application's executor under the owner's stop token, and
// stopAndWait() (the destructor too) stops them and waits until each has
// ended, so a task may use its owner until it returns. A task still queued
// at the stop runs with a stopped token and should return at once.
// Threads: run() and token() from any thread; stopAndWait() and the
// destructor from the owner's thread, never from one of its own tasks.
class OwnedTasks
{
public:
    OwnedTasks() = default;
    ~OwnedTasks();
    OwnedTasks(const OwnedTasks &) = delete;
    OwnedTasks &operator=(const OwnedTasks &) = delete;

    // False when the executor no longer takes work (the task is dropped).
    bool run(Executor::Task task, Executor::Lane lane = Executor::Lane::Work);
    // Reads true once the owner stops.
    StopToken token() const { return m_stop.token(); }
    void stopAndWait();

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    StopSource m_stop;
};
