#include "Executor.h"

#include "MainQueue.h"

#include <system_error>
#include <thread>
#include <utility>

namespace {

thread_local const StopToken *t_current = nullptr;

// A thread without work for this long ends; the next task makes a new one.
constexpr std::chrono::seconds kIdleEnd { 10 };

} // namespace

Executor &Executor::shared()
{
    // Never destroyed: tasks that outlive a bounded stop() at exit must still
    // find the executor they report to.
    static Executor *instance = new Executor;
    return *instance;
}

int Executor::threadLimit(Lane lane)
{
    switch (lane) {
    case Lane::Work:
        return kWorkThreads;
    case Lane::Save:
        return kSaveThreads;
    case Lane::Stream:
        return kStreamThreads;
    }
    return 1;
}

bool Executor::run(Task task, const StopToken &owner, Lane lane)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping || !task)
        return false;
    LaneState &state = m_lanes[int(lane)];
    ++m_active;
    ++state.active;
    state.queue.push_back({ std::move(task), owner.joinedWith(m_stop) });
    if (size_t(state.idle) >= state.queue.size()) {
        state.wake.notify_one();
        return true;
    }
    if (state.threads < threadLimit(lane)) {
        try {
            std::thread([this, lane] { work(lane); }).detach();
            ++state.threads;
        } catch (const std::system_error &) {
            // No thread to be had now: the task waits in the queue, and the
            // next run() tries again.
        }
    }
    return true;
}

void Executor::work(Lane lane)
{
    LaneState &state = m_lanes[int(lane)];
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (state.queue.empty()) {
            ++state.idle;
            const bool woken = state.wake.wait_for(lock, kIdleEnd, [&state] { return !state.queue.empty(); });
            --state.idle;
            if (!woken) {
                --state.threads;
                return;
            }
        }
        Entry entry = std::move(state.queue.front());
        state.queue.pop_front();
        lock.unlock();
        t_current = &entry.token;
        entry.task(entry.token);
        // What the task holds is released before it counts as ended, so
        // nothing of it outlives a stop() that saw it end.
        entry.task = nullptr;
        t_current = nullptr;
        lock.lock();
        --m_active;
        --state.active;
        m_idle.notify_all();
    }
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

int Executor::activeCount(Lane lane) const
{
    std::lock_guard lock(m_mutex);
    return m_lanes[int(lane)].active;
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
