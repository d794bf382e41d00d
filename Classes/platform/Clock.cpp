/*
 * Keeps one process-wide active clock, which is the system UTC clock until setCurrent installs
 * another, and Clock::now asks it. setCurrent swaps the clock under a lock. Its first call
 * registers a reset that restores the system clock. ManualClock keeps its own UTC time under its
 * own mutex.
 */
#include "Clock.h"

#include "SingletonRegistry.h"

#include <cmath>

namespace {

class SystemClock : public Clock
{
public:
    QDateTime currentDateTime() const override { return QDateTime::currentDateTimeUtc(); }
};

struct ClockState
{
    std::mutex mutex;
    std::shared_ptr<Clock> system = std::make_shared<SystemClock>();
    std::shared_ptr<Clock> active = system;
    bool registered = false;
};

ClockState &state()
{
    // Never destroyed: a clock set by a test may hold anything.
    static ClockState &instance = *new ClockState;
    return instance;
}

} // namespace

QDateTime Clock::now()
{
    // current() releases the lock before currentDateTime runs, and the returned shared_ptr keeps
    // the clock alive even if another thread swaps it.
    return current()->currentDateTime();
}

std::shared_ptr<Clock> Clock::current()
{
    std::lock_guard lock(state().mutex);
    return state().active;
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    ClockState &s = state();
    std::lock_guard lock(s.mutex);
    // The reset is registered once only; it runs later, outside this lock, through
    // setCurrent(nullptr).
    if (!s.registered) {
        s.registered = true;
        SingletonRegistry::registerReset([] { Clock::setCurrent(nullptr); });
    }
    s.active = clock ? std::move(clock) : s.system;
}

bool Clock::isSystem()
{
    std::lock_guard lock(state().mutex);
    // This compares pointers, so a separately made SystemClock that is installed does not count as
    // the system clock.
    return state().active == state().system;
}

ManualClock::ManualClock(const QDateTime &start)
    : m_now(start.toUTC())
{ }

QDateTime ManualClock::currentDateTime() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::set(const QDateTime &time)
{
    std::lock_guard lock(m_mutex);
    m_now = time.toUTC();
}

void ManualClock::advance(double seconds)
{
    std::lock_guard lock(m_mutex);
    // The seconds are rounded to whole milliseconds: advance(1.5) adds 1500 ms, and
    // advance(0.0004) adds nothing. A negative value moves time back.
    m_now = m_now.addMSecs(std::llround(seconds * 1000.0));
}
