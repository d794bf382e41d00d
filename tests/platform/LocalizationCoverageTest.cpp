#include "Localization.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

// The app's code against its text tables, read from the source tree: every
// key the code names must have a text in each of the eleven languages, so
// that no language shows a key, or English, where its own text belongs.
namespace {

const QString kSourceDir = TestPaths::sourceDir();

using Table = QHash<QString, QString>;

// A language's texts as the app reads them: <language>.json joined by the
// modules' tables in <language>/.
Table tableOf(const QString &language)
{
    const QString folder = kSourceDir + QStringLiteral("/Resources/Localization/");
    QStringList files { folder + language + QStringLiteral(".json") };
    for (const QFileInfo &module :
        QDir(folder + language).entryInfoList({ QStringLiteral("*.json") }, QDir::Files))
        files.append(module.filePath());
    Table table;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

struct Literal
{
    QString text;
    qsizetype begin = 0; // of the opening quote in the code
    qsizetype end = 0; // after the closing quote
};

// A C++ source with its comments blanked out, and its string literals.
struct Source
{
    QString path;
    QString code;
    QList<Literal> literals;
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

Source lex(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    Source source { path, QString::fromUtf8(file.readAll()), {} };
    QString &code = source.code;
    const qsizetype size = code.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < size; ++i) {
            if (code[i] != u'\n')
                code[i] = u' ';
        }
    };
    for (qsizetype i = 0; i < size;) {
        const QChar c = code[i];
        const QChar next = i + 1 < size ? code[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            const qsizetype end = code.indexOf(u'\n', i);
            blank(i, end < 0 ? size : end);
            i = end < 0 ? size : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? size : end + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == u'"' && i > 0 && code[i - 1] == u'R' && (i < 2 || !isIdentifierChar(code[i - 2]))) {
            // R"delimiter( ... )delimiter"
            const qsizetype open = code.indexOf(u'(', i);
            const QString close = u')' + code.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = code.indexOf(close, open);
            const qsizetype after = end < 0 ? size : end + close.size();
            source.literals.append({ code.mid(open + 1, end - open - 1), i, after });
            i = after;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            while (j < size && code[j] != u'"' && code[j] != u'\n')
                j += code[j] == u'\\' ? 2 : 1;
            source.literals.append({ code.mid(i + 1, j - i - 1), i, j + 1 });
            i = j + 1;
        } else if (c == u'\'' && !(i > 0 && code[i - 1].isDigit() && isIdentifierChar(next))) {
            // A character literal (not a digit separator, as in 1'000).
            qsizetype j = i + 1;
            while (j < size && code[j] != u'\'' && code[j] != u'\n')
                j += code[j] == u'\\' ? 2 : 1;
            i = j + 1;
        } else {
            ++i;
        }
    }
    return source;
}

QList<Source> appSources()
{
    QList<Source> sources;
    QDirIterator it(kSourceDir + QStringLiteral("/Classes"),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(lex(it.next()));
    return sources;
}

// The end of a call's first argument: the comma or closing parenthesis at
// its own depth, past nested calls and literals.
qsizetype firstArgumentEnd(const Source &source, qsizetype open)
{
    int depth = 0;
    qsizetype literal = 0;
    for (qsizetype i = open; i < source.code.size(); ++i) {
        while (literal < source.literals.size() && source.literals[literal].end <= i)
            ++literal;
        if (literal < source.literals.size() && source.literals[literal].begin <= i) {
            i = source.literals[literal].end - 1;
            continue;
        }
        const QChar c = source.code[i];
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
        if (depth == 0 || (depth == 1 && c == u','))
            return i;
    }
    return source.code.size();
}

// The innermost parenthesis still open at pos, counted from the one at from.
qsizetype innermostOpen(const Source &source, qsizetype from, qsizetype pos)
{
    QList<qsizetype> open;
    qsizetype literal = 0;
    for (qsizetype i = from; i < pos; ++i) {
        while (literal < source.literals.size() && source.literals[literal].end <= i)
            ++literal;
        if (literal < source.literals.size() && source.literals[literal].begin <= i) {
            i = source.literals[literal].end - 1;
            continue;
        }
        if (source.code[i] == u'(')
            open.append(i);
        else if (source.code[i] == u')' && !open.isEmpty())
            open.removeLast();
    }
    return open.isEmpty() ? -1 : open.last();
}

// Whether the literal is the call's argument itself, perhaps made a string
// (QStringLiteral("OK"), cond ? u"On" : u"Off"), rather than the argument
// of a call inside it (entry.value("Title")).
bool isArgumentItself(const Source &source, qsizetype open, const Literal &literal)
{
    static const QRegularExpression maker(QStringLiteral(
        R"((?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|QString)\s*$)"));
    for (qsizetype at = innermostOpen(source, open, literal.begin); at != open;
         at = innermostOpen(source, open, at)) {
        if (at < 0 || !maker.match(source.code.left(at)).hasMatch())
            return false;
    }
    return true;
}

// The lookups: the tables' own and the modules' wrappers of it.
const QString kLookups = QStringLiteral(
    R"((?:Localization::text|\.localizedString|DocumentTexts::text|DocumentTexts::format|AccountText::text))");

// The names of a source's helpers that only look their argument up
// ("QString text(const QString &key) { return Localization::text(key); }").
QStringList wrappersIn(const Source &source)
{
    static const QRegularExpression wrapper(
        QStringLiteral(
            R"(\bQString\s+(\w+)\s*\(\s*const\s+(?:QString\s*&|char\s*\*)\s*(\w+)\s*\)\s*\{\s*return\s+)")
        + kLookups + QStringLiteral(R"(\s*\(\s*(?:QString::fromLatin1\s*\(|QLatin1String\s*\()?\s*\2\b)"));
    QStringList names;
    for (auto it = wrapper.globalMatch(source.code); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

struct KeyUse
{
    QString key;
    QString path;
};

// Every text key the sources name, as literals:
// - any literal of the numbered shape ("275-OK", "3982-PlaceSelect"), but a
//   picture's name of that shape (Image::named("62-RulesModuleIcon"));
// - any literal that some language's table has as a key ("OK", "Holes");
// - any literal in the first argument of a lookup or a wrapper of it, and
//   the literals of a k-constant passed there (kAccuracyTextKey), so that a
//   new key that no table has yet is found too.
QList<KeyUse> keysUsed(const QList<Source> &sources, const QSet<QString> &tableKeys)
{
    static const QRegularExpression numbered(QStringLiteral(R"(^[0-9]+-[A-Za-z][A-Za-z0-9_-]*$)"));
    static const QRegularExpression picture(QStringLiteral(
        R"(Image::named\s*\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)?\s*\(?\s*$)"));
    static const QRegularExpression constant(QStringLiteral(R"(^\s*(k[A-Z]\w*)\b)"));
    QList<KeyUse> uses;
    QSet<QString> constants;
    for (const Source &source : sources) {
        for (const Literal &literal : source.literals) {
            const bool pictureName = picture.match(source.code.left(literal.begin)).hasMatch();
            if ((numbered.match(literal.text).hasMatch() && !pictureName) || tableKeys.contains(literal.text))
                uses.append({ literal.text, source.path });
        }
        QString names = kLookups;
        for (const QString &wrapper : wrappersIn(source))
            names += QStringLiteral(R"(|(?<![\w.>:]))") + wrapper;
        const QRegularExpression call(QStringLiteral("(?:") + names + QStringLiteral(R"()\s*\()"));
        for (auto it = call.globalMatch(source.code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype open = match.capturedEnd() - 1;
            const qsizetype end = firstArgumentEnd(source, open);
            for (const Literal &literal : source.literals) {
                if (literal.begin > open && literal.end <= end && isArgumentItself(source, open, literal))
                    uses.append({ literal.text, source.path });
            }
            const QRegularExpressionMatch name = constant.match(source.code.mid(open + 1, end - open - 1));
            if (name.hasMatch())
                constants.insert(name.captured(1));
        }
    }
    // The literals of each constant's definition, wherever it stands.
    for (const QString &name : std::as_const(constants)) {
        const QRegularExpression definition(
            QStringLiteral(R"(\b)") + name + QStringLiteral(R"(\b\s*(?:\[\s*\])?\s*[={(][^;]*;)"));
        for (const Source &source : sources) {
            for (auto it = definition.globalMatch(source.code); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                for (const Literal &literal : source.literals) {
                    if (literal.begin >= match.capturedStart() && literal.end <= match.capturedEnd())
                        uses.append({ literal.text, source.path });
                }
            }
        }
    }
    return uses;
}

// The titles of the settings the preferences dialog shows, from the
// package's settings bundle; those a table names are keys (the language
// names there are shown as they are).
QStringList settingsTitles()
{
    QFile file(kSourceDir + QStringLiteral("/Resources/Settings.bundle/Root.plist"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression string(QStringLiteral("<string>([^<]*)</string>"));
    QStringList titles;
    for (auto it = string.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        titles.append(it.next().captured(1));
    return titles;
}

} // namespace

// Keys built at run time are not literals in the code; each family the code
// builds is listed here with where its members come from:
// - "Region-" and a country code: the preferences dialog names the
//   countries of the full app, the club directory the countries of its
//   clubs (the parts of the United Kingdom too, "Region-GB-SCT"); every
//   country the English table names.
// Keys that content names (the rule book's "R23_" texts and the relief
// finder's labels, from the rules content) are the content's: they come
// with it and with the translation service, not with the code.
TEST(LocalizationCoverageTest, EveryKeyTheCodeUsesHasATextInEveryLanguage)
{
    QMap<QString, Table> tables;
    QSet<QString> tableKeys;
    for (const QString &language : Localization::languageCodes()) {
        tables.insert(language, tableOf(language));
        const QList<QString> keys = tables[language].keys();
        tableKeys.unite(QSet<QString>(keys.cbegin(), keys.cend()));
    }
    ASSERT_EQ(tables.size(), 11);

    QMap<QString, QString> used; // key -> a file that names it
    const QList<Source> sources = appSources();
    ASSERT_GT(sources.size(), 100);
    for (const KeyUse &use : keysUsed(sources, tableKeys))
        used.insert(use.key, QDir(kSourceDir).relativeFilePath(use.path));
    for (const QString &title : settingsTitles()) {
        if (tableKeys.contains(title))
            used.insert(title, QStringLiteral("Resources/Settings.bundle/Root.plist"));
    }
    for (const QString &key : tables.value(QStringLiteral("en")).keys()) {
        if (key.startsWith(QLatin1String("Region-")))
            used.insert(key, QStringLiteral("the countries of the preferences and the club directory"));
    }
    // The scan sees the keys it must (a wrapper's, a constant's, a plain
    // word's), and no picture's name.
    for (const char *key : { "3982-PlaceSelect", "3642-TextThankYou", "ProgressViewLoading", "GPS",
             "GpsAccuracy", "Settings-UnitYard" })
        EXPECT_TRUE(used.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(used.contains(QStringLiteral("62-RulesModuleIcon")));

    for (auto language = tables.cbegin(); language != tables.cend(); ++language) {
        QStringList missing;
        for (auto use = used.cbegin(); use != used.cend(); ++use) {
            const auto text = language->constFind(use.key());
            if (text == language->cend() || (text->isEmpty() && !tables["en"].value(use.key()).isEmpty()))
                missing.append(use.key() + QStringLiteral(" (") + use.value() + u')');
        }
        EXPECT_TRUE(missing.isEmpty()) << qPrintable(language.key()) << " has no text for " << missing.size()
                                       << " keys: " << qPrintable(missing.join(u'\n'));
    }
}

// A translation keeps the placeholders of the English text, or a name or a
// number would go missing from it (or the text would show "%@").
TEST(LocalizationCoverageTest, TranslationsKeepTheEnglishPlaceholders)
{
    // %1 to %9, %@, %d, %ld and %s; not an address's escape ("%20").
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:@|l?d|s|[1-9](?![0-9A-Fa-f])))"));
    const auto placeholders = [](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.sort();
        return found.join(u' ');
    };
    const Table english = tableOf(QStringLiteral("en"));
    for (const QString &language : Localization::languageCodes()) {
        const Table table = tableOf(language);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (english.contains(it.key())) {
                EXPECT_EQ(placeholders(it.value()), placeholders(english.value(it.key())))
                    << qPrintable(language) << " " << qPrintable(it.key()) << ": " << qPrintable(it.value());
            }
        }
    }
}

// French sets a space before "?", "!", ":", ";" and "»" and after "«": a
// no-break one, or a line can break there and start with the mark alone
// (the marker dialog's "?" did).
TEST(LocalizationCoverageTest, FrenchPunctuationKeepsItsSpaceOnItsLine)
{
    static const QRegularExpression breakable(QStringLiteral(R"( [?!:;»]|« )"));
    const Table french = tableOf(QStringLiteral("fr"));
    ASSERT_FALSE(french.isEmpty());
    for (auto it = french.cbegin(); it != french.cend(); ++it)
        EXPECT_FALSE(breakable.match(it.value()).hasMatch())
            << qPrintable(it.key()) << ": " << qPrintable(it.value());
    // The signature strip's caption: "Joueur : Eva Berg".
    EXPECT_EQ(french.value(QStringLiteral("TextSignCaption")), QStringLiteral("%@\u00a0: %@"));
}
