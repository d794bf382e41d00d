/*
 * Implements the rules screens' RulesShell interface by forwarding each call to the app's shared
 * services. The game type, launch flag, orientation mask and alarm setting read and write AppState
 * fields. Content, translation, cache and image work goes to the Firebase, Lokalise, resource and
 * synchronize managers, and the notification names come from AppLaunch, FirebaseManager and
 * AppLifecycle. One static instance is handed to RulesShell::install, so every rules screen
 * reaches the same object for the whole run.
 */
#include "AppRulesShell.h"

#include "AlarmSound.h"
#include "AppLaunch.h"
#include "AppLifecycle.h"
#include "AppState.h"
#include "FirebaseManager.h"
#include "GoogleAnalytics.h"
#include "LocalNotificationScheduler.h"
#include "LokaliseManager.h"
#include "ModuleScreens.h"
#include "ResourceManager.h"
#include "SynchronizeManager.h"
#include "SystemSound.h"

void AppRulesShell::install()
{
    // A function-local static is built on the first call and lives to the end of the program, so
    // the pointer RulesShell keeps stays valid; calling install() again hands over the same
    // object.
    static AppRulesShell shell;
    RulesShell::install(&shell);
}

int AppRulesShell::gameType() const
{
    return AppState::shared().gameType;
}

void AppRulesShell::setGameType(int gameType)
{
    AppState::shared().gameType = gameType;
}

bool AppRulesShell::isLaunchInProgress() const
{
    return AppState::shared().isLaunchInProgress;
}

bool AppRulesShell::isSuiteAvailableInCountry() const
{
    return AppState::isSuiteAvailableInCountry();
}

void AppRulesShell::setSupportedOrientationMask(int mask)
{
    // The base class's handling runs first, then the same mask is mirrored into AppState,
    // converted to unsigned.
    RulesShell::setSupportedOrientationMask(mask);
    AppState::shared().supportedOrientationMask = unsigned(mask);
}

void AppRulesShell::fetchLocationsWithCompletion(std::function<void()> completion)
{
    FirebaseManager::shared().fetchLocationsWithCompletion(std::move(completion));
}

void AppRulesShell::handleLocalizationForRules2023()
{
    LokaliseManager::shared().handleLocalizationForRules2023();
}

void AppRulesShell::prepareCachedFiles()
{
    ResourceManager::prepareCachedFiles();
}

void AppRulesShell::updatePriorityForImages(const QStringList &names)
{
    SynchronizeManager::sharedManager().updatePriorityForImages(names);
}

void AppRulesShell::tagScreen(const QString &name)
{
    GoogleAnalytics::tagScreen(name);
}

QString AppRulesShell::modulesReadyNotification() const
{
    return AppLaunch::kModulesReadyNotification;
}

QString AppRulesShell::updateContentNotification() const
{
    return FirebaseManager::kUpdateContentNotification;
}

ViewController *AppRulesShell::makeSettingsScreen()
{
    // The settings screen is whatever the module registry makes under "AboView", given an
    // nModuleIndex of -1 and isFromTabbar false as its options.
    return ModuleScreens::create(QStringLiteral("AboView"),
        { { QStringLiteral("nModuleIndex"), -1 }, { QStringLiteral("isFromTabbar"), false } });
}

bool AppRulesShell::isAlarmTypeVibration() const
{
    return AppState::shared().isAlarmTypeVibration;
}

void AppRulesShell::setAlarmTypeVibration(bool vibration)
{
    AppState::shared().isAlarmTypeVibration = vibration;
}

QString AppRulesShell::stopAlarmNotification() const
{
    return AppLifecycle::kStopAlarmNotification;
}

QString AppRulesShell::appResignActiveNotification() const
{
    return AppLifecycle::kAppResignActiveState;
}

QString AppRulesShell::updateTimerNotification() const
{
    return AppLifecycle::kUpdateTimerNotification;
}

void AppRulesShell::scheduleLocalNotification(
    const QString &identifier, double seconds, const QString &body, const QVariantMap &userInfo)
{
    // Delivered inside the app: the handler plays the vibration it carries
    // and shows its text as a message.
    QVariantMap info = userInfo;
    // insert replaces any entry the caller already put under kNotificationBody, so the body
    // argument wins over a body in userInfo.
    info.insert(AppLifecycle::kNotificationBody, body);
    LocalNotificationScheduler::shared().schedule(identifier, seconds, info);
}

void AppRulesShell::vibrate()
{
    SystemSound::shared().play(SystemSound::kVibrate);
}

void AppRulesShell::startAlarmSound()
{
    AlarmSound::shared().start();
}

void AppRulesShell::stopAlarmSound()
{
    AlarmSound::shared().stop();
}
