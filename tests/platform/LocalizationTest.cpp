#include "TestSandbox.h"

#include "Localization.h"
#include "QtMessages.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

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

// The word that goes with a count takes the form the language asks for; a
// table without forms keeps its one word, and a language without the key
// at all takes English's forms by English's rule.
TEST_F(LocalizationTest, CountWordsTakeTheLanguagesPluralForms)
{
    const QString folder = root() + QStringLiteral("/Package/Localization");
    write(folder + "/en.json", R"({"hello": "Hello", "points#one": "Point", "points#other": "Points", "holes": "Holes"})");
    write(folder + "/de.json", R"({"hello": "Hallo", "points#one": "Punkt", "points#other": "Punkte"})");
    write(folder + "/nl.json", R"({"hello": "Hallo", "points": "punten"})");
    write(folder + "/fr.json", R"({"hello": "Bonjour", "points#one": "point", "points#other": "points"})");
    write(folder + "/vi.json", R"({"hello": "Xin chào", "points#other": "điểm"})");
    const struct
    {
        const char *language;
        qint64 count;
        const char *word;
    } cases[] = {
        { "de", 1, "Punkt" }, { "de", 0, "Punkte" }, { "de", 2, "Punkte" }, { "de", 21, "Punkte" },
        { "de", -1, "Punkte" },
        // French counts 0 and 1 as one.
        { "fr", 0, "point" }, { "fr", 1, "point" }, { "fr", 2, "points" },
        // Vietnamese has one form for every count.
        { "vi", 1, "điểm" }, { "vi", 5, "điểm" },
        // One word without forms; English's forms where the language has none.
        { "nl", 1, "punten" }, { "da", 1, "Point" }, { "da", 3, "Points" }, { "en", 1, "Point" },
        { "de", 1, "Holes" },
    };
    for (const auto &c : cases) {
        const Localization localization(c.language);
        const char *key = QString(c.word) == "Holes" ? "holes" : "points";
        EXPECT_EQ(localization.pluralString(key, c.count), QString::fromUtf8(c.word))
            << c.language << " " << c.count;
    }
    EXPECT_EQ(Localization("de").pluralString("missing", 1), "missing");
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

// Every word shown with a count has its forms in every language's own
// tables, so that no language borrows English's.
TEST(LocalizationPackageTest, CountWordsHaveTheirFormsInEveryLanguage)
{
    const auto ownKeys = [](const QString &language) {
        QSet<QString> keys;
        const QDir folder(Sandbox::resources() + "/Localization/" + language);
        for (const QString &name : folder.entryList({ "*.json" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                for (const QString &key : QJsonDocument::fromJson(file.readAll()).object().keys())
                    keys.insert(key);
        }
        return keys;
    };
    const QSet<QString> english = ownKeys("en");
    QStringList forms;
    for (const QString &key : english)
        if (key.contains(u'#'))
            forms << key;
    EXPECT_GE(forms.size(), 4);
    for (const QString &language : Localization::languageCodes()) {
        const QSet<QString> own = ownKeys(language);
        for (const QString &form : std::as_const(forms))
            EXPECT_TRUE(own.contains(form)) << language.toStdString() << " " << form.toStdString();
    }
}

// Each language speaks to the user one way throughout: French with
// "vous", Spanish with "tú", Dutch with "je" (a polite "usted" or "uw"
// here and there read as written by someone else). And the French words a
// walk through the app found wrong stay mended.
TEST(LocalizationPackageTest, EachLanguageAddressesTheUserOneWay)
{
    const auto texts = [](const QString &language) {
        QStringList all;
        const QDir folder(Sandbox::resources() + "/Localization/" + language);
        for (const QString &name : folder.entryList({ "*.json" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object())
                    all << value.toString();
        }
        return all;
    };
    const struct
    {
        const char *language;
        const char *otherWay;
    } rules[] = {
        { "fr", R"(\b(tu|toi|ton|ta|tes)\b)" },
        // The polite forms: "Introduzca", "inténtelo", "su cuenta", "¿Olvidó...?"
        { "es",
            R"(\b(usted|Introduzca|Compruebe|Conéctese|Cree|Vuelva|Copie|Cópielo|Desbloquee|Olvidó|inténtelo|Inténtelo)\b|\bsu (cuenta|contraseña|escritorio|dirección)\b)" },
        { "nl", R"(\b(uw|Uw|u)\b)" },
        { "it", R"(\b(Lei|Suo|Sua)\b)" },
    };
    for (const auto &rule : rules) {
        SCOPED_TRACE(rule.language);
        const QRegularExpression otherWay(
            QString::fromUtf8(rule.otherWay), QRegularExpression::UseUnicodePropertiesOption);
        for (const QString &text : texts(QLatin1String(rule.language)))
            EXPECT_FALSE(otherWay.match(text).hasMatch()) << text.toStdString();
    }
    const Localization french("fr");
    EXPECT_NE(french.localizedString("3495-ButtonContinue"), "Reprendre") << "resuming, not going on";
    EXPECT_FALSE(french.localizedString("TextSCSavedInOutbox").contains("Envoyez-le"));
}
