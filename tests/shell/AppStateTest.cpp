/*
 * These tests cover AppState's static helpers and its language and settings handling, using a
 * sandboxed UserDefaults and device facts the test sets. setDevice replaces only the preferred
 * language list and the country code, and keeps the other device facts. Several checks read back
 * through a new UserDefaults on the same path, so they see what was written to disk rather than
 * what is held in memory. The second fixture uses the directory service support to check that the
 * clubs of favourite courses are requested once each and merged into the favourite clubs.
 */
#include "TestSandbox.h"

#include "../directory/DirectoryTestSupport.h"

#include "AppState.h"
#include "DeviceInfo.h"
#include "SCClubFavoritesDC.h"
#include "SCRoundDC.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"

#include <thread>

class AppStateTest : public TestSandbox
{
protected:
    static void setDevice(const QString &language, const QString &country)
    {
        // The current facts are copied first so that only these two fields change.
        DeviceFacts facts = DeviceInfo::current();
        facts.preferredLanguages = { language };
        facts.countryCode = country;
        DeviceInfo::setCurrent(facts);
    }
};

TEST_F(AppStateTest, UserIdIsNeverANullText)
{
    EXPECT_FALSE(AppState::getUUID().isNull());
    // With no email stored, the id is an empty text but never a null QString.
    EXPECT_EQ(AppState::getUUID(), "");
    UserDefaults::standard().setObject(QStringLiteral("ann@example.org"), "UserEmailId");
    EXPECT_EQ(AppState::getUUID(), "ann@example.org");
    UserDefaults::standard().setInteger(42, "UserOldEmailId");
    // An integer stored under the old key comes back as its decimal text.
    EXPECT_EQ(AppState::getOldUUID(), "42");
}

TEST_F(AppStateTest, MensTeeKeysMatchExactly)
{
    for (const char *key : { "HINTERE_ABSCHLAEGE_HERREN", "HINTERE_STANDARDABSCHLAEGE_HERREN",
             "MITTLERE_ABSCHLAEGE_HERREN", "PROFESSIONAL_ABSCHLAEGE_HERREN", "VORDERE_ABSCHLAEGE_HERREN",
             "VORDERE_STANDARDABSCHLAEGE_HERREN" })
        EXPECT_TRUE(AppState::checkPropertyForHERREN(key)) << key;
    // Ladies' keys, lowercase spellings, the empty key and the bare suffix are all refused; only
    // the listed uppercase keys match.
    for (const char *key : { "HINTERE_ABSCHLAEGE_DAMEN", "hintere_abschlaege_herren", "", "HERREN" })
        EXPECT_FALSE(AppState::checkPropertyForHERREN(key)) << key;
}

TEST_F(AppStateTest, TeeColourNamesWithoutACourseAreEmpty)
{
    // This is a precondition: with no course loaded there are no deduction colours, so every
    // index, even a negative one, gives an empty title.
    ASSERT_TRUE(SCRoundDC::sharedInstanceOf().availableDeductionColors().isEmpty());
    EXPECT_EQ(AppState::getColorTitleForIndex(0), "");
    EXPECT_EQ(AppState::getColorTitleForIndex(-1), "");
}

TEST_F(AppStateTest, RegisterLanguageStoresOnlyTheTenOtherLanguages)
{
    struct Case
    {
        const char *device;
        int expected;
        bool stored;
    };
    // English: the settings bundle's default (1) is registered, not stored.
    for (const Case &c : { Case { "en-US", 1, false }, Case { "de-CH", 3, true }, Case { "vi-VN", 11, true },
             Case { "pt-BR", 1, false } }) {
        // Singletons and the stored preference are reset so that each case starts with nothing
        // registered.
        SingletonRegistry::resetAll();
        UserDefaults::standard().removeObjectForKey("language_preference");
        setDevice(c.device, "DE");
        AppState state;
        state.registerLanguage();
        EXPECT_EQ(state.applicationLanguage, c.expected) << c.device;
        // A new instance on the same path reads the file. English and pt-BR both end up at 1,
        // which is only registered as the default and never stored; de-CH gives 3 and vi-VN gives
        // 11, and both are written.
        UserDefaults fresh(UserDefaults::standard().path());
        EXPECT_EQ(fresh.objectForKey("language_preference").isValid(), c.stored) << c.device;
    }
}

TEST_F(AppStateTest, LoadSettingsComparesTheWholeLanguageTag)
{
    // The whole tag is compared, so "de-DE" falls through to 1 while "de" gives 3. Unlike
    // registerLanguage, loadSettings writes the result every time, even 1.
    for (const auto &[device, expected] :
        { std::pair { "de-DE", 1 }, { "de", 3 }, { "dk", 2 }, { "nb", 8 }, { "en", 1 } }) {
        UserDefaults::standard().removeObjectForKey("language_preference");
        setDevice(device, "DE");
        AppState state;
        state.loadSettings();
        EXPECT_EQ(state.applicationLanguage, expected) << device;
        EXPECT_EQ(
            UserDefaults(UserDefaults::standard().path()).integerForKey("language_preference"), expected)
            << device;
    }
    // A stored preference wins over the device language, which is still "en" from the last loop
    // pass.
    UserDefaults::standard().setInteger(6, "language_preference");
    AppState state;
    state.loadSettings();
    EXPECT_EQ(state.applicationLanguage, 6);
}

TEST_F(AppStateTest, CountryGate)
{
    // Country codes must be uppercase; lowercase, empty and unknown codes are refused.
    for (const char *yes : { "VN", "NZ", "DE", "AE", "ZW" })
        EXPECT_TRUE(AppState::isSuiteAvailableInCountry(yes)) << yes;
    for (const char *no : { "US", "GB", "", "de", "XX" })
        EXPECT_FALSE(AppState::isSuiteAvailableInCountry(no)) << no;
    // The form without an argument uses the device's country code.
    setDevice("en-GB", "GB");
    EXPECT_FALSE(AppState::isSuiteAvailableInCountry());
    setDevice("en-GB", "NZ");
    EXPECT_TRUE(AppState::isSuiteAvailableInCountry());
}

TEST_F(AppStateTest, ApplicationVersionAndDeviceIdentifierAreStored)
{
    AppState::setApplicationVersion();
    UserDefaults fresh(UserDefaults::standard().path());
    EXPECT_FALSE(fresh.stringForKey("version_number").isEmpty());
    // MD5 of "02:00:5E:10:A0:B1", the sandbox's fixed address.
    EXPECT_EQ(fresh.stringForKey("global_idenifier").toLower(), "0eef5453f2c2cf0a858d5465d76a0e09");
}

// The clubs of the favourite courses, copied into the favourite clubs from
// the loopback directory service.
class FavouriteClubsFromCoursesTest : public DirectoryServiceTest
{
protected:
    // The same helper builds course records and club records; the club id is added only when it is
    // given, so club records carry none.
    static ZRDataItem::Ptr record(const QString &id, const QString &clubId, const QString &name)
    {
        const ZRDataItem::Ptr item = ZRDataItem::create();
        item->addStringProperty("id", id);
        if (!clubId.isEmpty())
            item->addStringProperty("$clubid$", clubId);
        item->addStringProperty("full_official_name", name);
        return item;
    }
};

TEST_F(FavouriteClubsFromCoursesTest, MissingClubsAreAddedOnceAndListedClubsKept)
{
    // Two courses of 1043, one each of 1042 (already a favourite, under a
    // name of its own to show it is kept), 1044 and a club the directory
    // does not know.
    const ZRDataItem::Ptr places = ZRDataItem::create();
    for (const auto &[course, club] : { std::pair { "2001", "1042" }, std::pair { "2101", "1043" },
             std::pair { "2102", "1043" }, std::pair { "2201", "1044" }, std::pair { "9001", "99999" } })
        places->addChild(record(course, club, "course"));
    ASSERT_TRUE(places->save(DirectoryKeys::kFavoredPlaces, DirectoryKeys::kDataFolder));
    // Club 1042 is made a favourite beforehand, so no request should be made for it.
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(record("1042", {}, "Kept as it was")));
    EXPECT_TRUE(AppState::checkClubExists(1042));
    EXPECT_FALSE(AppState::checkClubExists(1043));

    // On a worker, as it blocks on its requests; the list changes on the
    // main thread meanwhile.
    std::atomic<bool> done { false };
    // The worker blocks on directory requests, so it runs off the main thread while runEventsUntil
    // keeps the main event loop going.
    std::thread worker([&] {
        AppState::storeGolfClubsFromPlaces();
        done = true;
    });
    const bool finished = runEventsUntil([&] { return done.load(); });
    // The join comes before the assert, so the thread never outlives the done flag it writes, even
    // when the wait fails.
    worker.join();
    ASSERT_TRUE(finished);

    const ZRDataItem::Ptr stored = ZRDataItem::load(DirectoryKeys::kFavoredClubs, DirectoryKeys::kDataFolder);
    ASSERT_TRUE(stored);
    QMap<QString, QString> names;
    for (const ZRDataItem::Ptr &club : stored->children())
        names.insert(club->stringProperty("id"), club->stringProperty("full_official_name"));
    // 99999 is requested, but the directory does not know it, so it is never added; the QMap keeps
    // the ids sorted.
    ASSERT_EQ(names.keys(), (QStringList { "1042", "1043", "1044" }));
    EXPECT_EQ(names.value("1042"), "Kept as it was");
    EXPECT_FALSE(names.value("1043").isEmpty());
    // The name for 1043 comes from the directory, not from the course record's placeholder.
    EXPECT_NE(names.value("1043"), "course");
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().numberOfRecords(), 3);
    // One request per missing club: none for the listed one, none again
    // for the second course of a club.
    EXPECT_EQ(rawRequests(),
        (QStringList { suite() + "ws/getGolfClubById.php?id=1043&module=1",
            suite() + "ws/getGolfClubById.php?id=1044&module=1",
            suite() + "ws/getGolfClubById.php?id=99999&module=1" }));
}
