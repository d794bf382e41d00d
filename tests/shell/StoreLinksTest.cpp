/*
 * Checks the store-link helpers with the system opener replaced by a recorder, so each test can
 * count which addresses were handed on. SetUp installs the recorder; TearDown removes it and
 * clears config overrides and the localization overlay, so no test inherits another's store
 * address, app id or texts.
 */
#include "AppConfig.h"
#include "Bundle.h"
#include "Localization.h"
#include "ShellConfig.h"
#include "StoreLinks.h"
#include "TestSandbox.h"

namespace {

class StoreLinksTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // The recorder keeps every address it receives but reports failure for the "nothing"
        // scheme, so a test can tell an address the helper refused from one the opener refused.
        StoreLinks::setOpener([this](const QUrl &url) {
            opened << url;
            return url.scheme() != QLatin1String("nothing");
        });
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it must be removed before the fixture is destroyed.
        StoreLinks::setOpener({});
        AppConfig::shared().clearOverrides();
        Localization::shared().clearOverlay();
        TestSandbox::TearDown();
    }
    QList<QUrl> opened;
};

TEST_F(StoreLinksTest, TheRecommendationLinksTheStorePageOnlyWithARealId)
{
    Localization::shared().setOverlay({ { QStringLiteral("57-AppName"), QStringLiteral("Pinlore") },
        { QStringLiteral("62-RulesModule"), QStringLiteral("Rules") } });
    // As shipped the app has no store id: no link, never a made-up one.
    EXPECT_EQ(StoreLinks::appId(), QString());
    EXPECT_EQ(StoreLinks::recommendationText(), QStringLiteral("Pinlore-Rules"));
    EXPECT_FALSE(StoreLinks::openAppstoreTarnwickLink());
    EXPECT_TRUE(opened.isEmpty());

    AppConfig::shared().setOverride(ShellConfig::kStoreAddress, QStringLiteral("https://store.example/"));
    AppConfig::shared().setOverride(ShellConfig::kStoreAppId, QStringLiteral("123456"));
    EXPECT_EQ(StoreLinks::productPage(QStringLiteral("123456")), QUrl(QStringLiteral("https://store.example/app/id123456?mt=8")));
    EXPECT_EQ(StoreLinks::recommendationText(), QStringLiteral("Pinlore-Rules https://store.example/app/id123456?mt=8"));
    // An empty app name leaves the dash first.
    Localization::shared().setOverlay({ { QStringLiteral("57-AppName"), QString() },
        { QStringLiteral("62-RulesModule"), QStringLiteral("Rules") } });
    EXPECT_TRUE(StoreLinks::recommendationText().startsWith(QStringLiteral("-Rules https://")));
}

TEST_F(StoreLinksTest, OpeningGoesToTheDesktopAndRefusesWhatIsNoAddress)
{
    AppConfig::shared().setOverride(ShellConfig::kStoreAppId, QStringLiteral("987"));
    // With no store address override, the default host is used.
    EXPECT_TRUE(StoreLinks::openAppstoreTarnwickLink());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("apps.apple.com"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/app/id987"));

    // A store address that is not a web page is never opened.
    AppConfig::shared().setOverride(ShellConfig::kStoreAddress, QStringLiteral("file:///etc"));
    EXPECT_FALSE(StoreLinks::openAppstoreLinkWithAppId(QStringLiteral("1")));
    // The file address was refused before reaching the opener, so the count stays at 1.
    EXPECT_EQ(opened.size(), 1);

    EXPECT_TRUE(StoreLinks::openCustomURLScheme(QStringLiteral("tarnwickgps://hole/3")));
    EXPECT_FALSE(StoreLinks::openCustomURLScheme(QStringLiteral("nothing://x")));
    EXPECT_FALSE(StoreLinks::openCustomURLScheme(QStringLiteral("no address")));
    EXPECT_FALSE(StoreLinks::openCustomURLScheme(QStringLiteral("file:///etc/passwd")));
    // 1 + 2: "tarnwickgps" and "nothing" reached the opener (the second returned false there); "no
    // address" and the file path never did.
    EXPECT_EQ(opened.size(), 3);
}

} // namespace
