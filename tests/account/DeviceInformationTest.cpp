/*
 * Checks that DeviceInformation::html renders a Facts value as a fixed sequence of bold-labelled
 * lines with escaped values and labels in the app's language, and that currentFacts fills Facts
 * from the caller's identifier and the current device. sampleFacts gives each test a complete base
 * that it changes one field at a time. Several tests change shared singletons (the Localization
 * language and overlay, UserDefaults, DeviceInfo::current), and some set the language back to
 * English at their end so later tests see English labels.
 */
#include "TestSandbox.h"

#include "DeviceInfo.h"
#include "DeviceInformation.h"
#include "Localization.h"
#include "UserDefaults.h"

#include <QTimeZone>

namespace {

using DeviceInformationTest = TestSandbox;

DeviceInformation::Facts sampleFacts()
{
    DeviceInformation::Facts facts;
    facts.deviceName = QStringLiteral("Anna's laptop");
    facts.systemVersion = QStringLiteral("12.5");
    facts.model = QStringLiteral("iPhone X");
    facts.identifier = QStringLiteral("0f343b0931126a20f133d67c2b018a3b");
    facts.appVersion = QStringLiteral("4.2.1");
    // The offset is 3600 seconds (UTC+1), so 15:07:09 here is expected as 14:07:09 +0000 in the
    // output, which shows the date is converted to UTC before formatting.
    facts.date = QDateTime(QDate(2024, 3, 5), QTime(15, 7, 9), QTimeZone(3600));
    facts.regionName = QStringLiteral("Deutschland");
    facts.firstLanguage = QStringLiteral("de-DE");
    facts.locationServicesEnabled = true;
    return facts;
}

TEST_F(DeviceInformationTest, NineLinesInOrderWithLabelsAndValues)
{
    // The output opens with two <br> and every line starts with <br>, so no line ends with a
    // trailing break.
    const QString expected = QStringLiteral("<br><br><b>Device name:</b> Anna's laptop"
                                            "<br><b>System version:</b> 12.5"
                                            "<br><b>Device model:</b> iPhone X"
                                            "<br><b>Device ID:</b> 0f343b0931126a20f133d67c2b018a3b"
                                            "<br><b>App version:</b> 4.2.1"
                                            "<br><b>Date and time:</b> 2024-03-05 14:07:09 +0000"
                                            "<br><b>Region:</b> Deutschland"
                                            "<br><b>Language:</b> de-DE"
                                            "<br><b>Location services:</b> On");
    EXPECT_EQ(DeviceInformation::html(sampleFacts()), expected);
}

TEST_F(DeviceInformationTest, MissingRegionLocationOffAndMarkupInValues)
{
    struct Case
    {
        const char *name;
        std::function<void(DeviceInformation::Facts &)> change;
        QString expectedPart;
    };
    // Each case changes one field of the sample and checks only a fragment. An empty region
    // becomes "Not Available", and markup in a value is escaped, so < becomes &lt; and & becomes
    // &amp;.
    const Case cases[] = {
        { "no region", [](auto &f) { f.regionName.clear(); },
            QStringLiteral("<br><b>Region:</b> Not Available<br>") },
        { "location off", [](auto &f) { f.locationServicesEnabled = false; },
            QStringLiteral("<br><b>Location services:</b> Off") },
        { "markup in the device name", [](auto &f) { f.deviceName = QStringLiteral("<i>Bob</i> & co"); },
            QStringLiteral("<b>Device name:</b> &lt;i&gt;Bob&lt;/i&gt; &amp; co<br>") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceInformation::Facts facts = sampleFacts();
        c.change(facts);
        // The streamed HTML shows the whole rendering when the fragment is not found.
        EXPECT_TRUE(DeviceInformation::html(facts).contains(c.expectedPart))
            << DeviceInformation::html(facts).toStdString();
    }
}

TEST_F(DeviceInformationTest, OnAndOffInTheAppsLanguage)
{
    // With German chosen, the on/off value is translated as Ein/Aus, not only the labels.
    Localization::shared().setLanguage(QStringLiteral("de"));
    DeviceInformation::Facts facts = sampleFacts();
    EXPECT_TRUE(DeviceInformation::html(facts).endsWith(QStringLiteral(":</b> Ein")))
        << DeviceInformation::html(facts).toStdString();
    facts.locationServicesEnabled = false;
    EXPECT_TRUE(DeviceInformation::html(facts).endsWith(QStringLiteral(":</b> Aus")));
    // Restores English so tests that expect English labels are unaffected.
    Localization::shared().setLanguage(QStringLiteral("en"));
}

TEST_F(DeviceInformationTest, LabelWithoutTextGivesAnEmptyBoldLabel)
{
    // An over-the-air table that empties one label.
    Localization::shared().setOverlay({ { QStringLiteral("3550-TextUDID"), QString(QLatin1String("")) } });
    const QString html = DeviceInformation::html(sampleFacts());
    // An empty label leaves only the colon inside the bold tags, and the value still follows.
    EXPECT_TRUE(html.contains(QStringLiteral("<br><b>:</b> 0f343b0931126a20f133d67c2b018a3b<br>")));
}

TEST_F(DeviceInformationTest, CurrentFactsComeFromTheDeviceAndTheCaller)
{
    // The identifier comes from the argument, not from the device. The other fields are expected
    // to match the test device's fixed values.
    const DeviceInformation::Facts facts
        = DeviceInformation::currentFacts(QStringLiteral("someone@example.com"));
    EXPECT_EQ(facts.identifier, QStringLiteral("someone@example.com"));
    EXPECT_EQ(facts.regionName, QStringLiteral("United Kingdom"));
    EXPECT_EQ(facts.firstLanguage, QStringLiteral("en-GB"));
    EXPECT_EQ(facts.systemVersion, QStringLiteral("13.0"));
    EXPECT_EQ(facts.model, QStringLiteral("iPhone X"));
}

// The language line names the language the app runs in, as the phone
// tells an app: its own language list first, also where the machine's
// locale names no language (C.UTF-8).
TEST_F(DeviceInformationTest, TheLanguageIsTheOneTheAppRunsIn)
{
    // Each case sets the app's language list and the device's preferred languages. The expected
    // value shows the order: the app list first, then the device's first preferred language, then
    // the text language when both are empty.
    DeviceFacts device = DeviceInfo::current();
    const struct
    {
        const char *name;
        QStringList appLanguages; // "AppleLanguages"
        QStringList devicePreferred;
        const char *textLanguage;
        const char *expected;
    } cases[] = {
        { "C.UTF-8, German chosen", { "de" }, {}, "de", "de" },
        { "English machine, German chosen", { "de" }, { "en-GB" }, "de", "de" },
        { "no app list yet", {}, { "en-GB" }, "en", "en-GB" },
        { "neither", {}, {}, "da", "da" },
    };
    for (const auto &c : cases) {
        // The key is removed on every pass so one case's list cannot leak into the next, including
        // cases that expect no list.
        UserDefaults::standard().removeObjectForKey(Localization::kAppleLanguagesKey);
        if (!c.appLanguages.isEmpty())
            UserDefaults::standard().setObject(c.appLanguages, Localization::kAppleLanguagesKey);
        device.preferredLanguages = c.devicePreferred;
        // The changed device facts must be installed before currentFacts reads them.
        DeviceInfo::setCurrent(device);
        Localization::shared().setLanguage(QString::fromLatin1(c.textLanguage));
        const DeviceInformation::Facts facts = DeviceInformation::currentFacts(QStringLiteral("x"));
        EXPECT_EQ(facts.firstLanguage, QLatin1String(c.expected)) << c.name;
        // The rendered language line must show the same value as Facts.firstLanguage.
        EXPECT_TRUE(DeviceInformation::html(facts).contains(
            QStringLiteral(":</b> %1<br>").arg(QLatin1String(c.expected))))
            << c.name;
    }
    // Leaves no app language list and English as the language for later tests.
    UserDefaults::standard().removeObjectForKey(Localization::kAppleLanguagesKey);
    Localization::shared().setLanguage(QStringLiteral("en"));
}

} // namespace
