#pragma once

#include "AppState.h"
#include "ApplicationDelegate.h"
#include "LaunchScreens.h"
#include "NavigationController.h"
#include "ShellScreens.h"
#include "TabBarController.h"
#include "UserInfoDelegate.h"
#include "Window.h"

#include <QPointer>

#include <functional>
#include <memory>

class AppLaunch;
class BarButtonItem;
class KeyringLockedNotice;
class SaveFailureNotice;
class SyncDeferredNotice;
class UnsentMailNotice;

// The application delegate: it owns the window and the screens of the
// launch, runs the launch (AppLaunch), answers the platform's events
// (AppLifecycle) and receives the user id after a login (UserInfoDelegate).
// The state the modules share is AppState::shared().
// Main thread only.
class AppDelegate : public ApplicationDelegate, public LaunchScreens, public UserInfoDelegate
{
public:
    AppDelegate();
    explicit AppDelegate(ShellScreens screens);
    ~AppDelegate() override;

    // The running application's delegate, or nullptr.
    static AppDelegate *sharedInstance();

    // Before didFinishLaunching: the makers of the modules' screens.
    ShellScreens &screens() { return m_screens; }

    bool didFinishLaunching() override;
    void didBecomeActive() override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willTerminate() override;
    void tearDown() override;
    void tearDownWithoutDisplay() override;
    bool openURL(const QString &address) override;
    unsigned supportedOrientations(QObject *window) override;

    AppState &state() const { return AppState::shared(); }
    AppLaunch &launch() const { return *m_launch; }
    Window *window() const { return m_window; }
    TabBarController *tabBarController() const { return m_tabBarController; }
    ViewController *startViewController() const { return m_startViewController; }
    NavigationController *startNavigation() const { return m_startNavigation; }
    NavigationController *rulesNavigation() const { return m_rulesNavigation; }

    // After a login or registration, and after an e-mail change.
    void doneWithUserId(const QString &userId) override;
    void doneWithUserIdLogin(const QString &userId);

    // Helpers of the screens.
    ViewController *getRootViewControllerForRulesModule();
    void showHomeScreen();
    // The tab bar becomes the root with that module's tab.
    void showModule(int index);
    BarButtonItem *leftNavitionArrow(const QString &title, std::function<void()> action);
    BarButtonItem *spaceLeftNavitionArrow();

    // LaunchScreens (also used by other screens: the overlay operations
    // queue their work on the main queue, in the order of the calls).
    void showLaunchScreen() override;
    void createStartScreen() override;
    void createTabBar() override;
    void showWelcomeScreen() override;
    void buildStartNavigation() override;
    void buildTabs() override;
    void showStartNavigation() override;
    void setGameTypeViewControllerToRootView() override;
    void showLoadingView() override;
    void hideLoadingView() override;
    void moduleLoaded() override;
    void whenFirstPainted(std::function<void()> work) override;
    void whenScreenPainted(std::function<void()> work) override;

private:
    // Wires the shell's screens, the account layer and the directory's
    // refresh to this delegate and the shared state.
    void connectModules();
    // The launch, the window and the screens across roots go; again a no-op.
    void releaseScreens();
    // What refers to the screens from outside (the launch, the notices, the
    // shell's hooks, the account's shell) lets go of them.
    void releaseLinksToScreens();
    // The tab screens that buildTabs left for after the first paint.
    void installPendingTabs();
    // A screen the user meets became the root.
    void screenShown();
    bool m_screenShown = false;
    // A screen that stays is up: the notices told once may show over it.
    void attachNotices();

    ShellScreens m_screens;
    // Parent of the screens that live across roots (the start navigation,
    // the tab bar), so that the window never deletes them when it changes
    // its root.
    std::unique_ptr<QObject> m_keeper = std::make_unique<QObject>();
    std::unique_ptr<AppLaunch> m_launch;
    // Tells the user of failed saves over the window's top screen.
    std::unique_ptr<SaveFailureNotice> m_saveNotice;
    std::unique_ptr<KeyringLockedNotice> m_keyringNotice;
    std::unique_ptr<SyncDeferredNotice> m_syncNotice;
    std::unique_ptr<UnsentMailNotice> m_mailNotice;
    QPointer<Window> m_window;
    QPointer<TabBarController> m_tabBarController;
    QPointer<ViewController> m_startViewController;
    QPointer<NavigationController> m_startNavigation;
    QPointer<NavigationController> m_rulesNavigation;
    bool m_tabsPending = false;
};
