/*
 * Fills the application delegate's makers with the shell's screens and wires the screens' hooks to
 * the shared application state, the translation manager, the resource manager and the application
 * delegate. `install` changes only the makers it sets and returns the rest of the given structure
 * unchanged. `connectHooks` writes the lambdas into the single `ShellHooks` instance, so it takes
 * effect for every screen that calls those hooks afterwards.
 */
#include "AppShellScreens.h"

#include "AppDelegate.h"
#include "AppState.h"
#include "AppTabBarController.h"
#include "AppTabs.h"
#include "LaunchViewController.h"
#include "LokaliseManager.h"
#include "ResourceManager.h"
#include "ShellHooks.h"
#include "StartViewController.h"

ShellScreens AppShellScreens::install(ShellScreens screens)
{
    screens.launchScreen = [] { return new LaunchViewController; };
    screens.startScreen = [] { return new StartViewController; };
    screens.tabBar = [] { return AppTabs::makeTabBar(); };
    screens.tabs = [] { return AppTabs::makeTabs(); };
    // The modules-ready call reaches only the start screen; any other screen type passed in is
    // ignored.
    screens.moduleLoaded = [](ViewController *screen) {
        if (auto *start = qobject_cast<StartViewController *>(screen))
            start->moduleLoaded();
    };
    return screens;
}

void AppShellScreens::connectHooks()
{
    ShellHooks &hooks = ShellHooks::shared();
    hooks.moduleLoadedFinished = [] { return AppState::shared().bModuleLoadedFinished; };
    hooks.setModuleLoadedFinished
        = [](bool finished) { AppState::shared().bModuleLoadedFinished = finished; };
    hooks.setModuleAccessed = [](int index) { AppState::shared().nModuleAccessed = index; };
    hooks.setStartViewAccessed = [] { AppState::shared().bStartViewAccessed = true; };
    hooks.setGpsScorecardActive = [] { AppState::shared().isGPS_Scorecard_Active = true; };
    // True switches to the 2023 rules translations, and false goes back to the app's current
    // localization.
    hooks.useRulesTranslations = [](bool rules) {
        if (rules)
            LokaliseManager::shared().handleLocalizationForRules2023();
        else
            LokaliseManager::shared().setCurrentAppLocalization();
    };
    hooks.prepareCachedFiles = [] { ResourceManager::prepareCachedFiles(); };
    // The screen argument is not used; both show hooks do nothing while there is no application
    // delegate instance.
    hooks.showHomeScreen = [](ViewController *) {
        if (AppDelegate *delegate = AppDelegate::sharedInstance())
            delegate->showHomeScreen();
    };
    hooks.showModule = [](int index) {
        if (AppDelegate *delegate = AppDelegate::sharedInstance())
            AppTabs::showModule(delegate->window(), delegate->tabBarController(), index);
    };
}
