#pragma once

#include "AppState.h"

#include <QString>

#include <functional>
#include <memory>

class LaunchScreens;

// The start-up of the app: the services set up in their order, the wait for
// the remote configuration (with a time-out), then the welcome screen when
// no user is stored or the launch proper, and the end of start-up announced
// with ModulesReadyNotification. Screens are the delegate's (LaunchScreens).
// Main thread only.
class AppLaunch
{
public:
    static inline const QString kModulesReadyNotification = QStringLiteral("ModulesReadyNotification");

    explicit AppLaunch(LaunchScreens &screens);
    ~AppLaunch();

    void applicationDidFinishLaunching();
    void performApplicationLaunch();
    void doneWithUserId(const QString &userId);
    void doneWithUserIdLogin(const QString &userId);
    void updateUserCountryAndLanguage();
    static bool addSkipBackupAttributeToItemAtURL(const QString &path);

    // The daily refresh of the favourites, which the directory module runs;
    // asked for 2 s after each start-up.
    void setFavouritesRefresh(std::function<void()> refresh) { m_favouritesRefresh = std::move(refresh); }

    // How many launches proper have run (tests, diagnostics).
    int launchCount() const { return m_launchCount; }

private:
    // Stores the id; false (and nothing else happens) when it is empty.
    bool storeUserId(const QString &userId);
    void remoteConfigurationEnded();
    void finishApplicationLaunch();

    LaunchScreens &m_screens;
    std::function<void()> m_favouritesRefresh;
    // Shared with the fetch's completion and the time-out, which may come
    // after this object is gone.
    std::shared_ptr<bool> m_configEnded;
    // Work queued for later is dropped once this object is gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    bool m_tabBarMade = false;
    int m_launchCount = 0;
};
