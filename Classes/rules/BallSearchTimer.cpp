/*
 * Keeps the countdown as two dates in the user defaults, each write synchronized at once, plus a
 * state held in memory. start stores an end three minutes ahead, pause stores the pause moment,
 * resume pushes the end later by the pause's length, and cancel removes both. Every displayed and
 * due value comes from remaining().
 */
#include "BallSearchTimer.h"

#include "Clock.h"
#include "UserDefaults.h"

#include <cmath>

namespace {

QDateTime storedDate(const QString &key)
{
    return UserDefaults::standard().objectForKey(key).toDateTime();
}

void storeDate(const QString &key, const QDateTime &date)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (date.isValid())
        defaults.setObject(date, key);
    else
        defaults.removeObjectForKey(key);
    defaults.synchronize();
}

} // namespace

BallSearchTimer::BallSearchTimer()
{
    storeDate(kTimerEndDate, QDateTime());
    storeDate(kTimerPauseDate, QDateTime());
}

void BallSearchTimer::start()
{
    if (m_state != State::Idle)
        return;
    if (!storedDate(kTimerEndDate).isValid())
        storeDate(kTimerEndDate, Clock::now().addSecs(kDurationSeconds));
    m_state = State::Running;
}

void BallSearchTimer::pause()
{
    if (m_state != State::Running)
        return;
    storeDate(kTimerPauseDate, Clock::now());
    m_state = State::Paused;
}

void BallSearchTimer::resume()
{
    if (m_state != State::Paused)
        return;
    const QDateTime pausedAt = storedDate(kTimerPauseDate);
    const QDateTime end = storedDate(kTimerEndDate);
    if (pausedAt.isValid() && end.isValid())
        storeDate(kTimerEndDate, end.addMSecs(pausedAt.msecsTo(Clock::now())));
    storeDate(kTimerPauseDate, QDateTime());
    m_state = State::Running;
}

void BallSearchTimer::cancel()
{
    storeDate(kTimerEndDate, QDateTime());
    storeDate(kTimerPauseDate, QDateTime());
    m_state = State::Idle;
}

double BallSearchTimer::remaining() const
{
    const QDateTime end = storedDate(kTimerEndDate);
    if (m_state == State::Idle || !end.isValid())
        return kDurationSeconds;
    const QDateTime now = m_state == State::Paused ? storedDate(kTimerPauseDate) : Clock::now();
    // A missing pause date while paused falls back to the clock; an end already past gives a
    // negative result.
    return double((now.isValid() ? now : Clock::now()).msecsTo(end)) / 1000.0;
}

int BallSearchTimer::shownSeconds() const
{
    if (m_state == State::Idle)
        return kDurationSeconds;
    // Example: 179.4 s left shows 179 ("02:59") and 0.3 s left shows 0. The bound stops a clock
    // that was set back from showing more than 179.
    const double left = remaining();
    if (left <= 0)
        return 0;
    // The display counts whole seconds down from 2:59 at the start.
    return qBound(0, int(std::ceil(left)) - 1, kDurationSeconds - 1);
}

QString BallSearchTimer::format(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString BallSearchTimer::displayText() const
{
    return format(shownSeconds());
}

bool BallSearchTimer::isDue() const
{
    return m_state == State::Running && remaining() <= 0;
}

double BallSearchTimer::secondsLeft() const
{
    // Example: 2.2 s left gives 3. An overdue countdown still gives 1, so the delay is never zero
    // or negative.
    return std::max(1.0, std::ceil(remaining()));
}
