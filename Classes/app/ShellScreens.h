#pragma once

#include <QList>

#include <functional>

class TabBarController;
class UserInfoDelegate;
class ViewController;

// The makers of the screens the launch puts up, so that a test or a later
// module can put others in their place. Main thread only.
struct ShellScreens
{
    std::function<ViewController *()> launchScreen;
    std::function<ViewController *()> startScreen;
    std::function<TabBarController *()> tabBar;
    // Gives the tab bar its nine tab screens (at every launch).
    std::function<void(TabBarController *tabBar)> installTabs;
    // The rules module's root screen (the rules home).
    std::function<ViewController *()> rulesRoot;
    // The welcome screen in its own navigation; it reports a login to the
    // delegate.
    std::function<ViewController *(UserInfoDelegate *delegate)> welcomeScreen;
    // Tells the start screen that the modules are ready.
    std::function<void(ViewController *startScreen)> moduleLoaded;

    // The app's own screens: the launch and start screens, the tab bar with
    // its nine tabs, the rules home from the module registry and the
    // account's welcome screen.
    static ShellScreens defaults();
};
