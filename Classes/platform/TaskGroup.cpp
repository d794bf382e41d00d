/*
 * Counts each task into a shared State before handing it to the executor, and counts it out
 * through a Pending object whose destructor runs when the task ends or when the executor drops it
 * unrun. stopAndWait requests stop, then waits on the condition variable until that count reaches
 * zero.
 */
#include "TaskGroup.h"

#include "MainQueue.h"

#include <chrono>

namespace {

// Held by a task while it exists: its end, or its being dropped unrun,
// counts it out.
class Pending
{
public:
    Pending(std::function<void()> done)
        : m_done(std::move(done))
    { }
    ~Pending() { m_done(); }
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;

private:
    std::function<void()> m_done;
};

} // namespace

TaskGroup::TaskGroup() = default;

TaskGroup::~TaskGroup()
{
    stopAndWait();
}

bool TaskGroup::run(Executor::Task task)
{
    // A refused task is never counted, so pending holds only tasks handed to the executor.
    if (m_stop.stopRequested() || !task)
        return false;
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->pending;
    }
    auto pending = std::make_shared<Pending>([state = m_state] {
        std::lock_guard lock(state->mutex);
        --state->pending;
        state->idle.notify_all();
    });
    return Executor::shared().run(
        [task = std::move(task), pending = std::move(pending)](const StopToken &stop) mutable {
            task(stop);
            // What the task holds goes before it counts as ended.
            task = nullptr;
            pending.reset();
        },
        m_stop.token());
}

void TaskGroup::stopAndWait()
{
    m_stop.requestStop();
    std::unique_lock lock(m_state->mutex);
    if (!MainQueue::isMainThread()) {
        m_state->idle.wait(lock, [this] { return m_state->pending == 0; });
        return;
    }
    // On the main thread the wait wakes every 5 ms and drains the main queue with the lock
    // released, so a task blocked on main-thread work can finish and count itself out.
    while (!m_state->idle.wait_for(
        lock, std::chrono::milliseconds(5), [this] { return m_state->pending == 0; })) {
        lock.unlock();
        MainQueue::drain();
        lock.lock();
    }
}

int TaskGroup::pending() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}
