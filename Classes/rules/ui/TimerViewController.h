#pragma once

#include "BallSearchTimer.h"
#include "ZRViewController.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
#include "AlertController.h"

// The ball-search timer tab: a three-minute countdown that can be paused,
// continued and cancelled, and at zero raises its alarm (vibration every
// second or the looping alarm sound, for 20 s) with a message. While the
// app is not in front a local notification stands in for the alarm; on
// return the display follows the stored end. Main thread only.
class TimerViewController : public ZRViewController
{
    Q_OBJECT

public:
    static constexpr int kAlarmSeconds = 20;

    explicit TimerViewController(QObject *parent = nullptr);
    ~TimerViewController() override;

    void btnStartClick();
    void btnPauseContinueClick();
    void btnCancelClick();
    void btnTimerEndClick();

    // One tick of the 1 s countdown timer.
    void timerChange();
    void playAlarm();
    void stopAlarm();
    void vibrateDevice();
    void addLocalNotification();
    void updateTimer(int minutes, int seconds);

    const BallSearchTimer &timer() const { return m_timer; }
    bool isAlarmPlaying() const { return m_alarmPlaying; }
    int vibrationCount() const { return m_vibrationCount; }
    QLabel *timeLabel() const { return m_lblTimerTime; }
    QLabel *alarmTypeLabel() const { return m_lblAlarmType; }
    QPushButton *startButton() const { return m_btnStart; }
    QPushButton *pauseButton() const { return m_btnPauseContinue; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *alarmTypeButton() const { return m_btnTimerEnd; }
    AlertController *doneAlert() const { return m_doneAlert; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIdle();
    void runCountdown();
    void endCountdown(bool withAlarm);
    void showTime();

    BallSearchTimer m_timer;
    QTimer *m_countdown = nullptr;
    QTimer *m_vibration = nullptr;
    QTimer *m_alarmEnd = nullptr;
    int m_vibrationCount = 0;
    bool m_alarmPlaying = false;
    bool m_alarmIsVibration = false;
    QLabel *m_lblTimerTime = nullptr;
    QLabel *m_lblTimerEnd = nullptr;
    QLabel *m_lblAlarmType = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnPauseContinue = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnTimerEnd = nullptr;
    QPointer<AlertController> m_doneAlert;
};
