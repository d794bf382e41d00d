#include "KeyringLockedNotice.h"

#include "AlertWindow.h"
#include "Keychain.h"
#include "Localization.h"
#include "MainQueueSettle.h"
#include "NavigationController.h"
#include "OnceNoticeCheck.h"
#include "PrivateKeyring.h"
#include "TestSandbox.h"

#include <thread>

namespace {

class KeyringLockedNoticeTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        Localization::shared().setLanguage(QStringLiteral("en"));
        TestSandbox::TearDown();
    }
};

} // namespace

// A desktop whose keyring is locked: the app reads its session there on a
// worker and finds it locked. The user hears of it once, in the app's
// language, and only once a screen that stays is up; never while none is.
TEST_F(KeyringLockedNoticeTest, ALockedKeyringIsToldOnceInTheAppsLanguage)
{
    PrivateKeyring keyring(root() + QStringLiteral("/keyring"));
    if (!keyring.isRunning())
        GTEST_SKIP() << keyring.error().toStdString();
    ASSERT_TRUE(keyring.lock()) << keyring.error().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());

    AlertWindow screen;

    auto notice = std::make_unique<KeyringLockedNotice>();
    std::thread reader([] { Keychain::password(QStringLiteral("ParseSession"), QStringLiteral("app-id")); });
    reader.join();
    EXPECT_TRUE(Keychain::foundLocked());
    // Heard, but not attached to a screen yet: nothing shows.
    MainQueueSettle::flush();
    EXPECT_EQ(screen.shownAlert(), nullptr);

    expectToldOnceInEnglishAndGerman(screen, notice,
        { QStringLiteral("Keyring locked"), QStringLiteral("Schlüsselbund gesperrt") },
        QStringLiteral("KeyringLocked-Message"), QStringLiteral("KeyringLockedNotice"),
        [] { Keychain::password(QStringLiteral("ParseSession"), QStringLiteral("app-id")); });
}
