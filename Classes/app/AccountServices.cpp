/*
 * Connects the shell's account, backend and shell interfaces to the app's shared instances.
 * Backend calls go to ParseService, records go to ServiceLog, and the shell's requests go to
 * SynchronizeManager and AppDelegate.
 */
#include "AccountServices.h"

#include "AppDelegate.h"
#include "AppLaunch.h"
#include "ParseConfiguration.h"
#include "ParseService.h"
#include "ServiceLog.h"
#include "SynchronizeManager.h"

void ParseAccountLink::updateUserCountryAndLanguageForUser(const QString &userId, Completion completion)
{
    ParseService::sharedInstance().updateUserCountryAndLanguageForUser(
        userId, [completion](bool success, const ParseError &error) {
            // A missing completion is skipped and the result is dropped; otherwise only the
            // error's message reaches the caller.
            if (completion)
                completion(success, error.message);
        });
}

void ParseBackendClient::configure()
{
    ParseService::sharedInstance().setParseApplicationIdAndClientKey();
    // Whether the settings are complete and where they point; never the key.
    const ParseConfiguration live = ParseConfiguration::liveAccount();
    // The record holds only whether the live settings are complete and their server address.
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("configure"),
        { { QStringLiteral("complete"), live.isComplete() }, { QStringLiteral("server"), live.serverUrl } });
}

void ParseBackendClient::registerSubclasses()
{
    // The REST client knows its record classes by name; nothing to register.
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("registerSubclasses"));
}

void AppAccountShell::cancelSync()
{
    SynchronizeManager::sharedManager().cancelSync();
}

UserInfoDelegate *AppAccountShell::userInfoDelegate()
{
    // nullptr when there is no application or its delegate is not an AppDelegate.
    return AppDelegate::sharedInstance();
}

void AppAccountShell::updateUserCountryAndLanguage()
{
    // Without an AppDelegate the request is dropped silently.
    if (AppDelegate *delegate = AppDelegate::sharedInstance())
        delegate->launch().updateUserCountryAndLanguage();
}
