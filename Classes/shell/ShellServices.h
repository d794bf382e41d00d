#pragma once

#include <memory>
#include <mutex>

class AccountLink;
class AppEvents;
class BackendClient;
class CloudFileStore;
class CrashReporter;
class NotificationPermission;
class RatingPrompt;
class RealtimeDatabase;
class RemoteConfigClient;
class TranslationClient;
class WatchLink;

// The outside services the shell talks to, each behind a small interface of
// ours. A service not installed by its owner (the account module, the GPS
// module, a test) is the default: HTTP clients against the addresses in the
// settings, or a recorder in the service log. Getters and setters are safe
// from any thread; the services themselves say which threads they serve.
class ShellServices
{
public:
    static ShellServices &shared();

    std::shared_ptr<AppEvents> appEvents();
    std::shared_ptr<CrashReporter> crashReporter();
    std::shared_ptr<BackendClient> backend();
    std::shared_ptr<RatingPrompt> ratingPrompt();
    std::shared_ptr<NotificationPermission> notificationPermission();
    std::shared_ptr<WatchLink> watch();
    std::shared_ptr<AccountLink> account();
    std::shared_ptr<RemoteConfigClient> remoteConfig();
    std::shared_ptr<RealtimeDatabase> database();
    std::shared_ptr<CloudFileStore> fileStore();
    std::shared_ptr<TranslationClient> translations();

    void setAppEvents(std::shared_ptr<AppEvents> service);
    void setCrashReporter(std::shared_ptr<CrashReporter> service);
    void setBackend(std::shared_ptr<BackendClient> service);
    void setRatingPrompt(std::shared_ptr<RatingPrompt> service);
    void setNotificationPermission(std::shared_ptr<NotificationPermission> service);
    void setWatch(std::shared_ptr<WatchLink> service);
    void setAccount(std::shared_ptr<AccountLink> service);
    void setRemoteConfig(std::shared_ptr<RemoteConfigClient> service);
    void setDatabase(std::shared_ptr<RealtimeDatabase> service);
    void setFileStore(std::shared_ptr<CloudFileStore> service);
    void setTranslations(std::shared_ptr<TranslationClient> service);

private:
    template <typename T, typename Make> std::shared_ptr<T> get(std::shared_ptr<T> &slot, Make make)
    {
        std::lock_guard lock(m_mutex);
        if (!slot)
            slot = make();
        return slot;
    }
    template <typename T> void set(std::shared_ptr<T> &slot, std::shared_ptr<T> service)
    {
        std::lock_guard lock(m_mutex);
        slot = std::move(service);
    }

    std::mutex m_mutex;
    std::shared_ptr<AppEvents> m_appEvents;
    std::shared_ptr<CrashReporter> m_crashReporter;
    std::shared_ptr<BackendClient> m_backend;
    std::shared_ptr<RatingPrompt> m_ratingPrompt;
    std::shared_ptr<NotificationPermission> m_notificationPermission;
    std::shared_ptr<WatchLink> m_watch;
    std::shared_ptr<AccountLink> m_account;
    std::shared_ptr<RemoteConfigClient> m_remoteConfig;
    std::shared_ptr<RealtimeDatabase> m_database;
    std::shared_ptr<CloudFileStore> m_fileStore;
    std::shared_ptr<TranslationClient> m_translations;
};
