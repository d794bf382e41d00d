/*
 * standIns builds a ShellScreens in which each maker returns a new object per call: a
 * StandInScreen, or a plain TabBarController for the tab bar. Modules overwrite single makers, and
 * moduleLoaded does nothing until replaced.
 */
#include "ShellScreens.h"

#include "NavigationController.h"
#include "StandInScreen.h"
#include "TabBarController.h"

ShellScreens ShellScreens::standIns()
{
    ShellScreens screens;
    screens.launchScreen = [] {
        return new StandInScreen(
            QStringLiteral("LaunchViewController"), QStringLiteral("ShellLaunch-Starting"));
    };
    screens.startScreen
        = [] { return new StandInScreen(QStringLiteral("StartView"), QStringLiteral("ShellLaunch-Start")); };
    screens.tabBar = [] { return new TabBarController; };
    // Each row holds an interface name and a localization key for the title. Each tab is wrapped
    // in its own NavigationController, so the list holds navigations, not the screens.
    screens.tabs = [] {
        // The nine tabs in their order: four modules, then timer, settings,
        // help, support and share.
        static const char *const tabs[][2] = { { "GPSView", "60-GPSModule" },
            { "SCStart", "59-ScorecardModule" }, { "GameTypeViewController", "62-RulesModule" },
            { "CategoriesViewController", "61-TippsModule" }, { "TimerView", "3493-TimerModule" },
            { "AboView", "3506-SettingModule" }, { "FAQViewController", "1110-FaqModule" },
            { "SupportRequestsView", "3497-SupportModule" }, { "ShareView", "3746-ShareModule" } };
        QList<ViewController *> screens;
        for (const auto &tab : tabs) {
            auto *screen = new StandInScreen(QString::fromLatin1(tab[0]), QString::fromLatin1(tab[1]));
            screens.append(new NavigationController(screen));
        }
        return screens;
    };
    // Same name and key as tab 2, but a separate screen from the one inside the tab.
    screens.rulesRoot = [] {
        return new StandInScreen(QStringLiteral("GameTypeViewController"), QStringLiteral("62-RulesModule"));
    };
    screens.welcomeScreen
        = [] { return new StandInScreen(QStringLiteral("HomeView"), QStringLiteral("ShellLaunch-Welcome")); };
    // A no-op, so the launch can call it before the start screen's module installs its own.
    screens.moduleLoaded = [](ViewController *) {};
    return screens;
}
