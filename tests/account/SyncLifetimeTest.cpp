#include "SyncDevices.h"

#include "ArchiveSync.h"
#include "BackendSync.h"
#include "ContentReaders.h"
#include "DelayingProxy.h"
#include "FavouritesSync.h"
#include "MainQueue.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SingletonRegistry.h"
#include "SyncBackend.h"

#include <functional>
#include <memory>

namespace {

// Background work never outlives its owner: an owner that goes stops its
// tasks and waits until they have ended, so no task is left using it.
class SyncLifetimeTest : public SyncDevices
{
protected:
    // Long enough that only a stop ends a held request in time.
    static constexpr std::chrono::seconds kHeld { 5 };
};

TEST_F(SyncLifetimeTest, AnOwnerThatGoesStopsAndWaitsForItsTasks)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    DelayingProxy proxy(backendPort(), kHeld);
    const auto proxied = sameSessionVia(*client, proxy.port());

    using Report = std::function<void()>;
    struct Case
    {
        const char *owner;
        // Makes the owner and starts one task of it that reports when done.
        std::function<std::shared_ptr<void>(Report)> start;
    };
    const Case cases[] = {
        { "round archive",
            [&](Report report) {
                auto sync = std::make_shared<ArchiveSync>(*proxied);
                sync->syncUserArchiveData(
                    SCRoundArchiveDC::sharedInstanceOf().allRecords(), [report](bool) { report(); });
                return std::shared_ptr<void>(sync);
            } },
        { "favourites",
            [&](Report report) {
                auto sync = std::make_shared<FavouritesSync>(*proxied);
                sync->syncFavoritesPlayer(
                    SCPlayerFavoritesDC::sharedInstanceOf().allRecords(), [report](bool) { report(); });
                return std::shared_ptr<void>(sync);
            } },
        { "directory readers",
            [&](Report report) {
                auto readers = std::make_shared<ContentReaders>(*proxied, *proxied, *proxied);
                readers->getClubDataListFor(
                    "Alder", [report](ZRDataItem::Ptr, const ParseError &) { report(); });
                return std::shared_ptr<void>(readers);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner);
        const auto reported = std::make_shared<bool>(false);
        const int before = proxy.arrived();
        std::shared_ptr<void> owner = c.start([reported] { *reported = true; });
        ASSERT_TRUE(waitUntil([&] { return proxy.arrived() > before; }));
        owner.reset();
        // The task ended before its owner went: its report is queued.
        MainQueue::drain();
        EXPECT_TRUE(*reported);
    }
}

TEST_F(SyncLifetimeTest, TheLaunchSynchronisationEndsWithTheSharedInstances)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(useAppThroughProxy(proxy, alice));

    proxy.setDelay(kHeld);
    const int before = proxy.arrived();
    BackendSync::runAtLaunch();
    ASSERT_TRUE(waitUntil([&] { return proxy.arrived() > before; }));
    // As at quitting: the shared instances go, the account service among
    // them, while the synchronisation waits for the server.
    SingletonRegistry::resetAll();
    EXPECT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(2)));
}

} // namespace
