/*
 * These tests drive AppLifecycle's static entry points under a manual clock and record what
 * reaches the default NotificationCenter. SetUp installs a ManualClock, so Clock::now and
 * scheduled local notifications move only when a test advances it. record subscribes under the
 * fixture's address, and each matching notification is appended to m_posted in posting order, so
 * tests can check order as well as content. TearDown drops those observers and the clock before
 * the sandbox goes.
 */
#include "TestSandbox.h"

#include "AppLifecycle.h"
#include "BallSearchTimer.h"
#include "DesktopNotifier.h"
#include "AppState.h"
#include "Clock.h"
#include "LocalNotificationScheduler.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "SystemSound.h"
#include "UserDefaults.h"

class AppLifecycleTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Time stands still until a test calls advance, which is what makes the firing times in
        // LocalNotificationVibratesOnlyForYes exact.
        m_clock = std::make_shared<ManualClock>();
        Clock::setCurrent(m_clock);
    }
    void TearDown() override
    {
        // Every observer was added under this address, so one call removes them all before the
        // lambdas that capture this can outlive the fixture.
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
        // Clears the clock installed in SetUp so it does not carry over into the next test.
        Clock::setCurrent(nullptr);
        TestSandbox::TearDown();
    }

    void record(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(
            static_cast<const void *>(this), name, [this](const Notification &n) { m_posted.append(n); });
    }

    std::shared_ptr<ManualClock> m_clock;
    // Filled by the observers from record, in the order the notifications were posted.
    QList<Notification> m_posted;
};

TEST_F(AppLifecycleTest, ResignActivePostsStopAlarmThenResignState)
{
    record(AppLifecycle::kWillResignActiveNotification);
    record(AppLifecycle::kStopAlarmNotification);
    record(AppLifecycle::kAppResignActiveState);
    // One call posts three notifications, and the stop-alarm one must come between the two resign
    // ones.
    AppLifecycle::applicationWillResignActive();
    ASSERT_EQ(m_posted.size(), 3);
    EXPECT_EQ(m_posted[0].name, "ApplicationWillResignActiveNotification");
    EXPECT_EQ(m_posted[1].name, "StopAlarmNotification");
    EXPECT_EQ(m_posted[2].name, "AppResignActiveState");
}

TEST_F(AppLifecycleTest, EnteringTheBackgroundMarksTheFirstCall)
{
    // Without a watch app, entering the background leaves the first-call flag unset; it is set
    // only once the target has one.
    AppState::shared().isTargetHasWatchApp = false;
    AppLifecycle::applicationDidEnterBackground();
    EXPECT_FALSE(AppState::shared().isFirstCallMade);
    AppState::shared().isTargetHasWatchApp = true;
    AppLifecycle::applicationDidEnterBackground();
    EXPECT_TRUE(AppState::shared().isFirstCallMade);
}

TEST_F(AppLifecycleTest, TimeLeftNeverShowsSixtySeconds)
{
    struct Case
    {
        double left;
        int minutes;
        int seconds;
    };
    // 125.3 s shows 2:06 as on the phone; where the phone showed 0:60 and
    // 1:60 the minute turns over.
    for (const Case &c : { Case { 125.3, 2, 6 }, Case { 59.5, 1, 0 }, Case { 119.0, 2, 0 },
             Case { 0.2, 0, 1 }, Case { 0.0, 0, 0 }, Case { -3.0, 0, 0 }, Case { 3599.9, 60, 0 } }) {
        // Each case takes its end time from the same now, so only the offset matters: 59.5 s shows
        // 1:00 and not 0:60, 0.2 s rounds up to 0:01, and a negative offset shows 0:00.
        const QDateTime now = Clock::now();
        const AppLifecycle::TimerTime time
            = AppLifecycle::timerTime(now.addMSecs(qint64(c.left * 1000)), now);
        EXPECT_EQ(time.minutes, c.minutes) << c.left;
        EXPECT_EQ(time.seconds, c.seconds) << c.left;
    }
}

TEST_F(AppLifecycleTest, BecomingActiveSendsTheTimeLeftOfARunningCountdown)
{
    record(AppLifecycle::kUpdateTimerNotification);
    // A pending request is scheduled first so the test can see that becoming active removes it.
    LocalNotificationScheduler::shared().schedule("timer", 30, {});
    // An end 125.3 s ahead is posted as the strings "2" and "6", matching the timerTime cases.
    UserDefaults::standard().setObject(Clock::now().addMSecs(125300), BallSearchTimer::kTimerEndDate);
    AppLifecycle::applicationDidBecomeActive();
    EXPECT_EQ(LocalNotificationScheduler::shared().pendingCount(), 0);
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted[0].object.toMap(), (QVariantMap { { "min", "2" }, { "sec", "6" } }));

    // Paused: nothing posted, pending requests still removed.
    LocalNotificationScheduler::shared().schedule("timer", 30, {});
    // A pause date marks the countdown as paused even though the end date is still set: no update
    // is posted, but the pending request is still removed.
    UserDefaults::standard().setObject(Clock::now(), BallSearchTimer::kTimerPauseDate);
    AppLifecycle::applicationDidBecomeActive();
    EXPECT_EQ(m_posted.size(), 1);
    EXPECT_EQ(LocalNotificationScheduler::shared().pendingCount(), 0);
}

TEST_F(AppLifecycleTest, BecomingActiveIsAnnouncedBeforeTheTimeLeft)
{
    record(AppLifecycle::kDidBecomeActiveNotification);
    record(AppLifecycle::kUpdateTimerNotification);
    UserDefaults::standard().setObject(Clock::now().addMSecs(125300), BallSearchTimer::kTimerEndDate);
    AppLifecycle::applicationDidBecomeActive();
    ASSERT_EQ(m_posted.size(), 2);
    EXPECT_EQ(m_posted[0].name, "ApplicationDidBecomeActiveNotification");
    EXPECT_EQ(m_posted[1].name, "UpdateTimerNotification");
}

TEST_F(AppLifecycleTest, LocalNotificationVibratesOnlyForYes)
{
    int handled = 0;
    LocalNotificationScheduler &scheduler = LocalNotificationScheduler::shared();
    // The handler counts deliveries and passes each info map on, as the app does when a
    // notification fires.
    scheduler.setHandler([&](const QString &, const QVariantMap &info) {
        ++handled;
        AppLifecycle::didReceiveLocalNotification(info);
    });
    scheduler.schedule("a", 20, { { "V", "YES" } });
    scheduler.schedule("b", 20, { { "V", "NO" } });
    scheduler.schedule("c", 20, {});
    // A zero interval still fires, a moment later, not at once.
    scheduler.schedule("d", 0, { { "V", "YES" } });
    MainQueue::drain();
    // At time zero nothing has fired, not even the zero-interval request.
    EXPECT_EQ(handled, 0);
    m_clock->advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(handled, 1);
    // After 1 s only d has fired, and it carries V=YES, so one sound is played.
    EXPECT_EQ(SystemSound::shared().playCount(), 1);
    m_clock->advance(19.0);
    MainQueue::drain();
    // At 20 s, a, b and c fire as well, but only a says YES, so the sound count goes from 1 to 2.
    EXPECT_EQ(handled, 4);
    EXPECT_EQ(SystemSound::shared().playCount(), 2);

    // Removed before it is due: never delivered.
    scheduler.schedule("e", 5, { { "V", "YES" } });
    // Removing pending requests also drops ones not yet due, so e never reaches the handler.
    scheduler.removeAllPendingNotificationRequests();
    m_clock->advance(10.0);
    MainQueue::drain();
    EXPECT_EQ(handled, 4);
}

TEST_F(AppLifecycleTest, ADeliveredNotificationShowsItsTextThroughThePresenter)
{
    QStringList shown;
    // No desktop notification service: a bus that is not connected.
    DesktopNotifier::setBusForTests(QDBusConnection(QStringLiteral("not connected")));
    AppLifecycle::setMessagePresenter([&](const QString &text) { shown << text; });
    // Only a message with a body is presented. The V=NO message has none, and once the presenter
    // is cleared the third message goes nowhere.
    AppLifecycle::didReceiveLocalNotification({ { "V", "YES" }, { AppLifecycle::kNotificationBody, "Time is up" } });
    AppLifecycle::didReceiveLocalNotification({ { "V", "NO" } });
    AppLifecycle::setMessagePresenter({});
    AppLifecycle::didReceiveLocalNotification({ { AppLifecycle::kNotificationBody, "nobody listens" } });
    EXPECT_EQ(shown, QStringList { "Time is up" });
    // Restores the default bus so later tests do not see the unconnected one.
    DesktopNotifier::clearBusForTests();
}

TEST_F(AppLifecycleTest, OnlyTheFourSchemesAreAccepted)
{
    // Any of the four schemes passes whatever follows it, including a bare colon without slashes.
    for (const char *address :
        { "tarnwickrules://", "tarnwickgps://open", "tarnwickscorecard:x", "tarnwicktipps://a/b?c=d" })
        EXPECT_TRUE(AppLifecycle::openURL(address)) << address;
    // Scheme matching is exact and case-sensitive. A longer scheme with the same prefix, a bare
    // prefix, a web address and an empty string are all refused.
    for (const char *address : { "Tarnwickgps://open", "TARNWICKRULES://", "https://tarnwickgps",
             "tarnwick://", "", "tarnwickgpsx://" })
        EXPECT_FALSE(AppLifecycle::openURL(address)) << address;
}
