/*
 * Loads the packaged JSON text tables one language at a time and answers text and plural lookups
 * from the overlay, then the app language, then English, and finally the key itself. tableFor
 * reads a language's main table and module tables the first time that language is asked for. It
 * caches the table together with a SHA-1 of the paths and bytes it read, and fingerprint folds
 * those digests with the overlay's. Public members that touch the language, overlay or tables take
 * m_mutex. tableFor and ownEntry expect the lock held and fill the mutable caches from const
 * methods.
 */
#include "Localization.h"

#include "Console.h"
#include "Sandbox.h"
#include "SharedInstance.h"
#include "UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

const QString kBaseLanguage = QStringLiteral("en");

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Language codes name files, so only plain tags are accepted: two or three
// letters, then parts of one to eight letters or digits, each after "-" or
// "_". (By hand: a regular expression would bring its engine into start-up.)
bool isPlainTag(const QString &language)
{
    // Underscores become "-" before the split, so "pt_BR" and "pt-BR" are checked alike.
    // "zh-Hant-TW" passes. "en-" fails on its empty last part. An empty string yields one empty
    // part, which fails the length check on the first part.
    const QStringList parts = QString(language).replace(u'_', u'-').split(u'-');
    const QString &first = parts.first();
    if (first.size() < 2 || first.size() > 3 || !std::all_of(first.begin(), first.end(), isAsciiLetter))
        return false;
    return std::all_of(parts.begin() + 1, parts.end(), [](const QString &part) {
        return !part.isEmpty() && part.size() <= 8 && std::all_of(part.begin(), part.end(), [](QChar c) {
            return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
        });
    });
}

// Later files overwrite earlier entries with the same key, and values that are not strings are
// skipped. A file that is read but fails to parse has still been added to the digest, so editing
// it still changes the fingerprint.
void mergeTableFile(const QString &path, QHash<QString, QString> &table, QCryptographicHash &digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Most languages have no table of their own for a region; one that
        // is there but can't be read would silently show another language.
        if (file.exists())
            Console::warning(lcPlatform,
                QStringLiteral("Localization table not readable: %1 (%2)").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    digest.addData(path.toUtf8());
    // The zero byte separates path from contents, so a different split between the two cannot give
    // the same digest input.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(bytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (!document.isObject()) {
        Console::warning(lcPlatform,
            QStringLiteral("Localization table not readable: %1 (%2)")
                .arg(file.fileName(), error.errorString()));
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
}

// A language's texts: the main table <language>.json, then every module's
// own table in <language>/*.json, so that each subsystem keeps its texts in
// a file of its own. Module tables are read in name order.
QHash<QString, QString> loadTable(const QString &language, QCryptographicHash &digest)
{
    QHash<QString, QString> table;
    const QString folder = Sandbox::resources() + QStringLiteral("/Localization/");
    mergeTableFile(folder + language + QStringLiteral(".json"), table, digest);
    // Module tables are merged after the main table in name order, so a module's entry overrides
    // the main table's and an earlier module's entry with the same key.
    const QDir moduleFolder(folder + language);
    // Filtered here: a name filter would compile a regular expression.
    const QStringList moduleTables = moduleFolder.entryList(QDir::Files, QDir::Name);
    for (const QString &name : moduleTables) {
        if (name.endsWith(QLatin1String(".json")))
            mergeTableFile(moduleFolder.filePath(name), table, digest);
    }
    return table;
}

} // namespace

Localization &Localization::shared()
{
    static SharedInstance<Localization> shared;
    // With no "AppleLanguages" entry the empty string goes to setLanguage, which fails isPlainTag
    // and leaves "en".
    return shared.get([] {
        const QVariantList languages = UserDefaults::standard().arrayForKey(kAppleLanguagesKey);
        return std::make_unique<Localization>(languages.isEmpty() ? QString() : languages.first().toString());
    });
}

QString Localization::text(const QString &key)
{
    return shared().localizedString(key);
}

const QStringList &Localization::languageCodes()
{
    static const QStringList codes { QStringLiteral("en"), QStringLiteral("da"), QStringLiteral("de"),
        QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
        QStringLiteral("nb"), QStringLiteral("sv"), QStringLiteral("fi"), QStringLiteral("vi") };
    return codes;
}

// The index is 1-based: 1 gives "en" and 11 gives "vi", while 0 or 12 gives the empty string.
QString Localization::languageCode(qint64 index)
{
    const QStringList &codes = languageCodes();
    if (index < 1 || index > codes.size())
        return QString();
    return codes.at(static_cast<qsizetype>(index - 1));
}

Localization::Localization(const QString &language)
{
    setLanguage(language);
}

void Localization::setLanguage(const QString &language)
{
    std::lock_guard lock(m_mutex);
    // English is set first, so a rejected tag or a tag without a usable table leaves "en". For
    // "de-CH" the "de-CH" table is tried, then "de". A candidate whose files are missing or hold
    // no strings is cached as an empty table and skipped.
    m_language = kBaseLanguage;
    if (!isPlainTag(language))
        return;
    // "de-CH" uses the "de" table when there is no table of its own.
    for (const QString &candidate : { language, language.section(QLatin1Char('-'), 0, 0) }) {
        const Table *table = tableFor(candidate);
        if (table && !table->isEmpty()) {
            m_language = candidate;
            return;
        }
    }
}

QString Localization::language() const
{
    std::lock_guard lock(m_mutex);
    return m_language;
}

void Localization::setOverlay(const QHash<QString, QString> &table)
{
    // In key order: a hash table's order differs from run to run.
    QStringList keys = table.keys();
    keys.sort();
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const QString &key : keys) {
        // Each key and each text ends with a zero byte, so {"a":"bc"} and {"ab":"c"} hash
        // differently.
        for (const QString &text : { key, table.value(key) }) {
            digest.addData(text.toUtf8());
            digest.addData(QByteArrayView("\0", 1));
        }
    }
    // The digest is computed before the lock is taken, so lookups wait only for the two
    // assignments.
    std::lock_guard lock(m_mutex);
    m_overlay = table;
    m_overlayDigest = digest.result();
}

void Localization::clearOverlay()
{
    std::lock_guard lock(m_mutex);
    m_overlay.clear();
    m_overlayDigest.clear();
}

QByteArray Localization::fingerprint() const
{
    std::lock_guard lock(m_mutex);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const QString &language : { m_language, kBaseLanguage }) {
        // tableFor is called so that a digest exists even when no lookup has loaded that table
        // yet. When the language is "en", English is hashed twice, which is the same in every run.
        // The result is 40 hex characters.
        tableFor(language);
        digest.addData(language.toUtf8());
        digest.addData(m_tableDigests.value(language));
    }
    digest.addData(m_overlayDigest);
    return digest.result().toHex();
}

const Localization::Table *Localization::tableFor(const QString &language) const
{
    auto it = m_tables.find(language);
    if (it == m_tables.end()) {
        QCryptographicHash digest(QCryptographicHash::Sha1);
        // A language with no files is cached as an empty table, so its files are looked for only
        // once per instance.
        it = m_tables.insert(language, loadTable(language, digest));
        m_tableDigests.insert(language, digest.result());
    }
    return &it.value();
}

QString Localization::plural(const QString &key, qint64 count)
{
    return shared().pluralString(key, count);
}

QString Localization::pluralCategory(const QString &language, qint64 count)
{
    // The base is cut at "-" and then at "_". So French gives "one" for 0 and 1, Vietnamese gives
    // "other" for every count, and others give "one" only for 1 (English 0 → "other").
    const QString base = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (base == QLatin1String("vi"))
        return QStringLiteral("other");
    if (base == QLatin1String("fr"))
        return count == 0 || count == 1 ? QStringLiteral("one") : QStringLiteral("other");
    return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

const QString *Localization::ownEntry(const QString &language, const QString &key) const
{
    // The overlay wins whatever language is asked for, because it is not kept per language.
    if (auto overlaid = m_overlay.constFind(key); overlaid != m_overlay.cend())
        return &overlaid.value();
    const Table *table = tableFor(language);
    auto it = table->constFind(key);
    return it != table->cend() ? &it.value() : nullptr;
}

QString Localization::pluralString(const QString &key, qint64 count) const
{
    std::lock_guard lock(m_mutex);
    // The app language's forms, or its one word; only then English, whose
    // categories are its own.
    for (const QString &language : { m_language, kBaseLanguage }) {
        // Example: language "de", key "file" and count 3 try "file#other", then "file" (overlay,
        // then de), then the same two in English. Each language uses its own category, so French
        // count 0 seeks "#one" but English seeks "#other".
        const QString form = key + u'#' + pluralCategory(language, count);
        if (const QString *text = ownEntry(language, form))
            return *text;
        if (const QString *text = ownEntry(language, key))
            return *text;
    }
    return key;
}

QString Localization::localizedString(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    // The overlay is checked once here, before either table. Keys found nowhere come back
    // unchanged, so a missing text shows its key.
    auto overlaid = m_overlay.constFind(key);
    if (overlaid != m_overlay.cend())
        return overlaid.value();
    for (const QString &language : { m_language, kBaseLanguage }) {
        const Table *table = tableFor(language);
        auto it = table->constFind(key);
        if (it != table->cend())
            return it.value();
    }
    return key;
}
