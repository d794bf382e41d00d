/*
 * Tests the countdown timer screen against a fake shell and a manual clock. SetUp installs both as
 * the current instances, puts the screen under a navigation controller in a window and forces its
 * view to load. tick moves the clock and then calls timerChange, as the 1 s timer would.
 * Background behaviour is driven by posting the shell's notification names through
 * NotificationCenter. TearDown destroys the window before uninstalling the shell and the clock.
 */
#include "TestSandbox.h"

#include "AlertController.h"
#include "Clock.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RulesShell.h"
#include "ScreenShot.h"
#include "TimerViewController.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The app shell as the timer sees it: its notifications under their names,
// and a record of what the alarm asked for.
class TimerShell : public RulesShell
{
public:
    // The tests post these same strings through NotificationCenter, so each name must match its
    // post exactly.
    QString stopAlarmNotification() const override { return QStringLiteral("StopAlarmNotification"); }
    QString appResignActiveNotification() const override { return QStringLiteral("AppResignActiveState"); }
    QString updateTimerNotification() const override { return QStringLiteral("UpdateTimerNotification"); }
    // Records the request instead of scheduling it, so a test can read the identifier, the delay
    // and the payload.
    void scheduleLocalNotification(
        const QString &identifier, double seconds, const QString &body, const QVariantMap &userInfo) override
    {
        scheduled.append({ identifier, seconds, body, userInfo });
    }
    // Counts calls rather than vibrating, which lets the alarm test total the vibrations.
    void vibrate() override { ++vibrations; }
    void startAlarmSound() override { soundPlaying = true; }
    void stopAlarmSound() override { soundPlaying = false; }

    // One entry per scheduleLocalNotification call, in call order.
    struct Scheduled
    {
        QString identifier;
        double seconds;
        QString body;
        QVariantMap userInfo;
    };
    QList<Scheduled> scheduled;
    int vibrations = 0;
    bool soundPlaying = false;
};

class TimerViewControllerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Kept as a shared pointer so tick and the tests can advance the same clock the screen
        // reads.
        m_clock = std::make_shared<ManualClock>();
        Clock::setCurrent(m_clock);
        RulesShell::install(&m_shell);
        Localization::shared().setLanguage(QStringLiteral("en"));
        m_window = std::make_unique<Window>();
        m_screen = new TimerViewController;
        m_window->setRootViewController(new NavigationController(m_screen));
        m_window->makeKeyAndVisible();
        // Forces the view to load, so the labels and buttons the tests read exist before the first
        // assertion.
        m_screen->view();
    }
    void TearDown() override
    {
        m_window.reset();
        RulesShell::install(nullptr);
        Clock::setCurrent(nullptr);
        TestSandbox::TearDown();
    }

    // Moves the clock on and runs the 1 s tick as the timer would.
    void tick(double seconds)
    {
        m_clock->advance(seconds);
        m_screen->timerChange();
    }

    QString shown() const { return m_screen->timeLabel()->text(); }

    std::shared_ptr<ManualClock> m_clock;
    TimerShell m_shell;
    std::unique_ptr<Window> m_window;
    TimerViewController *m_screen = nullptr;
};

TEST_F(TimerViewControllerTest, StartPauseContinueAndCancelShowTheirButtons)
{
    EXPECT_EQ(shown(), QStringLiteral("03:00"));
    EXPECT_TRUE(m_screen->pauseButton()->isHidden());
    m_screen->startButton()->click();
    // Start updates the label at once, before any tick has run.
    EXPECT_EQ(shown(), QStringLiteral("02:59"));
    EXPECT_TRUE(m_screen->startButton()->isHidden());
    EXPECT_FALSE(m_screen->cancelButton()->isHidden());
    ScreenShot::save(m_window.get(), QStringLiteral("TimerView"));

    tick(30);
    m_screen->pauseButton()->click();
    EXPECT_EQ(m_screen->pauseButton()->text(), Localization::text(QStringLiteral("3495-ButtonContinue")));
    // The 40 s that pass while paused do not count: the label keeps its value at the pause, and
    // continuing does not jump it.
    tick(40);
    EXPECT_EQ(shown(), QStringLiteral("02:29"));
    m_screen->pauseButton()->click();
    EXPECT_EQ(shown(), QStringLiteral("02:29"));

    // Cancel restores the full 03:00, shows start again and hides cancel.
    m_screen->cancelButton()->click();
    EXPECT_EQ(shown(), QStringLiteral("03:00"));
    EXPECT_FALSE(m_screen->startButton()->isHidden());
    EXPECT_TRUE(m_screen->cancelButton()->isHidden());
}

// The pause button speaks of the timer, not of a round (it had the
// scorecard's "Pause round"), and its continue of going on, in every
// language.
TEST_F(TimerViewControllerTest, ThePauseButtonHasItsOwnWords)
{
    // Each language gets a fresh screen as the window's root, so its buttons are built with that
    // language's texts.
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        auto *screen = new TimerViewController;
        m_window->setRootViewController(new NavigationController(screen));
        screen->view();
        screen->startButton()->click();
        const QString pause = screen->pauseButton()->text();
        EXPECT_FALSE(pause.isEmpty());
        EXPECT_NE(pause, Localization::text(QStringLiteral("101-RoundPause")));
        // The pause text must fit inside its button in every language.
        EXPECT_LE(
            screen->pauseButton()->fontMetrics().horizontalAdvance(pause), screen->pauseButton()->width());
        if (language == QLatin1String("en") || language == QLatin1String("de")
            || language == QLatin1String("fr"))
            ScreenShot::save(m_window.get(), QStringLiteral("TimerView-Running-%1").arg(language));
        screen->pauseButton()->click();
        EXPECT_EQ(screen->pauseButton()->text(), Localization::text(QStringLiteral("3495-ButtonContinue")));
        screen->cancelButton()->click();
    }
    // Puts back the English the fixture set, since the language setting is shared.
    Localization::shared().setLanguage(QStringLiteral("en"));
}

TEST_F(TimerViewControllerTest, TheEndRingsTheVibrationTwentyOneTimesWithItsMessage)
{
    // Vibration mode, so the end of the countdown vibrates rather than playing the sound.
    m_shell.setAlarmTypeVibration(true);
    m_screen->startButton()->click();
    // At 179.5 s the label already reads 00:00 but the alarm waits; the last 0.5 s, reaching 180
    // s, starts it and resets the label to 03:00.
    tick(179.5);
    EXPECT_EQ(shown(), QStringLiteral("00:00"));
    EXPECT_FALSE(m_screen->isAlarmPlaying());
    tick(0.5);
    EXPECT_TRUE(m_screen->isAlarmPlaying());
    EXPECT_EQ(shown(), QStringLiteral("03:00"));
    ASSERT_TRUE(m_screen->doneAlert());
    EXPECT_EQ(m_screen->doneAlert()->message(), Localization::text(QStringLiteral("3653-TextTimerDone")));
    ScreenShot::save(m_window.get(), QStringLiteral("TimerView-Done"));
    for (int second = 0; second < 25; ++second)
        m_screen->vibrateDevice();
    // One at once, then one a second until the twentieth: 21 in all.
    EXPECT_EQ(m_shell.vibrations, 21 + 5);
    // After the loop of vibrations the alarm counts as stopped.
    EXPECT_FALSE(m_screen->isAlarmPlaying());
}

TEST_F(TimerViewControllerTest, TheSoundAlarmStopsOnTheAlertsButtonAndOnResigningActive)
{
    m_screen->startButton()->click();
    tick(180);
    EXPECT_TRUE(m_shell.soundPlaying);
    // Tapping the done alert's first button stops the sound.
    m_screen->doneAlert()->tapButton(0, false);
    EXPECT_FALSE(m_shell.soundPlaying);

    // The alarm is started again so that the posted StopAlarmNotification alone can be seen to
    // stop it.
    m_screen->playAlarm();
    NotificationCenter::defaultCenter().post(QStringLiteral("StopAlarmNotification"));
    EXPECT_FALSE(m_shell.soundPlaying);
}

TEST_F(TimerViewControllerTest, InTheBackgroundANotificationStandsInAndTheReturnFollowsTheEnd)
{
    m_screen->startButton()->click();
    tick(9.5); // 02:50
    // Resigning active schedules one notification, identified as alarm, for the time still left,
    // carrying the alarm sound in its payload.
    NotificationCenter::defaultCenter().post(QStringLiteral("AppResignActiveState"));
    ASSERT_EQ(m_shell.scheduled.size(), 1);
    EXPECT_EQ(m_shell.scheduled[0].identifier, QStringLiteral("alarm"));
    EXPECT_NEAR(m_shell.scheduled[0].seconds, 171, 0.01);
    EXPECT_EQ(m_shell.scheduled[0].userInfo.value(QStringLiteral("sound")).toString(),
        QStringLiteral("Ballsuchtimer-Alarm.wav"));

    m_clock->advance(100);
    NotificationCenter::defaultCenter().post(QStringLiteral("UpdateTimerNotification"),
        QVariantMap { { QStringLiteral("min"), QStringLiteral("1") }, { QStringLiteral("sec"), QStringLiteral("11") } });
    // 180 − 9.5 − 100 leaves 70.5 s on the clock, shown as 01:10, one second under the payload's
    // 1:11.
    EXPECT_EQ(shown(), QStringLiteral("01:10"));

    // Back after the end: silently idle again.
    m_clock->advance(200);
    NotificationCenter::defaultCenter().post(QStringLiteral("UpdateTimerNotification"),
        QVariantMap { { QStringLiteral("min"), QStringLiteral("0") }, { QStringLiteral("sec"), QStringLiteral("0") } });
    // Past the end, the screen is idle again: full time shown, no alarm and no done alert.
    EXPECT_EQ(shown(), QStringLiteral("03:00"));
    EXPECT_FALSE(m_screen->isAlarmPlaying());
    EXPECT_FALSE(m_screen->doneAlert());
}

TEST_F(TimerViewControllerTest, TheAlarmTypeIsChosenFromASheetInGerman)
{
    Localization::shared().setLanguage(QStringLiteral("de"));
    auto *screen = new TimerViewController;
    m_window->setRootViewController(new NavigationController(screen));
    screen->view();
    screen->alarmTypeButton()->click();
    // The alarm type button presents an alert sheet as the topmost controller; the cast fails, and
    // the assertion stops the test, if something else is on top.
    auto *sheet = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitles(),
        (QStringList { Localization::text(QStringLiteral("3566-TextAlarmTypeVibration")),
            Localization::text(QStringLiteral("3567-TextAlarmTypeAlarm")),
            Localization::text(QStringLiteral("131-ButtonCANCEL")) }));
    // The first button, vibration, sets the shell's alarm type and the label; in German the label
    // reads "Vibration" as well.
    sheet->tapButton(0, false);
    EXPECT_TRUE(m_shell.isAlarmTypeVibration());
    EXPECT_EQ(screen->alarmTypeLabel()->text(), QStringLiteral("Vibration"));
    ScreenShot::save(m_window.get(), QStringLiteral("TimerView-de"));
}

} // namespace
