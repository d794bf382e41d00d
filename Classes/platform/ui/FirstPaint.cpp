/*
 * A singleton that lives as long as the process gates start-up work. The first watch arms it,
 * whenDone runs work at once unless it is armed, and the NextPaint callback's release runs each
 * queued item whose context still exists.
 */
#include "FirstPaint.h"

#include "NextPaint.h"

FirstPaint::FirstPaint() = default;

FirstPaint &FirstPaint::shared()
{
    static FirstPaint *instance = new FirstPaint; // lives as long as the process
    return *instance;
}

void FirstPaint::watch(QWidget *window)
{
    FirstPaint &self = shared();
    // Only the first watch counts: a second one while armed, or any after the release, does
    // nothing.
    if (self.m_awaited || self.m_released || !window)
        return;
    self.m_awaited = true;
    NextPaint::watch(window, &self, [] { shared().release(); });
}

void FirstPaint::whenDone(QObject *context, std::function<void()> work)
{
    FirstPaint &self = shared();
    if (!self.m_awaited) {
        work();
        return;
    }
    self.m_work.append({ QPointer<QObject>(context), std::move(work) });
}

bool FirstPaint::isAwaited()
{
    return shared().m_awaited;
}

void FirstPaint::release()
{
    if (!m_awaited)
        return;
    m_awaited = false;
    m_released = true;
    // The queue is moved out before anything runs, and m_awaited is already false, so work that
    // calls whenDone again runs at once rather than being queued.
    const auto work = std::exchange(m_work, {});
    for (const auto &[context, run] : work) {
        if (context)
            run();
    }
}
