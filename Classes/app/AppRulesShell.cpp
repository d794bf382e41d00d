#include "AppRulesShell.h"

#include "AppLaunch.h"
#include "AppState.h"
#include "FirebaseManager.h"
#include "GoogleAnalytics.h"
#include "LokaliseManager.h"
#include "ModuleScreens.h"
#include "ResourceManager.h"
#include "SynchronizeManager.h"

void AppRulesShell::install()
{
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
    return ModuleScreens::create(QStringLiteral("AboView"),
        { { QStringLiteral("nModuleIndex"), -1 }, { QStringLiteral("isFromTabbar"), false } });
}
