#pragma once

#include <QList>

#include <functional>

class NavigationController;
class TabBarController;
class ViewController;

// The makers of the screens the launch puts up. The modules that own them
// (start screen, tab bar and tabs, rules home, welcome screen) install their
// makers here; until then each gives a stand-in. Main thread only.
struct ShellScreens
{
    std::function<ViewController *()> launchScreen;
    std::function<ViewController *()> startScreen;
    std::function<TabBarController *()> tabBar;
    // The nine tab screens, in tab order.
    std::function<QList<ViewController *>()> tabs;
    // The rules module's root screen (the rules home).
    std::function<ViewController *()> rulesRoot;
    // The welcome screen (log in, register); it reports a login through
    // AppDelegate::doneWithUserId.
    std::function<ViewController *()> welcomeScreen;
    // Tells the start screen that the modules are ready.
    std::function<void(ViewController *startScreen)> moduleLoaded;

    // Stand-ins for every maker.
    static ShellScreens standIns();
};
