#include "BackendSync.h"

#include "ArchiveSync.h"
#include "Console.h"
#include "Executor.h"
#include "FavouritesSync.h"
#include "ParseService.h"
#include "SyncBackend.h"

#include <atomic>

BackendSync::BackendSync(ParseClient &client)
    : m_archive(client)
    , m_favourites(client)
{ }

bool BackendSync::run()
{
    bool done = m_archive.uploadPass();
    done = m_archive.downloadPass() && done;
    done = m_favourites.playersUploadPass() && done;
    // No favourite players on the backend is no failure here.
    m_favourites.playersDownloadPass();
    return m_favourites.clubsUploadPass() && done;
}

void BackendSync::runAtLaunch()
{
    static std::atomic<bool> running { false };
    if (AppConfig::shared().value(SyncSettings::kOnLaunch) != QLatin1String("1"))
        return;
    ParseClient &client = ParseService::sharedInstance().client();
    if (!client.isAuthenticated() || running.exchange(true))
        return;
    const bool started = Executor::shared().run([&client](const StopToken &) {
        if (!BackendSync(client).run())
            Console::warning(lcAccount,
                QStringLiteral(
                    "Synchronisation with the backend did not finish; it is tried again at the next launch"));
        running = false;
    });
    if (!started)
        running = false;
}
