#include "AppLaunch.h"

#include "AccountLink.h"
#include "AppConfig.h"
#include "AppEvents.h"
#include "AppLifecycle.h"
#include "Application.h"
#include "BackendClient.h"
#include "Console.h"
#include "CrashReporter.h"
#include "DatabaseFactory.h"
#include "DeviceInfo.h"
#include "FirebaseManager.h"
#include "LaunchScreens.h"
#include "LocalNotificationScheduler.h"
#include "LokaliseManager.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "NotificationPermission.h"
#include "RatingPrompt.h"
#include "ResourceManager.h"
#include "RuleSearchAhead.h"
#include "RulesYearManager.h"
#include "SCRoundArchiveDC.h"
#include "ShellConfig.h"
#include "ShellServices.h"
#include "SynchronizeManager.h"
#include "UserDefaults.h"
#include "WatchLink.h"
#include "ZRFileUtility.h"
#include "ZRRecordKeys.h"

#include <QFile>

#include <sys/xattr.h>

AppLaunch::AppLaunch(LaunchScreens &screens)
    : m_screens(screens)
    , m_configEnded(std::make_shared<bool>(false))
{ }

AppLaunch::~AppLaunch()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
    // A late answer of the configuration must not reach a launch that is gone.
    *m_configEnded = true;
}

void AppLaunch::applicationDidFinishLaunching()
{
    ShellServices &services = ShellServices::shared();
    AppState &state = AppState::shared();

    LokaliseManager::shared().configureLokalise();
    LokaliseManager::shared().setCurrentAppLocalization();
    services.appEvents()->activateApp();
    state.supportedOrientationMask = 2;
    m_screens.showLaunchScreen();
    m_screens.createStartScreen();
    NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
        kModulesReadyNotification, [this](const Notification &) { m_screens.moduleLoaded(); });
    // New content or translations: the rule search's index is prepared
    // again on a worker. The notifications may come on any thread.
    for (const QString &name :
        { FirebaseManager::kUpdateContentNotification, LokaliseManager::kUpdateLokalisationNotification })
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this), name,
            [](const Notification &) { MainQueue::async([] { RuleSearchAhead::prepareStores(); }); });
    if (Application *application = Application::shared())
        application->setStatusBarHidden(false);
    if (!m_tabBarMade) {
        m_screens.createTabBar();
        m_tabBarMade = true;
    }

    // The content stores follow the interface language.
    DatabaseFactory::sharedInstance().setLanguageProvider(
        [](int) { return qBound(1, AppState::shared().applicationLanguage, 11); });

    FirebaseManager::shared().configure();
    std::shared_ptr<bool> ended = m_configEnded;
    auto configEnded = [this, ended, life = std::weak_ptr<int>(m_life)] {
        // Whichever comes first - the answer or the time-out - goes on; the
        // other changes nothing.
        if (*ended || life.expired())
            return;
        *ended = true;
        remoteConfigurationEnded();
    };
    FirebaseManager::shared().fetchRemoteConfigWithCompletion(
        [configEnded] { MainQueue::async(configEnded); });
    double timeout = AppConfig::shared().doubleValue(ShellConfig::kRemoteConfigTimeout);
    if (!(timeout > 0))
        timeout = 10;
    MainQueue::after(timeout, [configEnded, ended] {
        if (!*ended)
            Console::warning(
                lcShell, QStringLiteral("Remote configuration did not answer in time; the launch goes on"));
        configEnded();
    });

    state.isTargetHasWatchApp = true;
    // The watch's socket opens once the window has painted.
    m_screens.whenFirstPainted([life = std::weak_ptr<int>(m_life)] {
        if (!life.expired())
            ShellServices::shared().watch()->activateSession();
    });

    LocalNotificationScheduler::shared().setHandler([](const QString &, const QVariantMap &userInfo) {
        AppLifecycle::didReceiveLocalNotification(userInfo);
    });
    services.notificationPermission()->requestAuthorization(
        NotificationPermission::Badge | NotificationPermission::Sound | NotificationPermission::Alert);

    services.backend()->configure();
    services.backend()->registerSubclasses();

    state.registerLanguage();
    AppState::setApplicationVersion();
}

void AppLaunch::remoteConfigurationEnded()
{
    if (AppState::getUUID().isEmpty()) {
        m_screens.showWelcomeScreen();
        return;
    }
    if (!AppState::isSuiteAvailableInCountry())
        m_screens.setGameTypeViewControllerToRootView();
    performApplicationLaunch();
    // Nobody waits for its answer: it goes once the screen has painted, and
    // the network stack loads after that paint.
    m_screens.whenScreenPainted([this, life = std::weak_ptr<int>(m_life)] {
        if (!life.expired())
            updateUserCountryAndLanguage();
    });
}

void AppLaunch::performApplicationLaunch()
{
    AppState &state = AppState::shared();
    ++m_launchCount;

    ShellServices::shared().crashReporter()->start(AppConfig::shared().value(ShellConfig::kCrashAppSecret),
        { QStringLiteral("Analytics"), QStringLiteral("Crashes") });
    ZRFileUtility::createFolderInDocuments(ZRRecordKeys::kDataFolder);
    ZRFileUtility::createFolderInDocuments(QStringLiteral("archive"));
    // A round whose archiving was cut short may have left files without
    // a record.
    if (m_launchCount == 1)
        SCRoundArchiveDC::finishInterruptedArchiving();
    state.bModuleLoadedFinished = false;
    state.bStartViewAccessed = false;
    state.isGPSMeasurementStarted = false;
    state.nModuleAccessed = -1;

    const bool fullSuite = AppState::isSuiteAvailableInCountry();
    state.isLaunchInProgress = true;
    if (fullSuite)
        m_screens.showLoadingView();
    state.loadSettings();

    const QString documents = ResourceManager::applicationDocumentsDirectory();
    for (const char *folder : { "Normal", "Retina", "iPhone5" }) {
        const QString path = documents + QLatin1Char('/') + QLatin1String(folder);
        if (ZRFileUtility::fileExists(path))
            addSkipBackupAttributeToItemAtURL(path);
    }

    // A rules-only start never shows the start navigation: it is not built.
    if (fullSuite) {
        m_screens.buildStartNavigation();
        m_screens.buildTabs();
        m_screens.showStartNavigation();
        ShellServices::shared().ratingPrompt()->appLaunched(true);
    }
    // Once the screen just shown (the start screen, the rules home) has
    // painted, not merely the launch picture before it: the tab screens
    // (built then) hear that the modules are ready after they are built, as
    // on a launch that built them at once, and the rule stores, the network
    // and the picture archives (unpacked once, on the first launch with a
    // user) load after the user sees the screen.
    MainQueue::async([this, life = std::weak_ptr<int>(m_life)] {
        if (life.expired())
            return;
        m_screens.whenScreenPainted([this, life] {
            if (life.expired())
                return;
            ResourceManager::prepareCachedFiles();
            finishApplicationLaunch();
        });
    });
}

void AppLaunch::finishApplicationLaunch()
{
    AppState &state = AppState::shared();
    state.isLaunchInProgress = false;
    if (m_favouritesRefresh)
        MainQueue::after(2.0, m_favouritesRefresh);
    if (RulesYearManager::rule2023IsActive()) {
        m_screens.showLoadingView();
        FirebaseManager::shared().fetchLocationsWithCompletion([this, life = std::weak_ptr<int>(m_life)] {
            SynchronizeManager::sharedManager().updateRulesImages();
            if (!life.expired())
                m_screens.hideLoadingView();
        });
    }
    NotificationCenter::defaultCenter().post(kModulesReadyNotification);
    m_screens.hideLoadingView();
    // The first key press in the rule search finds its index ready.
    RuleSearchAhead::prepareStores();
    if (!AppState::isSuiteAvailableInCountry()) {
        state.isFirstLaunch = true;
        m_screens.setGameTypeViewControllerToRootView();
    }
}

bool AppLaunch::storeUserId(const QString &userId)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(userId, AppState::kUserEmailId);
    defaults.synchronize();
    if (userId.isEmpty()) {
        // Nobody is logged in: the welcome screen stays.
        Console::warning(
            lcShell, QStringLiteral("Login reported without a user id; the launch does not run"));
        return false;
    }
    return true;
}

void AppLaunch::doneWithUserId(const QString &userId)
{
    if (!storeUserId(userId))
        return;
    updateUserCountryAndLanguage();
    MainQueue::async([this, life = std::weak_ptr<int>(m_life)] {
        if (!life.expired())
            performApplicationLaunch();
    });
}

void AppLaunch::doneWithUserIdLogin(const QString &userId)
{
    if (!storeUserId(userId))
        return;
    performApplicationLaunch();
    updateUserCountryAndLanguage();
}

void AppLaunch::updateUserCountryAndLanguage()
{
    if (!NetworkState::isReachable())
        return;
    ShellServices::shared().account()->updateUserCountryAndLanguageForUser(
        AppState::getUUID(), [](bool, const QString &) {});
}

bool AppLaunch::addSkipBackupAttributeToItemAtURL(const QString &path)
{
    if (DeviceInfo::current().systemVersion.toDouble() <= 5)
        return false;
    const char one = 1;
    // User attributes carry the "user." name space on Linux.
    return ::setxattr(QFile::encodeName(path).constData(), "user.com.apple.MobileBackup", &one, 1, 0) == 0;
}
