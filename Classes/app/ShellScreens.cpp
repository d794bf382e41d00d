/*
 * Fills ShellScreens with the app's own makers; each lambda builds its screen only when the launch
 * calls it.
 */
#include "ShellScreens.h"

#include "AppTabBarController.h"
#include "AppTabs.h"
#include "HomeVC.h"
#include "LaunchViewController.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "StartViewController.h"

ShellScreens ShellScreens::defaults()
{
    ShellScreens screens;
    screens.launchScreen = [] { return new LaunchViewController; };
    screens.startScreen = [] { return new StartViewController; };
    screens.tabBar = [] { return AppTabs::makeTabBar(); };
    screens.installTabs = [](TabBarController *tabBar) { AppTabs::install(tabBar, AppTabs::makeTabs()); };
    screens.rulesRoot = [] {
        // Module 0 is passed under "module", but the GameTypeViewController registration ignores
        // its options, so the key has no effect there.
        return ModuleScreens::create(
            QStringLiteral("GameTypeViewController"), { { QStringLiteral("module"), 0 } });
    };
    screens.welcomeScreen = [](UserInfoDelegate *delegate) { return HomeVC::makeWelcomeStack(delegate); };
    screens.moduleLoaded = [](ViewController *start) {
        // Any other screen type is ignored, so a replacement start screen that is not a
        // StartViewController never hears that the modules are ready.
        if (auto *screen = qobject_cast<StartViewController *>(start))
            screen->moduleLoaded();
    };
    return screens;
}
