#include "OwnedTasks.h"

OwnedTasks::~OwnedTasks()
{
    stopAndWait();
}

bool OwnedTasks::run(Executor::Task task, Executor::Lane lane)
{
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->running;
    }
    const auto ended = [state = m_state] {
        std::lock_guard lock(state->mutex);
        if (--state->running == 0)
            state->idle.notify_all();
    };
    const bool queued = Executor::shared().run(
        [task = std::move(task), ended](const StopToken &stop) {
            task(stop);
            ended();
        },
        m_stop.token(), lane);
    if (!queued)
        ended();
    return queued;
}

void OwnedTasks::stopAndWait()
{
    m_stop.requestStop();
    // Every task ends soon after its token stops (the executor's rule for
    // tasks), so this wait is short and needs no limit of its own: giving
    // up would leave a task using its destroyed owner.
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}
