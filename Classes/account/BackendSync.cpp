#include "BackendSync.h"

#include "ArchiveSync.h"
#include "Console.h"
#include "FavouritesSync.h"
#include "ParseService.h"
#include "SharedInstance.h"
#include "SyncBackend.h"
#include "TaskGroup.h"

#include <atomic>

namespace {

// The owner of the launch run.
struct LaunchRun
{
    std::atomic<bool> running { false };
    TaskGroup work;

    static LaunchRun &shared()
    {
        static SharedInstance<LaunchRun> shared;
        return shared.get([] { return std::make_unique<LaunchRun>(); });
    }
};

} // namespace

BackendSync::BackendSync(ParseClient &client)
    : m_archive(client)
    , m_favourites(client)
{ }

bool BackendSync::run()
{
    // A run told to stop (its owner goes, the app quits) starts no further pass.
    const StopToken stop = Executor::currentStop();
    bool done = m_archive.uploadPass();
    if (stop.stopRequested())
        return false;
    done = m_archive.downloadPass() && done;
    if (stop.stopRequested())
        return false;
    done = m_favourites.playersUploadPass() && done;
    if (stop.stopRequested())
        return false;
    // No favourite players on the backend is no failure here.
    m_favourites.playersDownloadPass();
    if (stop.stopRequested())
        return false;
    return m_favourites.clubsUploadPass() && done;
}

void BackendSync::runAtLaunch()
{
    if (AppConfig::shared().value(SyncSettings::kOnLaunch) != QLatin1String("1"))
        return;
    const std::shared_ptr<ParseClient> client = ParseService::sharedInstance().sharedClient();
    LaunchRun &launch = LaunchRun::shared();
    if (!client->isAuthenticated() || launch.running.exchange(true))
        return;
    std::atomic<bool> &running = launch.running;
    const bool started = launch.work.run([client, &running](const StopToken &stop) {
        if (!BackendSync(*client).run() && !stop.stopRequested())
            Console::warning(lcAccount,
                QStringLiteral(
                    "Synchronisation with the backend did not finish; it is tried again at the next launch"));
        running = false;
    });
    if (!started)
        running = false;
}
