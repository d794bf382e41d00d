#include "TestSandbox.h"

#include "Localization.h"
#include "QtMessages.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

class LocalizationTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // A package with small tables of known content.
        const QString folder = root() + QStringLiteral("/Package");
        ASSERT_TRUE(QDir().mkpath(folder + "/Localization"));
        write(folder + "/Localization/en.json",
            R"({"hello": "Hello", "onlyEnglish": "English only", "blank": "x"})");
        write(folder + "/Localization/de.json", R"({"hello": "Hallo", "blank": "", "number": 5})");
        write(folder + "/Localization/fr.json", "{ not json");
        write(folder + "/secret.json", R"({"hello": "outside"})");
        Sandbox::setResources(folder);
    }

    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    const QString m_shipped = Sandbox::resources();
};

TEST_F(LocalizationTest, LookupOrder)
{
    Localization german("de");
    EXPECT_EQ(german.language(), "de");
    EXPECT_EQ(german.localizedString("hello"), "Hallo");
    EXPECT_EQ(german.localizedString("onlyEnglish"), "English only");
    EXPECT_EQ(german.localizedString("missing-key"), "missing-key");
    // Present but empty stays empty; a non-text entry counts as missing.
    EXPECT_EQ(german.localizedString("blank"), "");
    EXPECT_EQ(german.localizedString("number"), "number");

    german.setOverlay({ { "hello", "Servus" } });
    EXPECT_EQ(german.localizedString("hello"), "Servus");
    EXPECT_EQ(german.localizedString("onlyEnglish"), "English only");
    german.clearOverlay();
    EXPECT_EQ(german.localizedString("hello"), "Hallo");
}

TEST_F(LocalizationTest, LanguagesWithoutAUsableTableFallBackToEnglish)
{
    struct Case
    {
        const char *language;
        const char *used;
    };
    const Case cases[] = {
        { "", "en" },
        { "de", "de" },
        { "de-CH", "de" },
        { "pt", "en" },
        { "fr", "en" }, // unreadable table
        { "../secret", "en" },
        { "/abs", "en" },
    };
    for (const Case &c : cases) {
        Localization table(c.language);
        EXPECT_EQ(table.language(), c.used) << c.language;
        EXPECT_EQ(table.localizedString("hello"), c.used == QStringLiteral("de") ? "Hallo" : "Hello")
            << c.language;
    }
}

// A table that is there but can't be read leaves its texts to English; the
// console names the file, so a screen in two languages can be traced. A
// language without a table of its own says nothing.
TEST_F(LocalizationTest, ATableThatCannotBeReadIsNamed)
{
    // A folder where the table should be: there, and not readable as a file
    // (unlike a file without read permission, also for root).
    const QString table = root() + QStringLiteral("/Package/Localization/it.json");
    ASSERT_TRUE(QDir().mkpath(table));
    QtMessages messages;
    EXPECT_EQ(Localization("it").language(), "en");
    ASSERT_EQ(messages.all().size(), 1) << messages.all().join('\n').toStdString();
    EXPECT_TRUE(messages.all().first().contains(table)) << messages.all().first().toStdString();
    EXPECT_EQ(Localization("pt-BR").language(), "en");
    EXPECT_EQ(messages.all().size(), 1) << messages.all().join('\n').toStdString();
}

TEST_F(LocalizationTest, SharedFollowsAppleLanguages)
{
    UserDefaults::standard().setObject(QStringList { "de" }, "AppleLanguages");
    EXPECT_EQ(Localization::text("hello"), "Hallo");
    UserDefaults::standard().setObject(QStringList { "" }, "AppleLanguages");
    SingletonRegistry::resetAll();
    EXPECT_EQ(Localization::text("hello"), "Hello");
}

TEST(LocalizationIndexTest, LanguageIndexTable)
{
    const QStringList expected { "en", "da", "de", "es", "fr", "it", "nl", "nb", "sv", "fi", "vi" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Localization::languageCode(i + 1), expected.at(i));
    for (qint64 outside : { 0LL, -1LL, 12LL, 1LL << 40 })
        EXPECT_TRUE(Localization::languageCode(outside).isEmpty()) << outside;
}

TEST(LocalizationPackageTest, ShippedTablesAreValidAndCoverEnglishKeys)
{
    const QString folder = Sandbox::resources() + "/Localization";
    Localization english("en");
    for (const QString &language : Localization::languageCodes()) {
        QFile file(folder + "/" + language + ".json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        ASSERT_TRUE(document.isObject()) << language.toStdString();
        EXPECT_EQ(Localization(language).language(), language);
        // Every key of any table has an English text.
        for (const QString &key : document.object().keys())
            EXPECT_NE(english.localizedString(key), key)
                << language.toStdString() << " " << key.toStdString();
    }
}
