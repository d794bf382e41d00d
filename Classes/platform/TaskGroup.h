#pragma once

#include "Executor.h"
#include "StopToken.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// The background tasks of one owner, run on the application's executor.
// The owner keeps a TaskGroup as a member (declared after everything its
// tasks use); its destruction stops the tasks and waits until each has
// ended, so a task may use the owner's `this` for as long as it runs. A
// task the executor drops without running counts as ended too.
//
// Threads: run() and the stop reads from any thread; stopAndWait() (and so
// the destructor) from any thread but a task of the same group. On the main
// thread the wait keeps the main queue turning, so a task waiting for the
// main thread can end.
class TaskGroup
{
public:
    TaskGroup();
    ~TaskGroup();
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    // False when the group or the executor is stopping: the task is dropped.
    bool run(Executor::Task task);

    void stopAndWait();
    bool stopRequested() const { return m_stop.stopRequested(); }
    StopToken token() const { return m_stop.token(); }
    // Tasks not yet ended.
    int pending() const;

private:
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable idle;
        int pending = 0;
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    StopSource m_stop;
};
