#include "Executor.h"

#include "MainQueue.h"

#include <thread>
#include <utility>

namespace {

thread_local const StopToken *t_current = nullptr;

} // namespace

Executor &Executor::shared()
{
    // Never destroyed: tasks that outlive a bounded stop() at exit must still
    // find the executor they report to.
    static Executor *instance = new Executor;
    return *instance;
}

bool Executor::run(Task task, const StopToken &owner)
{
    StopToken token;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || !task)
            return false;
        ++m_active;
        token = owner.joinedWith(m_stop);
    }
    // One thread per task: the tasks are few (a handful of services) and
    // mostly wait on the network, so a slow transfer never queues the rest.
    std::thread([this, task = std::move(task), token]() mutable {
        t_current = &token;
        task(token);
        // What the task holds is released before it counts as ended, so
        // nothing of it outlives a stop() that saw it end.
        task = nullptr;
        t_current = nullptr;
        std::lock_guard lock(m_mutex);
        --m_active;
        m_idle.notify_all();
    }).detach();
    return true;
}

bool Executor::stop(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_stop.requestStop();
    return m_idle.wait_for(lock, timeout, [this] { return m_active == 0; });
}

bool Executor::isStopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

int Executor::activeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

bool Executor::waitForIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_active == 0; });
}

StopToken Executor::currentStop()
{
    return t_current ? *t_current : StopToken();
}

void Executor::resetForTests()
{
    Executor &executor = shared();
    {
        std::lock_guard lock(executor.m_mutex);
        executor.m_stopping = true;
        executor.m_stop.requestStop();
    }
    // A task may wait for the main thread: on it, keep its queue turning
    // (the owners are still alive here) until every task has ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!executor.waitForIdle(std::chrono::milliseconds(5)) && std::chrono::steady_clock::now() < end) {
        if (MainQueue::isMainThread())
            MainQueue::drain();
    }
    std::lock_guard lock(executor.m_mutex);
    executor.m_stopping = false;
    executor.m_stop = StopToken();
}
