/*
 * Launches the full application delegate with the shell's own screens through an Application
 * object, against the loopback services that ShellServerTest provides. It then follows the screens
 * in order: the launch screen, then the start screen once modules have loaded, then the tab bar
 * after the scorecard button is pressed. SetUp registers defaults, resets the module screens and
 * connects the shell hooks. TearDown replaces the hooks with a default-built set so that no
 * callbacks reach later tests.
 */
#include "ShellTestSupport.h"

#include "AppDelegate.h"
#include "AppShellScreens.h"
#include "AppTabBarController.h"
#include "Application.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "LaunchViewController.h"
#include "ModuleScreens.h"
#include "PlaceholderViewController.h"
#include "ProgressOverlay.h"
#include "RulesYearManager.h"
#include "ScreenShot.h"
#include "ShellHooks.h"
#include "StartViewController.h"
#include "UserDefaults.h"

// The application delegate with the shell's own screens, driven through the
// application object against the loopback services, as the program runs.
class AppShellScreensTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so the defaults and hooks are set up inside its sandbox.
        ShellServerTest::SetUp();
        RulesYearManager::registerDefaults();
        ModuleScreens::reset();
        AppShellScreens::connectHooks();
    }
    void TearDown() override
    {
        ShellHooks::shared() = ShellHooks();
        ShellServerTest::TearDown();
    }
};

TEST_F(AppShellScreensTest, LaunchScreenThenStartScreenThenTheTabBar)
{
    // The e-mail and the country are stored before the Application exists, so they are already in
    // place when launching reads them.
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    DeviceFacts facts = DeviceInfo::current();
    facts.countryCode = QStringLiteral("CH");
    DeviceInfo::setCurrent(facts);
    Application application(
        [] { return std::make_unique<AppDelegate>(AppShellScreens::install(ShellScreens::standIns())); });
    // ASSERT stops the test here if launching fails, since every later step dereferences the
    // delegate's window.
    ASSERT_TRUE(application.finishLaunching());
    AppDelegate *delegate = AppDelegate::sharedInstance();
    // The launch screen is up first.
    EXPECT_NE(qobject_cast<LaunchViewController *>(delegate->window()->rootViewController()), nullptr);
    application.becomeActive();

    auto *start = qobject_cast<StartViewController *>(delegate->startViewController());
    ASSERT_NE(start, nullptr);
    // The start screen is reached after becomeActive returns, so the test polls until the start
    // navigation is the root, the scorecard button is enabled and no progress overlay remains.
    ASSERT_TRUE(waitFor([&] {
        return delegate->window()->rootViewController() == delegate->startNavigation()
            && start->buttonScorecard()->isEnabled()
            && ProgressOverlay::overlaysOn(delegate->window()->rootViewController()->view()).isEmpty();
    }));
    EXPECT_TRUE(delegate->state().bModuleLoadedFinished);
    EXPECT_EQ(delegate->window()->size(), QSize(390, 844));
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "App-StartView").isEmpty());

    start->buttonScorecard()->click();
    // A single press counts as one module access and marks the start view as visited.
    EXPECT_EQ(delegate->state().nModuleAccessed, 1);
    EXPECT_TRUE(delegate->state().bStartViewAccessed);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->tabBarController());
    EXPECT_NE(qobject_cast<AppTabBarController *>(delegate->tabBarController()), nullptr);
    // The scorecard opens on the second tab, whose navigation top is a placeholder screen.
    EXPECT_EQ(delegate->tabBarController()->selectedIndex(), 1);
    auto *navigation
        = qobject_cast<NavigationController *>(delegate->tabBarController()->selectedViewController());
    ASSERT_NE(navigation, nullptr);
    auto *choice = qobject_cast<PlaceholderViewController *>(navigation->topViewController());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->interfaceName(), "SCPlace");
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "App-TabBar").isEmpty());
}
