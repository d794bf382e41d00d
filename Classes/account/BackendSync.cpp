#include "BackendSync.h"

#include "ArchiveSync.h"
#include "Console.h"
#include "FavouritesSync.h"
#include "NotificationCenter.h"
#include "ParseService.h"
#include "ResettableState.h"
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

struct Deferral
{
    std::atomic<bool> deferred { false };
    void reset() { deferred = false; }
};

std::atomic<bool> &deferred()
{
    static ResettableState<Deferral> shared;
    return shared.get().deferred;
}

// Once a launch: the rest of the synchronisation waits for the next one.
void tellDeferred()
{
    if (deferred().exchange(true))
        return;
    Console::warning(lcAccount,
        QStringLiteral("The backend refused further requests for now (too many at once): the "
                       "synchronisation stopped and is tried again at the next launch"));
    NotificationCenter::defaultCenter().post(BackendSync::kDeferredNotification);
}

} // namespace

BackendSync::BackendSync(ParseClient &client)
    : m_client(client)
    , m_archive(client)
    , m_favourites(client)
{ }

bool BackendSync::run()
{
    // A run told to stop (its owner goes, the app quits), or refused by the
    // backend's rate limit, starts no further pass.
    const StopToken stop = Executor::currentStop();
    const auto ends = [&] { return stop.stopRequested() || m_client.wasRateLimited(); };
    bool done = m_archive.uploadPass();
    if (ends())
        return false;
    done = m_archive.downloadPass() && done;
    if (ends())
        return false;
    done = m_favourites.playersUploadPass() && done;
    if (ends())
        return false;
    // No favourite players on the backend is no failure here.
    m_favourites.playersDownloadPass();
    if (ends())
        return false;
    return m_favourites.clubsUploadPass() && done;
}

bool BackendSync::wasDeferred()
{
    return deferred();
}

void BackendSync::runAtLaunch()
{
    if (AppConfig::shared().value(SyncSettings::kOnLaunch) != QLatin1String("1"))
        return;
    const std::shared_ptr<ParseClient> client = ParseService::sharedInstance().sharedClient();
    LaunchRun &launch = LaunchRun::shared();
    if (!client->isAuthenticated())
        return;
    // Refused before the run began (the launch's other requests): it waits too.
    if (client->wasRateLimited()) {
        tellDeferred();
        return;
    }
    if (launch.running.exchange(true))
        return;
    std::atomic<bool> &running = launch.running;
    const bool started = launch.work.run([client, &running](const StopToken &stop) {
        const bool done = BackendSync(*client).run();
        if (client->wasRateLimited()) {
            tellDeferred();
        } else if (!done && !stop.stopRequested()) {
            Console::warning(lcAccount,
                QStringLiteral(
                    "Synchronisation with the backend did not finish; it is tried again at the next launch"));
        }
        running = false;
    });
    if (!started)
        running = false;
}
