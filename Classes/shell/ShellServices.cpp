/*
 * Holds the app's service objects behind getters that fall back to defaults. Each getter passes
 * its member and a factory to get, and each setter hands a replacement (a test double, say) to
 * set. The four content services are HTTP clients built from a configured base address and the
 * request time-out. The others are local default classes, such as a rating prompt that only logs.
 */
#include "ShellServices.h"

#include "AccountLink.h"
#include "AppEvents.h"
#include "BackendClient.h"
#include "CrashReporter.h"
#include "HttpCloudFileStore.h"
#include "HttpRealtimeDatabase.h"
#include "HttpRemoteConfig.h"
#include "HttpTranslationClient.h"
#include "NotificationPermission.h"
#include "RatingPrompt.h"
#include "SharedInstance.h"
#include "ShellConfig.h"
#include "WatchLink.h"

namespace {

// A missing final "/" is added so that relative request paths resolve inside the base rather than
// replacing its last segment: ".../v1" becomes ".../v1/". An empty setting stays empty and gives
// an empty address.
QUrl configuredUrl(const ConfigKey &key)
{
    QString text = AppConfig::shared().value(key);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    return QUrl(text);
}

int requestTimeout()
{
    const int seconds = AppConfig::shared().intValue(ShellConfig::kRequestTimeout);
    // Zero or negative falls back to 30, the same value ShellConfig gives as its default.
    return seconds > 0 ? seconds : 30;
}

} // namespace

ShellServices &ShellServices::shared()
{
    // One instance per process, built on first use.
    static SharedInstance<ShellServices> instance;
    return instance.get([] { return std::make_unique<ShellServices>(); });
}

std::shared_ptr<AppEvents> ShellServices::appEvents()
{
    // The default app-events service is built only by this factory, which runs inside get.
    return get(m_appEvents, [] { return std::make_shared<AppEvents>(); });
}

std::shared_ptr<CrashReporter> ShellServices::crashReporter()
{
    return get(m_crashReporter, [] { return std::make_shared<CrashReporter>(); });
}

std::shared_ptr<BackendClient> ShellServices::backend()
{
    return get(m_backend, [] { return std::make_shared<BackendClient>(); });
}

std::shared_ptr<RatingPrompt> ShellServices::ratingPrompt()
{
    return get(m_ratingPrompt, [] { return std::make_shared<RatingPrompt>(); });
}

std::shared_ptr<NotificationPermission> ShellServices::notificationPermission()
{
    return get(m_notificationPermission, [] { return std::make_shared<NotificationPermission>(); });
}

std::shared_ptr<WatchLink> ShellServices::watch()
{
    return get(m_watch, [] { return std::make_shared<WatchLink>(); });
}

std::shared_ptr<AccountLink> ShellServices::account()
{
    return get(m_account, [] { return std::make_shared<AccountLink>(); });
}

std::shared_ptr<RemoteConfigClient> ShellServices::remoteConfig()
{
    // The base address and time-out are passed by value when this client is built, so a later
    // settings change does not reach an existing client.
    return get(m_remoteConfig, [] {
        return std::make_shared<HttpRemoteConfig>(
            configuredUrl(ShellConfig::kRemoteConfigUrl), requestTimeout());
    });
}

std::shared_ptr<RealtimeDatabase> ShellServices::database()
{
    return get(m_database, [] {
        return std::make_shared<HttpRealtimeDatabase>(
            configuredUrl(ShellConfig::kDatabaseUrl), requestTimeout());
    });
}

std::shared_ptr<CloudFileStore> ShellServices::fileStore()
{
    return get(m_fileStore, [] {
        return std::make_shared<HttpCloudFileStore>(
            configuredUrl(ShellConfig::kFileStoreUrl), requestTimeout());
    });
}

std::shared_ptr<TranslationClient> ShellServices::translations()
{
    return get(m_translations, [] {
        return std::make_shared<HttpTranslationClient>(
            configuredUrl(ShellConfig::kTranslationsUrl), requestTimeout());
    });
}

// Callers that already hold the previous service keep it alive through their own shared pointer;
// only later getter calls hand out the replacement.
void ShellServices::setAppEvents(std::shared_ptr<AppEvents> service)
{
    set(m_appEvents, std::move(service));
}
void ShellServices::setCrashReporter(std::shared_ptr<CrashReporter> service)
{
    set(m_crashReporter, std::move(service));
}
void ShellServices::setBackend(std::shared_ptr<BackendClient> service)
{
    set(m_backend, std::move(service));
}
void ShellServices::setRatingPrompt(std::shared_ptr<RatingPrompt> service)
{
    set(m_ratingPrompt, std::move(service));
}
void ShellServices::setNotificationPermission(std::shared_ptr<NotificationPermission> service)
{
    set(m_notificationPermission, std::move(service));
}
void ShellServices::setWatch(std::shared_ptr<WatchLink> service)
{
    set(m_watch, std::move(service));
}
void ShellServices::setAccount(std::shared_ptr<AccountLink> service)
{
    set(m_account, std::move(service));
}
void ShellServices::setRemoteConfig(std::shared_ptr<RemoteConfigClient> service)
{
    set(m_remoteConfig, std::move(service));
}
void ShellServices::setDatabase(std::shared_ptr<RealtimeDatabase> service)
{
    set(m_database, std::move(service));
}
void ShellServices::setFileStore(std::shared_ptr<CloudFileStore> service)
{
    set(m_fileStore, std::move(service));
}
// Like every setter here, this replaces the service that translations() hands out from then on.
void ShellServices::setTranslations(std::shared_ptr<TranslationClient> service)
{
    set(m_translations, std::move(service));
}
