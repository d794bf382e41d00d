#include "ShellTestSupport.h"

#include "AboViewController.h"
#include "AlertController.h"
#include "AppDelegate.h"
#include "AppLaunch.h"
#include "AppLifecycle.h"
#include "AppModules.h"
#include "AppViewController.h"
#include "Application.h"
#include "AtomicFile.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "GameTypeViewController.h"
#include "HomeVC.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressOverlay.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "ScreenShot.h"
#include "StartViewController.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

// The real delegate and window, driven through the application object,
// against the loopback services; the modules' screens are stand-ins here
// unless a test registers the real ones.
class AppDelegateTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        RulesYearManager::registerDefaults();
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
            AppLaunch::kModulesReadyNotification, [this](const Notification &) { ++m_ready; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
        ModuleScreens::reset();
        RulesShell::install(nullptr);
        ShellServerTest::TearDown();
    }

    static void setCountry(const QString &country)
    {
        DeviceFacts facts = DeviceInfo::current();
        facts.countryCode = country;
        DeviceInfo::setCurrent(facts);
    }

    // Launches and waits until start-up and the content fetch have ended.
    AppDelegate *start(Application &application)
    {
        EXPECT_TRUE(application.finishLaunching());
        application.becomeActive();
        AppDelegate *delegate = AppDelegate::sharedInstance();
        waitFor([&] {
            Window *window = delegate->window();
            return window && window->rootViewController()
                && ProgressOverlay::overlaysOn(window->rootViewController()->view()).isEmpty()
                && (m_ready > 0 || qobject_cast<NavigationController *>(window->rootViewController()));
        });
        settle(300);
        return delegate;
    }

    static ViewController *rootScreen(AppDelegate *delegate)
    {
        auto *navigation = qobject_cast<NavigationController *>(delegate->window()->rootViewController());
        return navigation ? navigation->topViewController() : nullptr;
    }

    void expectRulesRootWithWhiteTitles(const QString &language, const QString &country);

    // A click of the left button on the middle of the control, as the
    // window system hands it to the window: Qt finds the widget under it
    // (or whatever lies over the control takes it).
    static void clickAsTheUserDoes(QWidget *control)
    {
        QWindow *window = control->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF at = control->mapTo(control->window(), QPointF(control->rect().center()));
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
        QApplication::processEvents();
    }

    // The start-up's overlays over the window's root screen.
    static int overlaysShown(AppDelegate *delegate)
    {
        Window *window = delegate->window();
        if (!window || !window->rootViewController())
            return 0;
        int shown = 0;
        for (ProgressOverlay *overlay : window->findChildren<ProgressOverlay *>())
            shown += overlay->isVisible() ? 1 : 0;
        return shown;
    }

    int m_ready = 0;
};

TEST_F(AppDelegateTest, StoredUserInAListedCountryReachesTheStartNavigationWithNineTabs)
{
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("CH");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    ASSERT_TRUE(waitFor([&] { return m_ready == 1; }));
    ASSERT_TRUE(waitFor([&] {
        return ProgressOverlay::overlaysOn(delegate->window()->rootViewController()->view()).isEmpty();
    }));

    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
    EXPECT_NE(qobject_cast<StartViewController *>(rootScreen(delegate)), nullptr);
    ASSERT_NE(delegate->tabBarController(), nullptr);
    EXPECT_EQ(delegate->tabBarController()->viewControllers().size(), 9);
    EXPECT_FALSE(delegate->state().isLaunchInProgress);
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "AppDelegate-StartNavigation").isEmpty());

    // A module from the start screen: the tab bar with its tab.
    delegate->showModule(2);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->tabBarController());
    EXPECT_EQ(delegate->tabBarController()->selectedIndex(), 2);
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "AppDelegate-RulesTab").isEmpty());
    // Home again: the same start navigation, and the tab bar lives on.
    QPointer<TabBarController> tabs = delegate->tabBarController();
    delegate->showHomeScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
    EXPECT_FALSE(tabs.isNull());

    // The home action of a tab's screen: the start screen is what the user
    // sees again, the tab bar is gone from the window.
    delegate->showModule(1);
    auto *tabNavigation = qobject_cast<NavigationController *>(tabs->selectedViewController());
    ASSERT_NE(tabNavigation, nullptr);
    auto *tabScreen = dynamic_cast<AppViewController *>(tabNavigation->topViewController());
    ASSERT_NE(tabScreen, nullptr);
    tabScreen->pressHome();
    QApplication::processEvents();
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
    EXPECT_EQ(delegate->startNavigation()->viewControllers().size(), 1);
    EXPECT_TRUE(rootScreen(delegate)->view()->isVisible());
    EXPECT_FALSE(tabs->view()->isVisible());
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "AppDelegate-HomeAgain").isEmpty());
}

// How many light pixels (text drawn white) the widget shows in the area.
static int lightPixels(QWidget *widget, const QRect &area)
{
    const QImage shown = widget->grab().toImage();
    int light = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            light += shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) > 200;
    }
    return light;
}

// The real module screens: a user outside the listed countries gets the
// rule book, under a navy bar whose title and buttons are white (black
// could hardly be read there).
void AppDelegateTest::expectRulesRootWithWhiteTitles(const QString &language, const QString &country)
{
    // The language as the program entry leaves it for the launch.
    Localization::shared().setLanguage(language);
    UserDefaults::standard().setObject(QStringList { language }, "AppleLanguages");
    AppModules::registerScreens();
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry(country);
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    ASSERT_TRUE(waitFor([&] { return m_ready == 1 && delegate->state().isFirstLaunch; }));
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rulesNavigation());
    EXPECT_NE(qobject_cast<GameTypeViewController *>(rootScreen(delegate)), nullptr);
    EXPECT_TRUE(delegate->tabBarController()->viewControllers().isEmpty());

    EXPECT_EQ(Localization::shared().language(), language);
    NavigationBar *bar = delegate->rulesNavigation()->navigationBar();
    EXPECT_EQ(bar->barTintColor(), QColor(30, 54, 81));
    EXPECT_EQ(bar->titleText(), Localization::text(QStringLiteral("62-RulesModule")));
    QLabel *title = nullptr;
    for (QLabel *label : bar->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == bar->titleText())
            title = label;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_GT(lightPixels(bar, title->geometry()), 20);
    QToolButton *settings = nullptr;
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
        if (button->isVisible() && button->text() == Localization::text(QStringLiteral("333-ButtonSettings")))
            settings = button;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_GT(lightPixels(settings, settings->rect()), 20);
    // The first screen draws without Qt's style sheet engine, which would
    // load much of Qt Widgets before the first paint.
    for (QWidget *widget : delegate->window()->findChildren<QWidget *>()) {
        EXPECT_FALSE(widget->style()->inherits("QStyleSheetStyle"))
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    EXPECT_FALSE(
        ScreenShot::save(delegate->window(), QStringLiteral("AppDelegate-RulesRoot-%1").arg(language))
            .isEmpty());
    Localization::shared().setLanguage(QStringLiteral("en"));
}

// Leaving the foreground: the app stops a ringing timer alarm and tells the
// timer it lost the focus; in the background a watch app gets the whole hole
// list again at its next request.
TEST_F(AppDelegateTest, LeavingTheForegroundStopsTheAlarmAndResetsTheWatchList)
{
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("CH");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    QStringList posted;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const QString &name : { AppLifecycle::kStopAlarmNotification, AppLifecycle::kAppResignActiveState })
        center.addObserver(&posted, name, [&posted, name](const Notification &) { posted << name; });
    delegate->state().isTargetHasWatchApp = true;
    delegate->state().isFirstCallMade = false;

    application.resignActive();
    EXPECT_EQ(
        posted, (QStringList { AppLifecycle::kStopAlarmNotification, AppLifecycle::kAppResignActiveState }));
    EXPECT_FALSE(delegate->state().isFirstCallMade);
    application.enterBackground();
    EXPECT_TRUE(delegate->state().isFirstCallMade);
    center.removeObserver(&posted);
    application.becomeActive();
}

TEST_F(AppDelegateTest, UnlistedCountryShowsTheRulesRoot)
{
    expectRulesRootWithWhiteTitles(QStringLiteral("en"), QStringLiteral("US"));
}

TEST_F(AppDelegateTest, UnlistedCountryShowsTheRulesRootInGerman)
{
    expectRulesRootWithWhiteTitles(QStringLiteral("de"), QStringLiteral("GB"));
}

// The rule book is the home (a country outside the list) and the 2023
// content is still on its way (the realtime database answers late): a
// click on "Stroke Play" as soon as it shows opens the rule book at once,
// and the end of start-up, with its spinner over the home, leaves the home
// and what it opened as they are.
TEST_F(AppDelegateTest, AClickOnTheRulesHomeWhileItsContentLoadsIsAnswered)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/db/"), QStringLiteral("slow"), 200, 4000));
    AppModules::registerScreens();
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("US");
    Application application([] { return std::make_unique<AppDelegate>(); });
    ASSERT_TRUE(application.finishLaunching());
    application.becomeActive();
    AppDelegate *delegate = AppDelegate::sharedInstance();
    // As soon as the button shows, before start-up has ended.
    QPointer<GameTypeViewController> home;
    ASSERT_TRUE(waitFor([&] {
        home = delegate->window() ? qobject_cast<GameTypeViewController *>(rootScreen(delegate)) : nullptr;
        return home && home->buttonStroke()->isVisible() && home->buttonStroke()->isEnabled();
    }));
    EXPECT_EQ(m_ready, 0);
    clickAsTheUserDoes(home->buttonStroke());
    // Presented by the home's navigation, the window's root.
    const auto presented = [&] {
        ViewController *root = delegate->window()->rootViewController();
        return root ? root->presentedViewController() : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return presented() != nullptr; }, 5000)) << "the click on Stroke Play was lost";
    QPointer<ViewController> opened = presented();

    // Start-up ends and the content arrives: the same home, the rule book
    // still open over it.
    ASSERT_TRUE(waitFor([&] { return m_ready == 1 && delegate->state().isFirstLaunch; }));
    ASSERT_TRUE(waitFor([&] { return overlaysShown(delegate) == 0; }, 20000));
    EXPECT_EQ(rootScreen(delegate), home.data());
    EXPECT_TRUE(opened);
    EXPECT_EQ(presented(), opened.data());
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "AppDelegate-RulesHomeClickAnswered").isEmpty());
}

// A listed country: the start screen's buttons, enabled once the modules
// are ready, answer a click while the 2023 content still loads behind a
// spinner.
TEST_F(AppDelegateTest, AClickOnTheStartScreenWhileTheContentLoadsIsAnswered)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/db/"), QStringLiteral("slow"), 200, 4000));
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("DE");
    Application application([] { return std::make_unique<AppDelegate>(); });
    ASSERT_TRUE(application.finishLaunching());
    application.becomeActive();
    AppDelegate *delegate = AppDelegate::sharedInstance();
    StartViewController *start = nullptr;
    ASSERT_TRUE(waitFor([&] {
        start = delegate->window() ? qobject_cast<StartViewController *>(rootScreen(delegate)) : nullptr;
        return start && start->buttonRules()->isVisible() && start->buttonRules()->isEnabled()
            && overlaysShown(delegate) > 0;
    }));
    clickAsTheUserDoes(start->buttonRules());
    EXPECT_TRUE(waitFor(
        [&] { return delegate->window()->rootViewController() == delegate->tabBarController(); }, 5000))
        << "the click on the rules button was lost";
}

TEST_F(AppDelegateTest, NoStoredUserShowsTheWelcomeScreenUntilALogin)
{
    setCountry("DE");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    EXPECT_NE(dynamic_cast<HomeVC *>(rootScreen(delegate)), nullptr);
    EXPECT_EQ(m_ready, 0);
    EXPECT_FALSE(ScreenShot::save(delegate->window(), "AppDelegate-Welcome").isEmpty());

    delegate->doneWithUserId("ann@example.org");
    ASSERT_TRUE(waitFor([&] { return m_ready == 1; }));
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
}

TEST_F(AppDelegateTest, SchemesFromTheCommandLineAreAcceptedAsGiven)
{
    Application application([] { return std::make_unique<AppDelegate>(); });
    EXPECT_TRUE(application.openURL("tarnwickscorecard://round"));
    EXPECT_FALSE(application.openURL("TarnwickScorecard://round"));
}

TEST_F(AppDelegateTest, TwoOverlaysAndOneHideLeaveOne)
{
    setCountry("DE");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    QWidget *view = delegate->window()->rootViewController()->view();
    delegate->showLoadingView();
    delegate->showLoadingView();
    // Queued on the main queue: nothing yet in this turn.
    EXPECT_TRUE(ProgressOverlay::overlaysOn(view).isEmpty());
    delegate->hideLoadingView();
    // Runs everything queued, however late the queue runs it.
    MainQueue::drain();
    EXPECT_EQ(ProgressOverlay::overlaysOn(view).size(), 1);
}

TEST_F(AppDelegateTest, BackArrowRunsItsActionOnATap)
{
    Application application([] { return std::make_unique<AppDelegate>(); });
    int taps = 0;
    std::unique_ptr<BarButtonItem> item(
        AppDelegate::sharedInstance()->leftNavitionArrow("Back", [&] { ++taps; }));
    auto *button = qobject_cast<Button *>(item->view());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Back");
    EXPECT_EQ(button->titleColor(), QColor(0, 122, 255));
    EXPECT_EQ(button->size(), QSize(95, 30));
    button->click();
    EXPECT_EQ(taps, 1);
    QPointer<Button> guard(button);
    item.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The space placed before the back arrow is a fixed space of the bar's
// default width, which adds nothing: in a bar, the arrow after it sits
// where the bar puts its first button.
TEST_F(AppDelegateTest, TheSpaceBeforeTheBackArrowLeavesTheArrowInPlace)
{
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = AppDelegate::sharedInstance();
    std::unique_ptr<BarButtonItem> space(delegate->spaceLeftNavitionArrow());
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->kind(), BarButtonItem::Kind::FixedSpace);
    std::unique_ptr<BarButtonItem> arrow(delegate->leftNavitionArrow("Back", {}));
    NavigationBar bar;
    bar.resize(390, NavigationBar::kHeight);
    NavigationItem item;
    bar.setItems(&item, nullptr);
    bar.show();
    const auto arrowAt = [&](const QList<BarButtonItem *> &items) {
        item.setLeftBarButtonItems(items);
        QCoreApplication::processEvents();
        return arrow->view()->mapTo(&bar, QPoint(0, 0));
    };
    const QPoint alone = arrowAt({ arrow.get() });
    EXPECT_EQ(arrowAt({ space.get(), arrow.get() }), alone);
    item.setLeftBarButtonItems({});
}

TEST_F(AppDelegateTest, FirstUnitAlertOverTheStartScreenShowsTheSettingsThere)
{
    // The real module screens: the GPS tab is built behind the start screen
    // and tells of the unit the first time.
    AppModules::registerScreens();
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("DE");
    ZRSettings::sharedInstanceOf()->removeProperty("unitSetting");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    Window *window = delegate->window();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<AlertController *>(window->topMostViewController()); }));
    auto *alert = qobject_cast<AlertController *>(window->topMostViewController());
    EXPECT_EQ(alert->objectName(), QStringLiteral("unitAlert"));
    EXPECT_EQ(alert->presentingViewController(), delegate->startNavigation());

    alert->tapButton(int(alert->buttonTitles().indexOf(Localization::text("3912-ButtonAlertChange"))), false);
    settle(300);
    // The settings are what the user sees now, over the start screen.
    auto *settings = dynamic_cast<AboViewController *>(window->topMostViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->presentingViewController(), delegate->startNavigation());
    EXPECT_TRUE(settings->view()->isVisible());
    EXPECT_EQ(delegate->tabBarController()->presentedViewController(), nullptr);
    EXPECT_FALSE(ScreenShot::save(window, "AppDelegate-UnitAlertSettings").isEmpty());
}

// The running app tells of a save that fails, over the screen in front.
TEST_F(AppDelegateTest, AFailedSaveIsToldOverTheScreenInFront)
{
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    setCountry("CH");
    Application application([] { return std::make_unique<AppDelegate>(); });
    AppDelegate *delegate = start(application);
    ASSERT_TRUE(waitFor([&] { return m_ready == 1; }));
    Window *window = delegate->window();
    // A record whose folder is a file cannot be saved, also as root.
    const QString blocked = documents() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(AtomicFile::write(blocked + QStringLiteral("/favourites.data"), "Ascona"));

    const auto notice = [&] { return qobject_cast<AlertController *>(window->topMostViewController()); };
    ASSERT_TRUE(waitFor([&] { return notice() && notice()->objectName() == "saveFailureNotice"; }));
    EXPECT_EQ(notice()->presentingViewController(), delegate->startNavigation());
    EXPECT_EQ(notice()->alertTitle(), QStringLiteral("Not saved"));
    EXPECT_TRUE(notice()->message().startsWith(QStringLiteral(
        "Your change could not be saved in the file favourites.data: its folder is missing.")));
    EXPECT_FALSE(ScreenShot::save(window, "AppDelegate-SaveFailureNotice").isEmpty());
}
