#include "WorkShare.h"

#include "Executor.h"
#include "MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace WorkShare {

namespace {

struct State
{
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::function<void()>> jobs;
    int running = 0;
};

// Runs one job from the list; false when none was left.
bool runOne(State &state)
{
    std::function<void()> job;
    {
        std::lock_guard lock(state.mutex);
        if (state.jobs.empty())
            return false;
        job = std::move(state.jobs.front());
        state.jobs.pop_front();
        ++state.running;
    }
    job();
    // What the job holds goes before it counts as ended.
    job = nullptr;
    std::lock_guard lock(state.mutex);
    --state.running;
    state.ended.notify_all();
    return true;
}

} // namespace

void run(std::vector<std::function<void()>> jobs, int width)
{
    if (jobs.empty())
        return;
    auto state = std::make_shared<State>();
    const size_t helpers = std::min(jobs.size(), size_t(std::max(width, 1))) - 1;
    for (std::function<void()> &job : jobs)
        state->jobs.push_back(std::move(job));
    const StopToken owner = Executor::currentStop();
    for (size_t i = 0; i < helpers; ++i)
        Executor::shared().run(
            [state](const StopToken &) {
                while (runOne(*state)) { }
            },
            owner);
    if (!MainQueue::isMainThread()) {
        while (runOne(*state)) { }
        std::unique_lock lock(state->mutex);
        state->ended.wait(lock, [&] { return state->running == 0; });
        return;
    }
    // The main thread serves the jobs' hand-overs first: it takes a job
    // only while no helper runs one, so the list always moves on.
    std::unique_lock lock(state->mutex);
    while (!state->jobs.empty() || state->running > 0) {
        const bool idle = state->running == 0;
        lock.unlock();
        if (!idle || !runOne(*state))
            MainQueue::drain();
        lock.lock();
        state->ended.wait_for(lock, std::chrono::milliseconds(2), [&] { return state->running == 0; });
    }
}

} // namespace WorkShare
