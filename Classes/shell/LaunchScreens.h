#pragma once

#include <functional>

// The screens the launch puts up, as the application delegate builds them.
// The launch decides what is shown when; the delegate owns the widgets.
// Main thread.
class LaunchScreens
{
public:
    virtual ~LaunchScreens() = default;

    // Set-up: the window with the launch screen as root, the start screen
    // and the tab bar (made once, reused by later launches).
    virtual void showLaunchScreen() = 0;
    virtual void createStartScreen() = 0;
    virtual void createTabBar() = 0;

    // The welcome screen (log in, register) as the root.
    virtual void showWelcomeScreen() = 0;

    // The start navigation with the start screen as its root.
    virtual void buildStartNavigation() = 0;
    // The nine tab screens, given to the tab bar.
    virtual void buildTabs() = 0;
    // The start navigation becomes the root.
    virtual void showStartNavigation() = 0;
    // The rules home screen, in its own navigation, becomes the root.
    virtual void setGameTypeViewControllerToRootView() = 0;

    // One overlay per show on the root screen; hide removes the newest.
    virtual void showLoadingView() = 0;
    virtual void hideLoadingView() = 0;

    // Forwarded to the start screen when the modules are ready.
    virtual void moduleLoaded() = 0;

    // Runs work that the first window does not need once that window has
    // painted (at once when it has, or when nothing is shown).
    virtual void whenFirstPainted(std::function<void()> work) { work(); }
    // Runs work once the screen now at the window's root has painted (at
    // once when nothing is shown): what it loads is not mapped yet when the
    // user first sees that screen.
    virtual void whenScreenPainted(std::function<void()> work) { work(); }
};
