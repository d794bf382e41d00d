#pragma once

#include <QList>
#include <QString>

class AppTabBarController;
class TabBarController;
class ViewController;
class Window;

// The app's nine tabs: GPS, scorecard, rules, tips, then under "More" the
// timer, settings, help, support and share. The screens come from
// ModuleScreens (placeholders until their subsystems register them). The
// application delegate's part in the tab bar (AppTabsDelegate) answers tab
// changes until a screen takes over, keeps the "More" navigation and opens
// the help page.
//
// For the application delegate:
//   tabs = AppTabs::makeTabBar();            // once per run
//   AppTabs::install(tabs, AppTabs::makeTabs());     // at every launch
//   AppTabs::showModule(window, tabs, index);        // from the start screen
// Main thread only.
class AppTabs
{
public:
    // Tab indexes and the title keys of the tabs, in order.
    static const QStringList &titleKeys();
    // Set the first time the rules tab is built.
    static inline const QString kUpdateRulesImages = QStringLiteral("Update_Rules_Images_V4");

    // A tab bar in the app's colours with the application delegate's part
    // as its delegate and fallback delegate.
    static AppTabBarController *makeTabBar();
    // The nine tab screens, wrapped as the tab bar shows them.
    static QList<ViewController *> makeTabs();
    // Gives the screens to the tab bar and styles its "More" navigation.
    static void install(TabBarController *tabs, const QList<ViewController *> &screens);
    // The "More" navigation's look and delegate (again: harmless); the app's
    // tab bar also does this whenever it is about to appear.
    static void styleMore(TabBarController *tabs);
    // The tab bar becomes the window's root with the tab selected; tab 1
    // also starts the scorecard's course choice.
    static void showModule(Window *window, TabBarController *tabs, int index);
    // The tab bar made last, or nullptr.
    static AppTabBarController *lastTabBar();

    // Title, tab title and tab picture "<key>Icon" for a screen whose maker
    // did not title it already.
    static void applyResources(ViewController *screen, const QString &key);
};
