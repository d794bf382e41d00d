#pragma once

#include <QDateTime>
#include <QString>

// The ball-search countdown: three minutes, paused and continued, kept as a
// wall-clock end ("TimerEndDate") and, while paused, the moment of the pause
// ("TimerPauseDate") in the user defaults. The time shown is derived from
// them and the clock, so it is right after any time in the background; its
// seconds are always 0-59. Main thread.
class BallSearchTimer
{
public:
    static inline const QString kTimerEndDate = QStringLiteral("TimerEndDate");
    static inline const QString kTimerPauseDate = QStringLiteral("TimerPauseDate");
    static inline const QString kAlarmType = QStringLiteral("AlarmType");
    static constexpr int kDurationSeconds = 180;

    enum class State { Idle, Running, Paused };

    // A new screen starts idle: a countdown left from an earlier run is
    // dropped.
    BallSearchTimer();

    State state() const { return m_state; }
    bool isStarted() const { return m_state != State::Idle; }
    bool isPaused() const { return m_state == State::Paused; }

    // Idle -> Running; the end is set only when none is stored.
    void start();
    void pause();
    // Paused -> Running, the end moved later by the pause.
    void resume();
    // Any state -> Idle; both dates removed.
    void cancel();

    // Whole seconds the display shows: 179 right after the start, 0 during
    // the last second; 180 when idle.
    int shownSeconds() const;
    // "mm:ss".
    QString displayText() const;
    static QString format(int seconds);
    // True once a running countdown has reached its end.
    bool isDue() const;
    // Ends the countdown (Idle, dates removed).
    void finish() { cancel(); }
    // Seconds until the end, for the notification while inactive; at least
    // one.
    double secondsLeft() const;

private:
    double remaining() const;

    State m_state = State::Idle;
};
