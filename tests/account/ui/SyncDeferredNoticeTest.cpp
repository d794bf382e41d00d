#include "SyncDevices.h"

#include "AlertWindow.h"
#include "BackendSync.h"
#include "DelayingProxy.h"
#include "MainQueueSettle.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OnceNoticeCheck.h"
#include "SyncBackend.h"
#include "SyncDeferredNotice.h"

namespace {

class SyncDeferredNoticeTest : public SyncDevices
{
protected:
    void TearDown() override
    {
        Localization::shared().setLanguage(QStringLiteral("en"));
        SyncDevices::TearDown();
    }
};

} // namespace

// The backend's rate limit stops a launch's synchronisation: the golfer
// hears once, in the app's language and once a screen that stays is up,
// that the account will be brought up to date later; never twice in a run.
TEST_F(SyncDeferredNoticeTest, ARateLimitedSynchronisationIsToldOnceInTheAppsLanguage)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(useAppThroughProxy(proxy, alice));
    proxy.setFailWhen([](const QByteArray &, int) { return true; }, true);

    AlertWindow screen;

    auto notice = std::make_unique<SyncDeferredNotice>();
    BackendSync::runAtLaunch();
    ASSERT_TRUE(waitUntil([] { return BackendSync::wasDeferred(); }));
    // Heard, but not attached to a screen yet: nothing shows.
    MainQueueSettle::flush();
    EXPECT_EQ(screen.shownAlert(), nullptr);

    expectToldOnceInEnglishAndGerman(screen, notice,
        { QStringLiteral("Account not up to date yet"), QStringLiteral("Konto noch nicht aktuell") },
        QStringLiteral("SyncDeferred-Message"), QStringLiteral("SyncDeferredNotice"),
        [] { NotificationCenter::defaultCenter().post(BackendSync::kDeferredNotification); });
}
