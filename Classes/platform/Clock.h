#pragma once

#include <QDateTime>

#include <memory>
#include <mutex>

// The app's idea of "now". Code that ages data or waits for a moment asks
// Clock::now(), so that tests can put a ManualClock in place and move time
// by hand.
// Threads: any thread; the active clock is swapped under a lock, and
// ManualClock guards its time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime currentDateTime() const = 0;

    // The active clock's time (UTC).
    static QDateTime now();
    static std::shared_ptr<Clock> current();
    // Installs a clock; nullptr restores the system clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
    static bool isSystem();
};

// A clock that stands still until told otherwise.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));

    QDateTime currentDateTime() const override;
    void set(const QDateTime &time);
    void advance(double seconds);

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};
