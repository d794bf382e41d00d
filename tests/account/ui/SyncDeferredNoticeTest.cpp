#include "SyncDevices.h"

#include "AlertWindow.h"
#include "BackendSync.h"
#include "DelayingProxy.h"
#include "Localization.h"
#include "MainQueueSettle.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ScreenShot.h"
#include "SyncBackend.h"
#include "SyncDeferredNotice.h"
#include "Window.h"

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
    Window &window = screen.window;
    const auto shownAlert = [&screen] { return screen.shownAlert(); };

    auto notice = std::make_unique<SyncDeferredNotice>();
    BackendSync::runAtLaunch();
    ASSERT_TRUE(waitUntil([] { return BackendSync::wasDeferred(); }));
    // Heard, but not attached to a screen yet: nothing shows.
    MainQueueSettle::flush();
    EXPECT_EQ(shownAlert(), nullptr);

    const QStringList titles { QStringLiteral("Account not up to date yet"),
        QStringLiteral("Konto noch nicht aktuell") };
    for (int i = 0; i < 2; ++i) {
        const QString language = i == 0 ? QStringLiteral("en") : QStringLiteral("de");
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        // A screen made later in the run (after a log-in, say) knows it too.
        if (i > 0)
            notice = std::make_unique<SyncDeferredNotice>();
        notice->attach();
        ASSERT_TRUE(MainQueueSettle::until([&] { return shownAlert() != nullptr; }));
        AlertController *alert = shownAlert();
        EXPECT_EQ(alert, notice->alert());
        EXPECT_EQ(alert->alertTitle(), titles[i]);
        EXPECT_EQ(alert->message(), Localization::text(QStringLiteral("SyncDeferred-Message")));
        EXPECT_NE(alert->message(), QStringLiteral("SyncDeferred-Message"));
        EXPECT_FALSE(
            ScreenShot::save(&window, QStringLiteral("SyncDeferredNotice_%1").arg(language)).isEmpty());
        alert->tapButton(0, false);
        ASSERT_TRUE(MainQueueSettle::until([&] { return shownAlert() == nullptr; }));

        // Once: neither another refusal nor another screen brings it again.
        NotificationCenter::defaultCenter().post(BackendSync::kDeferredNotification);
        notice->attach();
        MainQueueSettle::flush();
        EXPECT_EQ(shownAlert(), nullptr);
    }
}
