#pragma once

#include "ArchiveSync.h"
#include "FavouritesSync.h"
#include "ParseClient.h"

#include <QString>

// The whole synchronisation of the user's data with the backend: the round
// archive, then the favourite players, then the favourite clubs, each with
// its upload and download pass. The app runs it once after a launch of a
// logged-in user when the setting "sync/on_launch" is on. When the backend
// refuses a request as one too many (its rate limit, HTTP 429), the run
// stops there: nothing more is sent in this launch, one console line says
// so, kDeferredNotification tells the screens, and the next launch goes on.
// Threads: run() blocks on the network (worker threads); runAtLaunch() on
// the main thread, returning at once. The launch run belongs to a shared
// instance of its own, which stops it and waits for it when it goes; the
// run holds the account's client, never a reference to the service.
class BackendSync
{
public:
    explicit BackendSync(ParseClient &client);

    // True when every pass succeeded.
    bool run();

    ArchiveSync &archive() { return m_archive; }
    FavouritesSync &favourites() { return m_favourites; }

    // Starts run() with the live account on the application's executor,
    // unless it is switched off, nobody is logged in, one is running or the
    // backend's rate limit refused a request of the account in this launch
    // (the run then waits for the next launch, as one stopped by it).
    static void runAtLaunch();

    // Posted (from a worker) when the backend's rate limit stopped the
    // launch's run: the account is brought up to date at a later launch.
    static inline const QString kDeferredNotification = QStringLiteral("BackendSyncDeferredNotification");
    // Whether that happened in this run of the app.
    static bool wasDeferred();

private:
    ParseClient &m_client;
    ArchiveSync m_archive;
    FavouritesSync m_favourites;
};
