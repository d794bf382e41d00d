#include "ShellTestSupport.h"

#include "AppLaunch.h"
#include "AppState.h"
#include "DeviceInfo.h"
#include "Executor.h"
#include "LaunchScreens.h"
#include "NotificationCenter.h"
#include "ResourceManager.h"
#include "RulesYearManager.h"
#include "ServiceLog.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

// The delegate's screens, as a list of what the launch put up.
class RecordingScreens : public LaunchScreens
{
public:
    QStringList calls;
    int overlays = 0;

    void showLaunchScreen() override { calls << "launch"; }
    void createStartScreen() override { calls << "startScreen"; }
    void createTabBar() override { calls << "tabBar"; }
    void showWelcomeScreen() override { calls << "welcome"; }
    void buildStartNavigation() override { calls << "startNavigation"; }
    void buildTabs() override { calls << "tabs"; }
    void showStartNavigation() override { calls << "showStart"; }
    void setGameTypeViewControllerToRootView() override { calls << "rulesRoot"; }
    void showLoadingView() override
    {
        ++overlays;
        calls << "showLoading";
    }
    void hideLoadingView() override
    {
        overlays = std::max(0, overlays - 1);
        calls << "hideLoading";
    }
    void moduleLoaded() override { calls << "moduleLoaded"; }
};

// Screens that paint when the test says so: work waiting for the shown
// screen's paint runs then.
class PaintingScreens : public RecordingScreens
{
public:
    void whenScreenPainted(std::function<void()> work) override
    {
        calls << "waitForPaint";
        m_waiting.push_back(std::move(work));
    }
    void paint()
    {
        calls << "painted";
        for (const auto &work : std::exchange(m_waiting, {}))
            work();
    }

private:
    std::vector<std::function<void()>> m_waiting;
};

} // namespace

class AppLaunchTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        RulesYearManager::registerDefaults();
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
            AppLaunch::kModulesReadyNotification, [this](const Notification &) {
                ++m_modulesReady;
                m_readyWhileLaunching = m_readyWhileLaunching || AppState::shared().isLaunchInProgress;
            });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
        ShellServerTest::TearDown();
    }

    static void setUser(const QString &id) { UserDefaults::standard().setObject(id, AppState::kUserEmailId); }
    static void setCountry(const QString &country)
    {
        DeviceFacts facts = DeviceInfo::current();
        facts.countryCode = country;
        DeviceInfo::setCurrent(facts);
    }

    // Starts the app and waits until start-up and the 2023 content ended.
    void launch(AppLaunch &launch, RecordingScreens &screens)
    {
        launch.applicationDidFinishLaunching();
        ASSERT_TRUE(waitFor([&] { return screens.calls.contains("welcome") || m_modulesReady > 0; }));
        ASSERT_TRUE(waitFor([&] { return screens.overlays == 0; }));
        settle(200);
    }

    int m_modulesReady = 0;
    bool m_readyWhileLaunching = false;
};

TEST_F(AppLaunchTest, NoStoredUserGivesTheWelcomeScreen)
{
    RecordingScreens screens;
    AppLaunch launch(screens);
    this->launch(launch, screens);
    EXPECT_EQ(screens.calls, QStringList({ "launch", "startScreen", "tabBar", "welcome" }));
    EXPECT_EQ(m_modulesReady, 0);
    EXPECT_EQ(ServiceLog::shared().count("crashReporter", "start"), 0);
    // The services were set up in their order all the same.
    const QStringList calls = ServiceLog::shared().calls();
    EXPECT_EQ(calls,
        QStringList(
            { "appEvents.activateApp", "watch.activateSession", "notificationPermission.requestAuthorization",
                "backend.configure", "backend.registerSubclasses" }));
}

TEST_F(AppLaunchTest, ListedCountryGivesTheStartNavigationAndTabs)
{
    setUser("ann@example.org");
    setCountry("DE");
    RecordingScreens screens;
    AppLaunch launch(screens);
    this->launch(launch, screens);

    EXPECT_EQ(screens.calls.mid(0, 8),
        QStringList({ "launch", "startScreen", "tabBar", "showLoading", "startNavigation", "tabs",
            "showStart", "showLoading" }));
    EXPECT_TRUE(screens.calls.contains("moduleLoaded"));
    EXPECT_FALSE(screens.calls.contains("rulesRoot"));
    EXPECT_EQ(m_modulesReady, 1);
    EXPECT_FALSE(m_readyWhileLaunching);
    EXPECT_FALSE(AppState::shared().isLaunchInProgress);
    EXPECT_EQ(ServiceLog::shared().count("ratingPrompt", "appLaunched"), 1);
    EXPECT_EQ(ServiceLog::shared().count("crashReporter", "start"), 1);
    EXPECT_TRUE(QDir(documents() + "/archive").exists());
    // The 2023 rule book arrived and its archives were asked for.
    ASSERT_TRUE(SynchronizeManager::sharedManager().waitUntilIdle(30000));
    EXPECT_FALSE(s_server->requestedPaths("/db/2023/Locations.json").isEmpty());
    EXPECT_EQ(s_server->requestedPaths("/storage/files/rules_assets/").size(), 2);
}

// A returning golfer's start screen paints before the rest of start-up:
// the rule stores, the content's download, the account's update and the
// packaged pictures (unpacked the first time) come after that paint, also
// when the launch picture painted before the screen was there.
TEST_F(AppLaunchTest, TheLaunchEndsOnceTheShownScreenHasPainted)
{
    setUser("ann@example.org");
    setCountry("DE");
    // The pictures are unpacked once a process; this sandbox has none yet.
    ResourceManager::resetForTesting();
    PaintingScreens screens;
    AppLaunch launch(screens);
    launch.applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([&] { return screens.calls.count("waitForPaint") == 2; }));
    settle(200);
    EXPECT_LT(screens.calls.indexOf("showStart"), screens.calls.indexOf("waitForPaint"));
    EXPECT_EQ(m_modulesReady, 0);
    EXPECT_TRUE(AppState::shared().isLaunchInProgress);
    EXPECT_EQ(ServiceLog::shared().count("account", "updateUserCountryAndLanguage"), 0);
    EXPECT_TRUE(s_server->requestedPaths("/db/2023").isEmpty());
    const QString unpacked = ResourceManager::completionMarker(ResourceManager::kRetinaArchive);
    EXPECT_FALSE(QFileInfo::exists(unpacked));

    screens.paint();
    ASSERT_TRUE(waitFor([&] { return m_modulesReady == 1 && screens.overlays == 0; }));
    EXPECT_FALSE(m_readyWhileLaunching);
    EXPECT_EQ(ServiceLog::shared().count("account", "updateUserCountryAndLanguage"), 1);
    EXPECT_FALSE(s_server->requestedPaths("/db/2023/Locations.json").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(unpacked));
}

TEST_F(AppLaunchTest, UnlistedCountryGivesTheRulesOnlyRoot)
{
    setUser("ann@example.org");
    setCountry("US");
    RecordingScreens screens;
    AppLaunch launch(screens);
    this->launch(launch, screens);

    EXPECT_EQ(screens.calls.count("rulesRoot"), 2);
    EXPECT_FALSE(screens.calls.contains("tabs"));
    EXPECT_FALSE(screens.calls.contains("showStart"));
    // Never shown here, so never built.
    EXPECT_FALSE(screens.calls.contains("startNavigation"));
    // No overlay at the launch itself: the first one belongs to the content fetch at the end.
    EXPECT_GT(screens.calls.indexOf("showLoading"), screens.calls.indexOf("rulesRoot"));
    EXPECT_EQ(screens.calls.count("showLoading"), 1);
    EXPECT_TRUE(AppState::shared().isFirstLaunch);
    EXPECT_EQ(ServiceLog::shared().count("ratingPrompt", "appLaunched"), 0);
    EXPECT_EQ(m_modulesReady, 1);
}

TEST_F(AppLaunchTest, The2019EditionSkipsTheContentFetch)
{
    setUser("ann@example.org");
    setCountry("DE");
    RulesYearManager::change2023RuleActiveState(false);
    RecordingScreens screens;
    AppLaunch launch(screens);
    this->launch(launch, screens);
    EXPECT_EQ(m_modulesReady, 1);
    EXPECT_EQ(screens.calls.count("showLoading"), 1);
    EXPECT_TRUE(s_server->requestedPaths("/db/2023").isEmpty());
    EXPECT_TRUE(s_server->requestedPaths("/storage/").isEmpty());
}

TEST_F(AppLaunchTest, RelaunchAfterLoginReusesTheTabBarAndAnnouncesAgain)
{
    setCountry("DE");
    RecordingScreens screens;
    AppLaunch launch(screens);
    this->launch(launch, screens);
    ASSERT_TRUE(screens.calls.contains("welcome"));

    // An empty id is no login.
    launch.doneWithUserId("");
    // A launch would be queued on the main queue: run everything queued.
    MainQueue::drain();
    EXPECT_EQ(launch.launchCount(), 0);
    EXPECT_EQ(ServiceLog::shared().count("account", "updateUserCountryAndLanguage"), 0);

    launch.doneWithUserId("ann@example.org");
    ASSERT_TRUE(waitFor([&] { return m_modulesReady == 1 && screens.overlays == 0; }));
    EXPECT_EQ(AppState::getUUID(), "ann@example.org");
    EXPECT_EQ(ServiceLog::shared().count("account", "updateUserCountryAndLanguage"), 1);

    // Logged out and in again: a second launch on the same tab bar, and the
    // crash service is not started twice.
    launch.doneWithUserIdLogin("bob@example.org");
    ASSERT_TRUE(waitFor([&] { return m_modulesReady == 2 && screens.overlays == 0; }));
    settle(300);
    EXPECT_EQ(launch.launchCount(), 2);
    EXPECT_EQ(screens.calls.count("tabBar"), 1);
    EXPECT_EQ(screens.calls.count("tabs"), 2);
    EXPECT_EQ(m_modulesReady, 2);
    EXPECT_EQ(ServiceLog::shared().count("crashReporter", "start"), 1);
    EXPECT_FALSE(m_readyWhileLaunching);
}

TEST_F(AppLaunchTest, SilentRemoteConfigurationStillEndsInALaunchAfterTheTimeOut)
{
    setUser("ann@example.org");
    setCountry("DE");
    AppConfig::shared().setOverride(ShellConfig::kRemoteConfigTimeout, "1");
    AppConfig::shared().setOverride(ShellConfig::kRequestTimeout, "3");
    ASSERT_TRUE(s_server->setFault("/config/", "silent", 0, 2500));
    RecordingScreens screens;
    AppLaunch launch(screens);
    QElapsedTimer elapsed;
    elapsed.start();
    this->launch(launch, screens);
    EXPECT_EQ(m_modulesReady, 1);
    EXPECT_GE(elapsed.elapsed(), 900);
    // The late end of the fetch (the service answers after 2.5 s) changes
    // nothing: once every background task has ended (the content's event
    // streams stay open), what they handed to the main thread has run.
    ASSERT_TRUE(waitFor(
        [] {
            return Executor::shared().activeCount(Executor::Lane::Work) == 0
                && Executor::shared().activeCount(Executor::Lane::Save) == 0;
        },
        30000));
    settle(100);
    EXPECT_EQ(launch.launchCount(), 1);
    EXPECT_EQ(m_modulesReady, 1);
}
