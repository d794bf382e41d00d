/*
 * Exercises the shared LokaliseManager against the ShellServerTest server, with German as the
 * app's language. It checks that an update check announces new translations once and that the
 * Rules 2023 tab takes its locale from the AvailableLanguages default. It also checks that, of two
 * quick locale changes, the later one is the one left in place. The current locale is read from
 * the translations of ShellServices.
 */
#include "ShellTestSupport.h"

#include "Localization.h"
#include "LokaliseManager.h"
#include "NotificationCenter.h"
#include "ShellServices.h"
#include "TranslationClient.h"
#include "UserDefaults.h"

#include <atomic>

class LokaliseManagerTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        // Set before configureLokalise, so the manager is configured with German, which is the
        // locale the rules test expects back at its end.
        UserDefaults::standard().setObject(QStringList { "de" }, "AppleLanguages");
        LokaliseManager::shared().configureLokalise();
    }
    static QString locale() { return ShellServices::shared().translations()->locale(); }
};

TEST_F(LokaliseManagerTest, UpdatesArriveAndAreAnnouncedOnce)
{
    // Posted on the update's worker thread.
    std::atomic<int> announced { 0 };
    // Keyed by this pointer, the same key the observer is removed with at the end of the test.
    NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
        LokaliseManager::kUpdateLokalisationNotification, [&](const Notification &) { ++announced; });
    LokaliseManager::shared().setLocalisationWith("de-DE");
    LokaliseManager::shared().checkUpdates();
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    EXPECT_EQ(
        Localization::text("R23_Loc_TeeingArea"), "Abschlag (Beispielübersetzung vom Übersetzungsdienst)");

    // Nothing newer the second time.
    LokaliseManager::shared().checkUpdates();
    // Until the second check has ended, however long it takes.
    LokaliseManager::shared().waitForPendingChanges();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(s_server->requestedPaths("/translations/").size(), 2);
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
}

TEST_F(LokaliseManagerTest, RulesTabUsesAnOfferedLanguageElseEnglish)
{
    struct Case
    {
        const char *available;
        const char *expected;
    };
    // An offered app language wins, else English. The row "fde, ende" shows that entries must
    // match whole. The row "EN; DE-CH" gives de, so upper case, a semicolon and a region suffix
    // still match.
    for (const Case &c : { Case { "en,de,fr,es", "de" }, Case { "fr,sv", "en" }, Case { "fde, ende", "en" },
             Case { "", "en" }, Case { "EN; DE-CH", "de" } }) {
        UserDefaults::standard().setObject(QString::fromLatin1(c.available), "AvailableLanguages");
        LokaliseManager::shared().handleLocalizationForRules2023();
        EXPECT_EQ(locale(), c.expected) << c.available;
    }
    // Any other tab: back to the app's language.
    LokaliseManager::shared().setCurrentAppLocalization();
    LokaliseManager::shared().waitForPendingChanges();
    EXPECT_EQ(locale(), "de");
}

TEST_F(LokaliseManagerTest, AStaleBackgroundChangeNeverLandsLast)
{
    UserDefaults::standard().setObject(QStringLiteral("fr"), "AvailableLanguages");
    // Only fr is offered, so each round asks for the app's German and then the Rules tab's
    // English. The 50 rounds give the first change many chances to finish after the second.
    for (int round = 0; round < 50; ++round) {
        LokaliseManager::shared().setCurrentAppLocalization();
        LokaliseManager::shared().handleLocalizationForRules2023();
        LokaliseManager::shared().waitForPendingChanges();
        ASSERT_EQ(locale(), "en") << round;
    }
}
