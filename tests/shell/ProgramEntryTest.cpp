/*
 * Checks how ProgramEntry::prepare decides, at program start, the language written to
 * AppleLanguages and the unit defaults, and whether it saves the settings record's unitSetting.
 * Inputs come from stored defaults, injected device facts and the package resources
 * (Settings.bundle/Root.plist and countrylist.plist). Each kCases row resets the sandbox, builds
 * its package, writes a defaults file and seeds the record, then calls prepare. The defaults file
 * is then reopened the way the next start would read it. The record is handed to prepare through a
 * callback, so the test can count how often it is requested.
 */
#include "TestSandbox.h"

#include "ProgramEntry.h"
#include "PropertyList.h"
#include "Sandbox.h"
#include "UserDefaults.h"
#include "VariantValue.h"
#include "ZRSettings.h"

#include <QDir>
#include <QFile>

namespace {

// Shipped keeps the real resources. Missing points resources at a folder that is never created.
// The other values write a Root.plist with the language entries that the row needs.
enum class Package { Shipped, NoLanguageEntry, TwoLanguageEntries, BadDefault, Missing };

// One row of the table: the inputs come first, followed by the values expected afterwards.
struct Case
{
    const char *name;
    QVariant languagePreference; // invalid: not stored
    QStringList deviceLanguages;
    QString country;
    QVariant unitPreference; // invalid: not stored
    QString unitSetting; // the settings record's unit before the start (null: none)
    QVariant unitChange; // invalid: not stored
    Package package;
    // Expected afterwards.
    QString language;
    qint64 unit;
    QVariant previousUnit; // invalid: not stored
    QString recordUnit; // null: the record file was not written
    // An invalid value means the unitchange key must be absent after the start.
    QVariant unitChangeAfter;
};

// The expected languages trace the stored index, for example 3 gives de, 11 gives vi, and "5abc"
// gives fr from its leading number. A unit of 1 or 2 set here counts as chosen and may rewrite the
// record. A missing unit, or one stored as 0, takes the unit from the country list.
const Case kCases[] = {
    // Language.
    { "stored 3 wins over the device", "3", { "fr-CA" }, "DE", 1, "Meter", {}, Package::Shipped, "de", 1, {},
        {}, {} },
    { "stored as a number", 11, { "de-DE" }, "DE", 1, "Meter", {}, Package::Shipped, "vi", 1, {}, {}, {} },
    { "stored with text after the number", "5abc", {}, "DE", 1, "Meter", {}, Package::Shipped, "fr", 1, {},
        {}, {} },
    // Outside 1-11 counts as missing: the device, then the bundle decide.
    { "stored 12 falls back to the device", "12", { "sv-SE" }, "SE", 1, "Meter", {}, Package::Shipped, "sv",
        1, {}, {}, {} },
    { "stored 0 falls back to the bundle", "0", { "en-US" }, "US", 2, "Yard", {}, Package::Shipped, "en", 2,
        {}, {}, {} },
    { "stored text falls back", "german", { "nb-NO" }, "NO", 1, "Meter", {}, Package::Shipped, "nb", 1, {},
        {}, {} },
    { "stored -1 falls back", -1, { "pt-BR" }, "BR", 1, "Meter", {}, Package::Shipped, "en", 1, {}, {}, {} },
    { "device French with region", {}, { "fr-CA", "de" }, "CA", 1, "Meter", {}, Package::Shipped, "fr", 1, {},
        {}, {} },
    { "device language without region", {}, { "fi" }, "FI", 1, "Meter", {}, Package::Shipped, "fi", 1, {}, {},
        {} },
    { "device British English: bundle", {}, { "en-GB" }, "GB", 2, "Yard", {}, Package::Shipped, "en", 2, {},
        {}, {} },
    { "device language is case-sensitive", {}, { "DE-de" }, "DE", 1, "Meter", {}, Package::Shipped, "en", 1,
        {}, {}, {} },
    { "only the first device language counts", {}, { "pt-PT", "de-DE" }, "PT", 1, "Meter", {},
        Package::Shipped, "en", 1, {}, {}, {} },
    { "no device languages", {}, {}, "DE", 1, "Meter", {}, Package::Shipped, "en", 1, {}, {}, {} },
    { "bundle without a language entry", {}, { "pt-BR" }, "BR", 1, "Meter", {}, Package::NoLanguageEntry, "",
        1, {}, {}, {} },
    { "bundle: the last matching entry wins", {}, { "pt-BR" }, "BR", 1, "Meter", {},
        Package::TwoLanguageEntries, "it", 1, {}, {}, {} },
    { "bundle default out of range", {}, { "pt-BR" }, "BR", 1, "Meter", {}, Package::BadDefault, "", 1, {},
        {}, {} },
    { "no package", {}, { "pt-BR" }, "BR", 1, "Meter", {}, Package::Missing, "", 1, {}, {}, {} },
    // Unit chosen in the settings screen.
    { "yard chosen, record says metre", "1", {}, "DE", 2, "Meter", false, Package::Shipped, "en", 2, {},
        "Yard", true },
    { "metre chosen, record says yard", "1", {}, "US", "1", "Yard", {}, Package::Shipped, "en", 1, {},
        "Meter", true },
    { "metre chosen, record has no unit", "1", {}, "US", 1, QString(), {}, Package::Shipped, "en", 1, {},
        "Meter", true },
    { "yard chosen, record agrees", "1", {}, "DE", 2, "Yard", false, Package::Shipped, "en", 2, {}, {},
        false },
    { "unit 3 changes nothing", "1", {}, "DE", 3, "Meter", {}, Package::Shipped, "en", 3, {}, {}, {} },
    { "negative unit changes nothing", "1", {}, "DE", -1, "Meter", {}, Package::Shipped, "en", -1, {}, {},
        {} },
    // First start: the unit comes from the locale's country.
    { "first start in a metric country", "1", {}, "DE", {}, "Yard", {}, Package::Shipped, "en", 1, 1, {},
        {} },
    { "first start in the United States", "1", {}, "US", {}, "Meter", {}, Package::Shipped, "en", 2, 2, {},
        {} },
    { "first start in Great Britain", "1", {}, "GB", {}, "Meter", {}, Package::Shipped, "en", 2, 2, {}, {} },
    { "unit stored as 0 counts as missing", "1", {}, "SE", 0, "Yard", {}, Package::Shipped, "en", 1, 1, {},
        {} },
    { "country not in the list", "1", {}, "XX", {}, "Meter", {}, Package::Shipped, "en", 2, 2, {}, {} },
    { "lower-case country does not match", "1", {}, "de", {}, "Meter", {}, Package::Shipped, "en", 2, 2, {},
        {} },
    { "the C locale has no country", "1", {}, "", {}, "Meter", {}, Package::Shipped, "en", 2, 2, {}, {} },
    { "no country list", "1", {}, "DE", {}, "Meter", {}, Package::Missing, "en", 2, 2, {}, {} },
};

} // namespace

class ProgramEntryTest : public TestSandbox
{
protected:
    // Restores the resources captured at construction, so that one row's package never carries
    // over into the next row or test.
    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    // A package whose settings bundle has the given entries (and no country
    // list), or no package at all.
    void usePackage(Package package)
    {
        // The shipped package needs no folder; the resources were already restored by TearDown.
        if (package == Package::Shipped)
            return;
        // A fresh folder each time: rows share one sandbox root.
        const QString folder = root() + QStringLiteral("/Package%1").arg(++m_packages);
        // Resources are switched before the folder exists, so the Missing package leaves them
        // pointing at nothing.
        Sandbox::setResources(folder);
        if (package == Package::Missing)
            return;
        ASSERT_TRUE(QDir().mkpath(folder + "/Settings.bundle"));
        QVariantList entries { QVariantMap {
            { "Title", "Settings-Unit" }, { "Key", "unit_preference" }, { "DefaultValue", 1 } } };
        // The expected "it" shows that the last entry titled 3939-Language wins and that its
        // default may be text. It also shows that the entry carrying the language_preference key
        // is ignored because its title differs.
        if (package == Package::TwoLanguageEntries) {
            entries << QVariantMap { { "Title", "3939-Language" }, { "DefaultValue", 3 } };
            // Matched by its title, not by its key.
            entries << QVariantMap { { "Title", "Other" }, { "Key", "language_preference" },
                { "DefaultValue", 5 } };
            entries << QVariantMap { { "Title", "3939-Language" }, { "DefaultValue", "6" } };
        }
        // Twelve lies outside 1 to 11, so this row expects an empty language.
        if (package == Package::BadDefault)
            entries << QVariantMap { { "Title", "3939-Language" }, { "DefaultValue", 12 } };
        ASSERT_TRUE(PropertyList::writeBinary(
            folder + "/Settings.bundle/Root.plist", QVariantMap { { "PreferenceSpecifiers", entries } }));
        // The copied country list keeps the country lookup in written packages; only the Missing
        // package lacks it, and there even DE gets unit 2.
        QFile::copy(m_shipped + "/countrylist.plist", folder + "/countrylist.plist");
    }

    const QString m_shipped = Sandbox::resources();
    // Counts the packages made, giving each one its own folder name.
    int m_packages = 0;
};

TEST_F(ProgramEntryTest, LanguageAndUnitDecisions)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // The fixture's own SetUp has already run once, so TearDown comes first to restore the
        // resources before each fresh start.
        TearDown();
        SetUp();
        usePackage(c.package);
        const QString file = root() + QStringLiteral("/defaults.plist");
        const QString recordFile = Sandbox::documents() + "/data/settings.data";
        QFile::remove(file);
        QFile::remove(recordFile);
        {
            // The block ends this instance before prepare's instance opens the same file.
            UserDefaults defaults(file);
            // Preset to "xx", so that the expected list proves prepare wrote the language; an
            // empty language is read back as a list holding one empty string.
            defaults.setObject(QStringList { "xx" }, "AppleLanguages");
            defaults.setObject(c.languagePreference, "language_preference");
            defaults.setObject(c.unitPreference, "unit_preference");
            defaults.setObject(c.unitChange, "unitchange");
        }
        // The record as a previous run left it; its file is then removed,
        // so that a file afterwards means the entry saved the record.
        auto settings = ZRSettings::sharedInstanceOf();
        // A null unitSetting leaves the record without any unit, as in the "record has no unit"
        // row.
        if (!c.unitSetting.isNull())
            settings->addObjectProperty("unitSetting", c.unitSetting);
        QFile::remove(recordFile);

        DeviceFacts device;
        device.preferredLanguages = c.deviceLanguages;
        device.countryCode = c.country;
        // Counts how many times prepare asks the callback for the record.
        int settingsAsked = 0;
        UserDefaults defaults(file);
        ProgramEntry::prepare(defaults, device, [&] {
            ++settingsAsked;
            return ZRSettings::sharedInstanceOf();
        });

        // What the next process start reads.
        const UserDefaults restarted(file);
        EXPECT_EQ(restarted.objectForKey("AppleLanguages"), QVariant(QVariantList { c.language }));
        EXPECT_EQ(restarted.integerForKey("unit_preference"), c.unit);
        EXPECT_EQ(
            restarted.objectForKey("previous_unit_preference"), PropertyList::normalized(c.previousUnit));
        EXPECT_EQ(restarted.objectForKey("unitchange"), c.unitChangeAfter);
        // The record is asked for only when a unit was chosen.
        const qint64 chosen = VariantValue::integerValue(c.unitPreference);
        EXPECT_EQ(settingsAsked, chosen == 1 || chosen == 2 ? 1 : 0);
        // The record file was removed after seeding, so a file existing now can only mean prepare
        // saved the record.
        if (c.recordUnit.isNull()) {
            EXPECT_FALSE(QFile::exists(recordFile));
        } else {
            const auto saved = ZRDataItem::load("settings");
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->stringProperty("unitSetting"), c.recordUnit);
        }
    }
}

// The shipped bundle's language index is 1, which matches the "stored 0 falls back to the bundle"
// row ending in en. GB and US map to unit 2, and each other listed country maps to unit 1.
TEST_F(ProgramEntryTest, ShippedResourcesGiveEnglishAndTheCountryUnits)
{
    EXPECT_EQ(ProgramEntry::settingsBundleLanguageIndex(), 1);
    struct Country
    {
        const char *code;
        qint64 unit;
    };
    for (const Country &country : { Country { "DE", 1 }, Country { "DK", 1 }, Country { "VN", 1 },
             Country { "NZ", 1 }, Country { "FR", 1 }, Country { "GB", 2 }, Country { "US", 2 } })
        EXPECT_EQ(ProgramEntry::unitForCountry(country.code), country.unit) << country.code;
}
