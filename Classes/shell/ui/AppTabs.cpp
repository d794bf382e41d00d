/*
 * Builds and styles the app's tab bar and its nine tabs, and moves the window to a chosen tab.
 * `makeTabBar` records the bar it makes so `lastTabBar` can return it. `makeTabs` creates each
 * screen through `ModuleScreens` and names it by the key at the same position in `titleKeys`, so
 * the order of the tab table and of the keys must match. It then wraps the screen in a navigation
 * controller of the listed kind. `install` and `AppTabBarController::viewWillAppear` both call
 * `styleMore`, which is a no-op until the bar has a "More" navigation.
 */
#include "AppTabs.h"

#include "AppNavigationController.h"
#include "AppTabBarController.h"
#include "AppTabsDelegate.h"
#include "AppViewController.h"
#include "ColorAsset.h"
#include "Image.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "MoreListViewController.h"
#include "NavigationBar.h"
#include "RulesYearManager.h"
#include "ShellHooks.h"
#include "TabBar.h"
#include "TabBarItem.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZRGraphicsUtility.h"

#include <QPointer>

namespace {

// A function-local static holding a guarded pointer: it reads as nullptr once the recorded tab bar
// is destroyed, so `lastTabBar` never returns a dangling pointer.
QPointer<AppTabBarController> &last()
{
    static QPointer<AppTabBarController> tabs;
    return tabs;
}

// None leaves the screen unwrapped. Only Rules gets the app's navigation class, and every wrapped
// kind gets a black bar tint.
enum class Wrap { Plain, BarHidden, Black, Rules, None };

NavigationController *wrap(ViewController *screen, Wrap kind)
{
    NavigationController *navigation
        = kind == Wrap::Rules ? new AppNavigationController(screen) : new NavigationController(screen);
    navigation->navigationBar()->setTintColor(Qt::black);
    if (kind == Wrap::BarHidden)
        navigation->setNavigationBarHidden(true);
    if (kind == Wrap::Black)
        navigation->navigationBar()->setBarStyle(NavigationBar::BarStyle::Black);
    return navigation;
}

} // namespace

// The position of a key is its tab index: 0 is GPS, 2 is rules, and 6 is the help tab that
// `AppTabsDelegate::kHelpTab` points at.
const QStringList &AppTabs::titleKeys()
{
    static const QStringList keys { QStringLiteral("60-GPSModule"), QStringLiteral("59-ScorecardModule"),
        QStringLiteral("62-RulesModule"), QStringLiteral("61-TippsModule"),
        QStringLiteral("3493-TimerModule"), QStringLiteral("3506-SettingModule"),
        QStringLiteral("1110-FaqModule"), QStringLiteral("3497-SupportModule"),
        QStringLiteral("3746-ShareModule") };
    return keys;
}

void AppTabs::applyResources(ViewController *screen, const QString &key)
{
    // Screens with a form of their own (the tips) were titled by their maker.
    if (!screen->title().isEmpty())
        return;
    if (auto *app = qobject_cast<AppViewController *>(screen)) {
        app->setResources(key);
        return;
    }
    screen->setTitle(Localization::text(key));
    screen->tabBarItem()->setImage(Image::named(key + QStringLiteral("Icon")));
}

AppTabBarController *AppTabs::makeTabBar()
{
    auto *tabs = new AppTabBarController;
    auto *delegate = new AppTabsDelegate(tabs);
    // One object serves as both the delegate and the fallback delegate, so tab changes still reach
    // it after the screen that last took over is gone.
    tabs->setDelegate(delegate);
    tabs->setFallbackDelegate(delegate);
    TabBar *bar = tabs->tabBar();
    bar->setTranslucent(false);
    bar->setBarStyle(TabBar::BarStyle::Black);
    bar->setBackgroundColor(Qt::black);
    bar->setBarTintColor(QColor(35, 63, 26));
    bar->setTintColor(Qt::white);
    // Recorded after styling, so `lastTabBar` always returns a fully set-up bar.
    last() = tabs;
    return tabs;
}

QList<ViewController *> AppTabs::makeTabs()
{
    const QStringList &keys = titleKeys();
    struct Tab
    {
        const char *name;
        QVariantMap options;
        Wrap wrap;
    };
    // Nine entries, one for each title key and in the same order. The options map is handed to the
    // screen's maker unchanged, for example module 3 for the tips list.
    const QList<Tab> tabs {
        { "GPSView", {}, Wrap::BarHidden },
        { "SCStart", {}, Wrap::Plain },
        { "GameTypeViewController", {}, Wrap::Rules },
        { "CategoriesViewController", { { QStringLiteral("module"), 3 } }, Wrap::Plain },
        { "TimerView", {}, Wrap::Black },
        { "AboView", { { QStringLiteral("nModuleIndex"), -1 }, { QStringLiteral("isFromTabbar"), true } },
            Wrap::Black },
        { "FAQViewController", {}, Wrap::Plain },
        { "SupportRequestsView", {}, Wrap::Plain },
        { "ShareView", {}, Wrap::None },
    };
    QList<ViewController *> result;
    for (int i = 0; i < tabs.size(); ++i) {
        ViewController *screen = ModuleScreens::create(QLatin1String(tabs[i].name), tabs[i].options);
        applyResources(screen, keys.at(i));
        if (i == 2) {
            // The rules tab is the rules root: without this the edition stays
            // unselected and the screens would mix the 2019 look and search
            // with the 2023 store.
            RulesYearManager::selectEditionAtLaunch();
            UserDefaults &defaults = UserDefaults::standard();
            // The flag makes the rule pictures prepare only once per install. It is stored and
            // synchronized before the hook runs, so a rebuild later in the same run does not ask
            // again.
            if (!defaults.boolForKey(kUpdateRulesImages)) {
                defaults.setBool(true, kUpdateRulesImages);
                defaults.synchronize();
                ShellHooks::shared().prepareRulePictures();
            }
        }
        // The screen goes in bare when it is not wrapped, otherwise as the root of a new
        // navigation controller.
        result.append(tabs[i].wrap == Wrap::None ? screen : wrap(screen, tabs[i].wrap));
    }
    return result;
}

void AppTabs::install(TabBarController *tabs, const QList<ViewController *> &screens)
{
    tabs->setViewControllers(screens);
    styleMore(tabs);
}

void AppTabs::styleMore(TabBarController *tabs)
{
    NavigationController *more = tabs->moreNavigationController();
    // Returns quietly until the bar has a "More" navigation.
    if (!more)
        return;
    NavigationBar *bar = more->navigationBar();
    bar->setTranslucent(false);
    bar->setTintColor(QColor(0, 122, 255));
    bar->setTitleColor(Qt::white);
    bar->setBarTintColor(ColorAsset::named(QStringLiteral("navBarColor")));
    // Uses the delegate object that `makeTabBar` made as a child of the bar. A bar made elsewhere
    // keeps its "More" delegate.
    if (auto *delegate = tabs->findChild<AppTabsDelegate *>())
        more->setDelegate(delegate);
    tabs->moreListViewController()->setTintColor(
        ZRGraphicsUtility::colorFromHexRGB(QStringLiteral("666666")));
}

void AppTabs::showModule(Window *window, TabBarController *tabs, int index)
{
    if (!window || !tabs)
        return;
    window->setRootViewController(tabs);
    tabs->setSelectedIndex(index);
    // Tab 1 is the scorecard. Its bar is shown again, and the start action runs on the first
    // screen of the tab's navigation, but only when that tab really is a non-empty navigation
    // controller.
    if (index == 1) {
        tabs->tabBar()->show();
        auto *navigation = qobject_cast<NavigationController *>(tabs->viewControllers().value(1));
        ViewController *first = navigation && !navigation->viewControllers().isEmpty()
            ? navigation->viewControllers().first()
            : nullptr;
        if (first)
            ModuleScreens::perform(QStringLiteral("SCStart.start"), first);
    }
}

AppTabBarController *AppTabs::lastTabBar()
{
    return last();
}
