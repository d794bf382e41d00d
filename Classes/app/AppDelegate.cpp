#include "AppDelegate.h"

#include "AccountServices.h"
#include "AppLaunch.h"
#include "AppLifecycle.h"
#include "AppTabs.h"
#include "AppTearDown.h"
#include "Application.h"
#include "BackendSync.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FirstPaint.h"
#include "FirstPaintReport.h"
#include "HttpClient.h"
#include "Image.h"
#include "KeyringLockedNotice.h"
#include "LokaliseManager.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NetworkState.h"
#include "NextPaint.h"
#include "ProgressOverlay.h"
#include "QuitOnClose.h"
#include "ResourceManager.h"
#include "RulesYearManager.h"
#include "SCPlaceFavoritesDC.h"
#include "SaveFailureNotice.h"
#include "ShellHooks.h"
#include "ShellServices.h"
#include "SyncDeferredNotice.h"
#include "TabBarController.h"
#include "UnsentMailNotice.h"
#include "ViewTag.h"
#include "WebEngineWarmUp.h"
#include "Window.h"
#include "ZRSettings.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// The rules-only bar: opaque, navy, white titles. Its buttons ("Settings",
// "News", the back button of the screens above) are white too: the black
// tint the phone gives this bar could hardly be seen on the navy (1.7:1),
// the app's blue not much better (3:1).
void applyRulesBarLook(NavigationBar *bar)
{
    bar->setTranslucent(false);
    bar->setBarTintColor(QColor(30, 54, 81));
    bar->setTitleColor(Qt::white);
    bar->setTintColor(Qt::white);
}

} // namespace

AppDelegate::AppDelegate()
    : AppDelegate(ShellScreens::defaults())
{ }

AppDelegate::AppDelegate(ShellScreens screens)
    : m_screens(std::move(screens))
    , m_launch(std::make_unique<AppLaunch>(*this))
{ }

AppDelegate::~AppDelegate()
{
    releaseScreens();
}

void AppDelegate::releaseScreens()
{
    releaseLinksToScreens();
    delete m_window;
    m_keeper.reset();
}

void AppDelegate::releaseLinksToScreens()
{
    m_launch.reset();
    m_saveNotice.reset();
    m_keyringNotice.reset();
    m_syncNotice.reset();
    m_mailNotice.reset();
    ShellHooks::shared() = ShellHooks();
    AccountShell::setCurrent(nullptr);
}

void AppDelegate::connectModules()
{
    ShellHooks &hooks = ShellHooks::shared();
    hooks.moduleLoadedFinished = [] { return AppState::shared().bModuleLoadedFinished; };
    hooks.setModuleLoadedFinished
        = [](bool finished) { AppState::shared().bModuleLoadedFinished = finished; };
    hooks.setModuleAccessed = [](int index) { AppState::shared().nModuleAccessed = index; };
    hooks.setStartViewAccessed = [] { AppState::shared().bStartViewAccessed = true; };
    hooks.setGpsScorecardActive = [] { AppState::shared().isGPS_Scorecard_Active = true; };
    hooks.useRulesTranslations = [](bool rules) {
        if (rules)
            LokaliseManager::shared().handleLocalizationForRules2023();
        else
            LokaliseManager::shared().setCurrentAppLocalization();
    };
    hooks.prepareCachedFiles = [] { ResourceManager::prepareCachedFiles(); };
    hooks.showHomeScreen = [](ViewController *) {
        if (AppDelegate *delegate = sharedInstance())
            delegate->showHomeScreen();
    };
    hooks.showModule = [](int index) {
        if (AppDelegate *delegate = sharedInstance())
            delegate->showModule(index);
    };

    AccountShell::setCurrent(std::make_shared<AppAccountShell>());
    ShellServices &services = ShellServices::shared();
    services.setAccount(std::make_shared<ParseAccountLink>());
    services.setBackend(std::make_shared<ParseBackendClient>());
    m_launch->setFavouritesRefresh([] {
        SCPlaceFavoritesDC::sharedInstanceOf().autoUpdateAll();
        BackendSync::runAtLaunch();
    });
}

AppDelegate *AppDelegate::sharedInstance()
{
    Application *application = Application::shared();
    return application ? dynamic_cast<AppDelegate *>(application->delegate()) : nullptr;
}

bool AppDelegate::didFinishLaunching()
{
    // First: a save that fails from here on is told once a window shows.
    m_saveNotice = std::make_unique<SaveFailureNotice>();
    // A locked keyring, and a synchronisation the backend's limit held
    // back, are told once a screen that stays is up.
    m_keyringNotice = std::make_unique<KeyringLockedNotice>();
    m_syncNotice = std::make_unique<SyncDeferredNotice>();
    // Mails whose send the last run's end cut short wait in the outbox.
    m_mailNotice = std::make_unique<UnsentMailNotice>();
    // Loading the settings record creates its file on a first start.
    ZRSettings::sharedInstanceOf();
    connectModules();
    m_launch->applicationDidFinishLaunching();
    return true;
}

void AppDelegate::didBecomeActive()
{
    AppLifecycle::applicationDidBecomeActive();
}

void AppDelegate::willResignActive()
{
    AppLifecycle::applicationWillResignActive();
}

void AppDelegate::didEnterBackground()
{
    AppLifecycle::applicationDidEnterBackground();
}

void AppDelegate::willTerminate()
{
    // The watch link's session thread ends while the shared instances it
    // uses on the way out still exist.
    ShellServices::shared().setWatch(nullptr);
}

void AppDelegate::tearDown()
{
    releaseScreens();
    AppTearDown::run();
}

void AppDelegate::tearDownWithoutDisplay()
{
    // The windows stay: destroying one makes its GL surface current on the
    // display that is gone, and Xlib then ends the process on the spot.
    // Nothing runs them any more.
    releaseLinksToScreens();
    AppTearDown::run();
}

bool AppDelegate::openURL(const QString &address)
{
    return AppLifecycle::openURL(address);
}

unsigned AppDelegate::supportedOrientations(QObject *window)
{
    return state().supportedOrientationMask;
}

void AppDelegate::doneWithUserId(const QString &userId)
{
    if (m_launch) // none once the app is ending
        m_launch->doneWithUserId(userId);
}

void AppDelegate::doneWithUserIdLogin(const QString &userId)
{
    if (m_launch) // none once the app is ending
        m_launch->doneWithUserIdLogin(userId);
}

void AppDelegate::showLaunchScreen()
{
    if (!m_window) {
        m_window = new Window;
        QuitOnClose::install(m_window);
    }
    ViewController *launch = m_screens.launchScreen();
    m_window->setRootViewController(launch);
    m_window->makeKeyAndVisible();
    // A stand-in while the first real screen is made.
    FirstPaintReport::setPlaceholder(launch);
    // The first window paints before the network stack is mapped; requests
    // made meanwhile wait for it. The network-information backend (a D-Bus
    // connection, GLib), which nothing before the first real screen needs,
    // loads once that screen has painted (screenShown).
    FirstPaint::watch(m_window);
    if (FirstPaint::isAwaited()) {
        HttpClient::holdLoading();
        NetworkState::deferSystemProvider();
        FirstPaint::whenDone(QCoreApplication::instance(), [] { HttpClient::releaseLoading(); });
    }
}

void AppDelegate::createStartScreen()
{
    m_startViewController = m_screens.startScreen();
    // Owned from the start: an app that ends before the start navigation
    // is built still destroys it.
    m_startViewController->setParent(m_keeper.get());
}

void AppDelegate::createTabBar()
{
    m_tabBarController = m_screens.tabBar();
    m_tabBarController->setParent(m_keeper.get());
}

void AppDelegate::showWelcomeScreen()
{
    m_window->setRootViewController(m_screens.welcomeScreen(this));
    m_window->makeKeyAndVisible();
    attachNotices();
    screenShown();
}

void AppDelegate::buildStartNavigation()
{
    // A new launch after a logout rebuilds the start navigation; the old one
    // takes its start screen with it.
    if (m_startNavigation) {
        if (m_window && m_window->rootViewController() == m_startNavigation.data())
            m_window->setRootViewController(nullptr);
        m_startNavigation->deleteLater();
        m_startViewController = nullptr;
    }
    if (!m_startViewController)
        createStartScreen();
    m_startNavigation = new NavigationController(m_startViewController, m_keeper.get());
    // The navigation owns its start screen, so a rebuild takes it along.
    m_startViewController->setParent(m_startNavigation);
    m_startNavigation->setNavigationBarHidden(false);
    m_startNavigation->navigationBar()->setTintColor(Qt::black);
}

void AppDelegate::buildTabs()
{
    if (!m_tabBarController)
        createTabBar();
    // The tab screens stay hidden behind the start screen: they are built
    // once it has painted, or when a module is opened before that.
    m_tabsPending = true;
}

void AppDelegate::installPendingTabs()
{
    if (!m_tabsPending || !m_tabBarController)
        return;
    m_tabsPending = false;
    m_screens.installTabs(m_tabBarController);
}

void AppDelegate::showStartNavigation()
{
    m_window->setRootViewController(m_startNavigation);
    m_window->makeKeyAndVisible();
    attachNotices();
    if (m_tabsPending)
        NextPaint::whenPainted(
            m_startNavigation->view(), m_tabBarController, [this] { installPendingTabs(); });
    screenShown();
}

void AppDelegate::attachNotices()
{
    if (m_keyringNotice)
        m_keyringNotice->attach();
    if (m_syncNotice)
        m_syncNotice->attach();
    if (m_mailNotice)
        m_mailNotice->attach();
}

ViewController *AppDelegate::getRootViewControllerForRulesModule()
{
    ViewController *screen = m_screens.rulesRoot();
    RulesYearManager::selectEditionAtLaunch();
    // The packaged pictures (unpacked once, the first time) wait until the
    // screen has painted.
    if (m_window && m_window->isVisible())
        NextPaint::whenPainted(m_window, m_keeper.get(), [] { ResourceManager::prepareCachedFiles(); });
    else
        ResourceManager::prepareCachedFiles();
    return screen;
}

void AppDelegate::setGameTypeViewControllerToRootView()
{
    // The end of start-up asks again for the rules home that the user may
    // be using already (a page opened from it): that one stays, it heard
    // that the modules are ready itself.
    if (m_rulesNavigation && m_window && m_window->rootViewController() == m_rulesNavigation) {
        RulesYearManager::selectEditionAtLaunch();
        return;
    }
    if (ViewController *root = m_window ? m_window->rootViewController() : nullptr) {
        // Marked as the status-bar backdrop and taken off the window.
        for (QWidget *child : root->view()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            ViewTag::set(child, 1010);
            child->hide();
        }
    }
    m_rulesNavigation = new NavigationController(getRootViewControllerForRulesModule());
    applyRulesBarLook(m_rulesNavigation->navigationBar());
    m_window->setRootViewController(m_rulesNavigation);
    m_window->makeKeyAndVisible();
    attachNotices();
    screenShown();
}

void AppDelegate::screenShown()
{
    if (m_screenShown || !m_window)
        return;
    m_screenShown = true;
    // Once the first screen the user meets has painted: the network's state
    // from the system, and a while later the web engine's warm-up.
    NextPaint::whenPainted(m_window->rootViewController()->view(), m_keeper.get(), [] {
        NetworkState::loadSystemProvider();
        WebEngineWarmUp::start();
    });
}

void AppDelegate::showLoadingView()
{
    MainQueue::async([window = m_window] {
        // The launch's content refresh runs behind the screen: what the user
        // can see and click works meanwhile, and a click is not lost.
        if (window && window->rootViewController())
            ProgressOverlay::showOn(
                window->rootViewController()->view(), QString(), ProgressOverlay::Input::PassesThrough);
    });
}

void AppDelegate::hideLoadingView()
{
    MainQueue::async([window = m_window] {
        if (!window || !window->rootViewController())
            return;
        const QList<ProgressOverlay *> overlays
            = ProgressOverlay::overlaysOn(window->rootViewController()->view());
        if (!overlays.isEmpty())
            overlays.last()->hideOverlay();
    });
}

void AppDelegate::moduleLoaded()
{
    if (m_screens.moduleLoaded)
        m_screens.moduleLoaded(m_startViewController);
}

void AppDelegate::whenFirstPainted(std::function<void()> work)
{
    FirstPaint::whenDone(m_keeper.get(), std::move(work));
}

void AppDelegate::whenScreenPainted(std::function<void()> work)
{
    ViewController *root = m_window ? m_window->rootViewController() : nullptr;
    NextPaint::whenPainted(root ? root->view() : nullptr, m_keeper.get(), [this, work = std::move(work)] {
        // What was left for after the paint comes before the work: the tab
        // screens hear what the work announces.
        installPendingTabs();
        work();
    });
}

void AppDelegate::showHomeScreen()
{
    if (!m_startNavigation || !m_window)
        return;
    m_startNavigation->popToRootViewController(false);
    if (m_window->rootViewController() != m_startNavigation.data())
        m_window->setRootViewController(m_startNavigation);
    m_startNavigation->view()->show();
}

void AppDelegate::showModule(int index)
{
    if (!m_tabBarController)
        createTabBar();
    installPendingTabs();
    AppTabs::showModule(m_window, m_tabBarController, index);
}

BarButtonItem *AppDelegate::leftNavitionArrow(const QString &title, std::function<void()> action)
{
    // The back arrow of the app's own bars: a left-aligned title beside the
    // blue arrow picture, 95 by 30 points.
    auto *button = new Button;
    button->setTitle(title);
    button->setTitleColor(QColor(0, 122, 255));
    button->setImage(Image::named(QStringLiteral("arrow_left_blue")));
    button->setFixedSize(95, 30);
    QObject::connect(button, &Button::clicked, button, [action] {
        if (action)
            action();
    });
    auto *item = BarButtonItem::customView(button);
    // The item does not own its view; the view goes with the item.
    QObject::connect(item, &QObject::destroyed, button, &QObject::deleteLater);
    return item;
}

BarButtonItem *AppDelegate::spaceLeftNavitionArrow()
{
    return BarButtonItem::fixedSpace(0);
}
