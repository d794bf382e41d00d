#include "KeyringLockedNotice.h"

#include "AlertWindow.h"
#include "Keychain.h"
#include "Localization.h"
#include "MainQueueSettle.h"
#include "NavigationController.h"
#include "PrivateKeyring.h"
#include "ScreenShot.h"
#include "TestSandbox.h"
#include "Window.h"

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

    static bool settle(const std::function<bool()> &done) { return MainQueueSettle::until(done); }
    static void flush() { MainQueueSettle::flush(); }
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
    Window &window = screen.window;
    const auto shownAlert = [&screen] { return screen.shownAlert(); };

    auto notice = std::make_unique<KeyringLockedNotice>();
    std::thread reader([] { Keychain::password(QStringLiteral("ParseSession"), QStringLiteral("app-id")); });
    reader.join();
    EXPECT_TRUE(Keychain::foundLocked());
    // Heard, but not attached to a screen yet: nothing shows.
    flush();
    EXPECT_EQ(shownAlert(), nullptr);

    const QStringList titles { QStringLiteral("Keyring locked"), QStringLiteral("Schlüsselbund gesperrt") };
    for (int i = 0; i < 2; ++i) {
        const QString language = i == 0 ? QStringLiteral("en") : QStringLiteral("de");
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        // A new run's notice knows it from the keychain.
        if (i > 0)
            notice = std::make_unique<KeyringLockedNotice>();
        notice->attach();
        ASSERT_TRUE(settle([&] { return shownAlert() != nullptr; }));
        AlertController *alert = shownAlert();
        EXPECT_EQ(alert, notice->alert());
        EXPECT_EQ(alert->alertTitle(), titles[i]);
        EXPECT_EQ(alert->message(), Localization::text(QStringLiteral("KeyringLocked-Message")));
        EXPECT_NE(alert->message(), QStringLiteral("KeyringLocked-Message"));
        EXPECT_FALSE(ScreenShot::save(&window, QStringLiteral("KeyringLockedNotice_%1").arg(language)).isEmpty());
        alert->tapButton(0, false);
        ASSERT_TRUE(settle([&] { return shownAlert() == nullptr; }));

        // Once: neither another read nor another screen brings it again.
        Keychain::password(QStringLiteral("ParseSession"), QStringLiteral("app-id"));
        notice->attach();
        flush();
        EXPECT_EQ(shownAlert(), nullptr);
    }
}
