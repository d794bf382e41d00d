/*
 * Checks that the rules shell installed by AppRulesShell reads and writes the application state,
 * the alarm sound, the system sound and the notification scheduler directly. Each test installs
 * the shell and takes RulesShell::current(), and the fixture uninstalls it afterwards. Values set
 * through the shell are read back from AppState::shared(), and values set there are read back
 * through the shell. Counters on shared singletons are compared against the value taken before the
 * call, not against zero.
 */
#include "TestSandbox.h"

#include "AlarmSound.h"
#include "AppLaunch.h"
#include "AppLifecycle.h"
#include "AppRulesShell.h"
#include "AppState.h"
#include "FirebaseManager.h"
#include "LocalNotificationScheduler.h"
#include "SystemSound.h"
#include "ViewController.h"

class AppRulesShellTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        // Installing null clears the shell before the sandbox is torn down, so no later test sees
        // this test's shell.
        RulesShell::install(nullptr);
        TestSandbox::TearDown();
    }
};

TEST_F(AppRulesShellTest, RulesScreensSeeTheApplicationState)
{
    AppRulesShell::install();
    RulesShell &shell = RulesShell::current();
    // Writing through the shell and then through AppState checks both directions, which shows the
    // shell keeps no copy of its own.
    shell.setGameType(1);
    EXPECT_EQ(AppState::shared().gameType, 1);
    AppState::shared().gameType = 2;
    EXPECT_EQ(shell.gameType(), 2);
    AppState::shared().isLaunchInProgress = true;
    EXPECT_TRUE(shell.isLaunchInProgress());
    // Cleared again so the flag set above does not carry over into the steps that follow.
    AppState::shared().isLaunchInProgress = false;
    shell.setSupportedOrientationMask(30);
    EXPECT_EQ(AppState::shared().supportedOrientationMask, 30u);
    EXPECT_EQ(shell.modulesReadyNotification(), AppLaunch::kModulesReadyNotification);
    EXPECT_EQ(shell.updateContentNotification(), FirebaseManager::kUpdateContentNotification);
    // The caller owns the returned screen, which is why it goes straight into a unique_ptr.
    std::unique_ptr<ViewController> settings(shell.makeSettingsScreen());
    EXPECT_NE(settings, nullptr);
}

// What the ball-search timer asks of the app: the alarm type kept in the
// application state, the alarm sound that loops until stopped (also without
// a sound device), one vibration per call, the end's notification waiting
// to be delivered, and the notifications it listens for.
TEST_F(AppRulesShellTest, TheTimersAlarmPlaysThroughTheApp)
{
    AppRulesShell::install();
    RulesShell &shell = RulesShell::current();
    shell.setAlarmTypeVibration(true);
    EXPECT_TRUE(AppState::shared().isAlarmTypeVibration);
    EXPECT_TRUE(shell.isAlarmTypeVibration());
    shell.setAlarmTypeVibration(false);
    EXPECT_FALSE(AppState::shared().isAlarmTypeVibration);

    AlarmSound &alarm = AlarmSound::shared();
    // startCount belongs to a shared singleton, so only the increase over this value is tested.
    const int starts = alarm.startCount();
    shell.startAlarmSound();
    EXPECT_TRUE(alarm.isPlaying());
    EXPECT_EQ(alarm.startCount(), starts + 1);
    shell.stopAlarmSound();
    EXPECT_FALSE(alarm.isPlaying());

    const int played = SystemSound::shared().playCount();
    shell.vibrate();
    shell.vibrate();
    EXPECT_EQ(SystemSound::shared().playCount(), played + 2);

    LocalNotificationScheduler &scheduler = LocalNotificationScheduler::shared();
    // Emptied first so that the pending count of 1 comes from this one request alone.
    scheduler.removeAllPendingNotificationRequests();
    shell.scheduleLocalNotification(QStringLiteral("timer"), 180, QStringLiteral("Time is up"), {});
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.removeAllPendingNotificationRequests();
    EXPECT_EQ(scheduler.pendingCount(), 0);

    EXPECT_EQ(shell.stopAlarmNotification(), AppLifecycle::kStopAlarmNotification);
    EXPECT_EQ(shell.appResignActiveNotification(), AppLifecycle::kAppResignActiveState);
    EXPECT_EQ(shell.updateTimerNotification(), AppLifecycle::kUpdateTimerNotification);
}
