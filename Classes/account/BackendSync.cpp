#include "BackendSync.h"

#include "ArchiveSync.h"
#include "Console.h"
#include "Executor.h"
#include "FavouritesSync.h"
#include "ParseService.h"
#include "SyncBackend.h"

#include <atomic>

bool BackendSync::runAll(ParseClient &client)
{
    ArchiveSync archive(client);
    FavouritesSync favourites(client);
    bool done = archive.uploadPass();
    done = archive.downloadPass() && done;
    done = favourites.playersUploadPass() && done;
    // No favourite players on the backend is no failure here.
    favourites.playersDownloadPass();
    return favourites.clubsUploadPass() && done;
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
        if (!runAll(client))
            Console::warning(lcAccount,
                QStringLiteral(
                    "Synchronisation with the backend did not finish; it is tried again at the next launch"));
        running = false;
    });
    if (!started)
        running = false;
}
