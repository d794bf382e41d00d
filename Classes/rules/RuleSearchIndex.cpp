#include "RuleSearchIndex.h"

#include "CaseFolding.h"
#include "FileFailure.h"
#include "RulesStore.h"
#include "Sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Bumped whenever the layout or the meaning of the index changes.
constexpr int kFormat = 2;
constexpr int kFields = 4;

const char *const kSchema[] = {
    "CREATE TABLE meta (name TEXT PRIMARY KEY, value)",
    // The list rows, so that showing the hits reads no rule of the store.
    "CREATE TABLE summary (ordinal INTEGER PRIMARY KEY, pk INTEGER, id INTEGER, ordering_id INTEGER,"
    " iconfile TEXT, title_stroke TEXT, title_match TEXT, location_pk INTEGER, subtitle_pk INTEGER)",
    "CREATE TABLE location (pk INTEGER PRIMARY KEY, name TEXT, label TEXT, backgroundcolor TEXT, iconfile "
    "TEXT)",
    "CREATE TABLE subtitle (pk INTEGER PRIMARY KEY, id TEXT, label TEXT)",
    "CREATE VIRTUAL TABLE folded USING fts5(f0, f1, f2, f3,"
    " tokenize = 'trigram case_sensitive 1', content = '', detail = full)",
    "CREATE TABLE folded_short (gram TEXT NOT NULL, field INTEGER NOT NULL, rules BLOB NOT NULL,"
    " PRIMARY KEY (gram, field)) WITHOUT ROWID",
    "CREATE VIRTUAL TABLE translated USING fts5(f0, f1, f2, f3,"
    " tokenize = 'trigram case_sensitive 1', content = '', detail = full)",
    "CREATE TABLE translated_short (gram TEXT NOT NULL, field INTEGER NOT NULL, rules BLOB NOT NULL,"
    " PRIMARY KEY (gram, field)) WITHOUT ROWID",
};

// A prepared statement that finalises itself.
class Query
{
public:
    Query(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    void bindText(int index, const QByteArray &utf8)
    {
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const void *data, qsizetype size)
    {
        sqlite3_bind_blob(m_stmt, index, data, int(size), SQLITE_TRANSIENT);
    }
    // One step; SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    bool run()
    {
        const int rc = step();
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString errorOf(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

const char *const kRuleTexts
    = "SELECT pk, title_stroke, text_stroke, title_match, text_match, id, ordering_id, iconfile, location_pk,"
      " subtitle_pk FROM bookitem ORDER BY id, pk";

// Copies the store's list rows into the index, one rule at a time.
class SummaryWriter
{
public:
    explicit SummaryWriter(sqlite3 *db)
        : m_insert(db,
            "INSERT INTO summary (ordinal, pk, id, ordering_id, iconfile, title_stroke, title_match,"
            " location_pk, subtitle_pk) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
    { }

    bool isValid() const { return m_insert.isValid(); }

    // `rule` is a row of kRuleTexts.
    bool add(qsizetype ordinal, const RulesStore::Statement &rule)
    {
        sqlite3_bind_int64(m_insert.get(), 1, ordinal);
        sqlite3_bind_int64(m_insert.get(), 2, rule.int64(0));
        bindInteger(3, rule.integer(5));
        bindInteger(4, rule.integer(6));
        bindText(5, rule.text(7));
        bindText(6, rule.text(1));
        bindText(7, rule.text(3));
        bindInteger(8, rule.integer(8));
        bindInteger(9, rule.integer(9));
        return m_insert.run();
    }

private:
    void bindInteger(int index, std::optional<qint64> value)
    {
        if (value)
            sqlite3_bind_int64(m_insert.get(), index, *value);
        else
            sqlite3_bind_null(m_insert.get(), index);
    }
    void bindText(int index, const QString &value)
    {
        if (value.isNull())
            sqlite3_bind_null(m_insert.get(), index);
        else
            m_insert.bindText(index, value.toUtf8());
    }

    Query m_insert;
};

bool copyTable(RulesStore &store, sqlite3 *db, const char *select, const char *insertSql, int columns)
{
    RulesStore::Statement rows = store.prepare(select);
    Query insert(db, insertSql);
    bool done = rows.isValid() && insert.isValid();
    while (done && rows.next()) {
        sqlite3_bind_int64(insert.get(), 1, rows.int64(0));
        for (int column = 1; column < columns; ++column) {
            const QString value = rows.text(column);
            if (value.isNull())
                sqlite3_bind_null(insert.get(), column + 1);
            else
                insert.bindText(column + 1, value.toUtf8());
        }
        done = insert.run();
    }
    return done && !rows.failed();
}

// A set of rule ordinals, one bit each.
using Bitmap = QByteArray;

void setBit(Bitmap &bits, qsizetype ordinal)
{
    if (bits.size() <= ordinal / 8)
        bits.resize(ordinal / 8 + 1, '\0');
    bits[ordinal / 8] = char(uchar(bits[ordinal / 8]) | (1u << (ordinal % 8)));
}

// The characters and character pairs of each field, with the rules holding
// them, for search texts too short for trigrams. The empty gram marks the
// fields that are present.
class ShortGrams
{
public:
    void add(qsizetype ordinal, int field, const QString &text)
    {
        setBit(m_grams[kPresent][field], ordinal);
        const QList<uint> chars = text.toUcs4();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            setBit(m_grams[key(chars[i], 0)][field], ordinal);
            if (i + 1 < chars.size())
                setBit(m_grams[key(chars[i], chars[i + 1] + 1)][field], ordinal);
        }
    }

    bool write(sqlite3 *db, const char *table, qsizetype rules) const
    {
        Query insert(db,
            (QByteArray("INSERT INTO ") + table + "_short (gram, field, rules) VALUES (?1, ?2, ?3)")
                .constData());
        if (!insert.isValid())
            return false;
        for (auto it = m_grams.cbegin(); it != m_grams.cend(); ++it) {
            const QByteArray gram = text(it.key()).toUtf8();
            for (int field = 0; field < kFields; ++field) {
                if (it.value()[field].isEmpty())
                    continue;
                Bitmap bits = it.value()[field];
                bits.resize((rules + 7) / 8, '\0');
                insert.bindText(1, gram);
                sqlite3_bind_int(insert.get(), 2, field);
                insert.bindBlob(3, bits.constData(), bits.size());
                if (!insert.run())
                    return false;
            }
        }
        return true;
    }

private:
    // One character, or a pair (the second stored plus one, so that 0 means
    // none); code points stay below 2^21.
    static constexpr quint64 kPresent = ~quint64(0);
    static quint64 key(uint first, uint secondPlusOne) { return (quint64(first) << 32) | secondPlusOne; }
    static QString text(quint64 key)
    {
        if (key == kPresent)
            return QString();
        const char32_t chars[2] = { char32_t(key >> 32), char32_t(quint32(key)) - 1 };
        return QString::fromUcs4(chars, quint32(key) ? 2 : 1);
    }

    QHash<quint64, std::array<Bitmap, kFields>> m_grams;
};

// Adds one rule's texts (null: the field is absent) to a text set.
class TextSetWriter
{
public:
    TextSetWriter(sqlite3 *db, const char *table)
        : m_db(db)
        , m_table(table)
        , m_insert(db,
              (QByteArray("INSERT INTO ") + table + " (rowid, f0, f1, f2, f3) VALUES (?1, ?2, ?3, ?4, ?5)")
                  .constData())
    { }

    bool add(qsizetype ordinal, const std::array<QString, kFields> &texts)
    {
        sqlite3_bind_int64(m_insert.get(), 1, ordinal + 1);
        for (int field = 0; field < kFields; ++field) {
            if (texts[field].isNull()) {
                sqlite3_bind_null(m_insert.get(), field + 2);
                continue;
            }
            m_insert.bindText(field + 2, texts[field].toUtf8());
            m_short.add(ordinal, field, texts[field]);
        }
        return m_insert.run();
    }

    bool finish(qsizetype rules) { return m_short.write(m_db, m_table, rules); }
    bool isValid() const { return m_insert.isValid(); }

private:
    sqlite3 *m_db;
    const char *m_table;
    Query m_insert;
    ShortGrams m_short;
};

bool writeMeta(sqlite3 *db, const char *name, const void *data, qsizetype size)
{
    Query insert(db, "INSERT OR REPLACE INTO meta (name, value) VALUES (?1, ?2)");
    insert.bindText(1, name);
    insert.bindBlob(2, data, size);
    return insert.run();
}

std::optional<QByteArray> readMeta(sqlite3 *db, const char *name)
{
    Query select(db, "SELECT value FROM meta WHERE name = ?1");
    select.bindText(1, name);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    const void *data = sqlite3_column_blob(select.get(), 0);
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(select.get(), 0));
}

// An FTS5 phrase: the text between double quotes, with quotes doubled, is
// taken literally.
QByteArray phraseQuery(const QString &needle, unsigned fields)
{
    QByteArray query = "{";
    for (int field = 0; field < kFields; ++field) {
        if (fields & (1u << field))
            query += " f" + QByteArray::number(field);
    }
    query += " } : \"";
    query += needle.toUtf8().replace('"', "\"\"");
    query += '"';
    return query;
}

// The index holds UTF-8 texts: a search text with half a surrogate pair or
// a NUL (where SQLite texts end) is left to the scan of every rule.
bool indexable(const QString &text)
{
    return text.isValidUtf16() && !text.contains(QChar(0));
}

} // namespace

RuleSearchIndex::RuleSearchIndex(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{ }

RuleSearchIndex::~RuleSearchIndex()
{
    sqlite3_close_v2(m_db);
}

QString RuleSearchIndex::pathForStore(const QString &storePath)
{
    const QFileInfo store(storePath);
    const QByteArray where
        = QCryptographicHash::hash(store.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(12);
    return Sandbox::caches() + QStringLiteral("/RuleSearch/") + store.fileName() + QLatin1Char('-')
        + QString::fromLatin1(where) + QStringLiteral(".sqlite");
}

// Size, modification time and the SQLite header's change counter (which
// every committed write of a rollback-journal database bumps), plus the
// folding's Qt version: any change means other content.
QByteArray RuleSearchIndex::storeIdentity(RulesStore &store)
{
    const QFileInfo info(store.path());
    if (!store.isOpen() || !info.isFile())
        return {};
    QFile file(info.absoluteFilePath());
    QByteArray header;
    if (file.open(QIODevice::ReadOnly))
        header = file.read(100);
    if (header.size() < 100)
        return {};
    return QByteArray::number(kFormat) + '|' + info.absoluteFilePath().toUtf8() + '|'
        + QByteArray::number(info.size()) + '|' + QByteArray::number(info.lastModified().toMSecsSinceEpoch())
        + '|' + header.mid(24, 4).toHex() + header.mid(92, 4).toHex() + '|' + qVersion();
}

std::unique_ptr<RuleSearchIndex> RuleSearchIndex::open(RulesStore &store, const QString &indexPath)
{
    if (store.inTransaction())
        return nullptr;
    const QByteArray identity = storeIdentity(store);
    if (identity.isEmpty())
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (QFileInfo::exists(indexPath)) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(
                indexPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            std::unique_ptr<RuleSearchIndex> index(new RuleSearchIndex(db, indexPath));
            if (db && index->load(identity))
                return index;
            index->discard();
        }
        if (attempt == 0 && !build(store, indexPath, identity))
            return nullptr;
    }
    return nullptr;
}

bool RuleSearchIndex::load(const QByteArray &identity)
{
    sqlite3_extended_result_codes(m_db, 1);
    exec(m_db, "PRAGMA synchronous = OFF");
    const auto stored = readMeta(m_db, "store");
    const auto pks = readMeta(m_db, "pks");
    if (!stored || *stored != identity || !pks || pks->size() % sizeof(qint64))
        return false;
    m_identity = identity;
    m_pks.resize(size_t(pks->size()) / sizeof(qint64));
    // An index of no rules stores no keys: an empty vector has no buffer to
    // copy into.
    if (!m_pks.empty())
        std::memcpy(m_pks.data(), pks->constData(), size_t(pks->size()));
    m_translationStamp = readMeta(m_db, "translation").value_or(QByteArray());
    return true;
}

bool RuleSearchIndex::isCurrentFor(RulesStore &store) const
{
    return !store.inTransaction() && storeIdentity(store) == m_identity;
}

// Built into a file of its own and moved over the old one at the end, so
// that the index is always either the old one or the whole new one.
bool RuleSearchIndex::build(RulesStore &store, const QString &path, const QByteArray &identity)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    sqlite3 *db = nullptr;
    QString failure;
    bool done = false;
    if (sqlite3_open_v2(building.toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        done = exec(db, "PRAGMA journal_mode = OFF") && exec(db, "PRAGMA synchronous = OFF")
            && exec(db, "BEGIN");
        for (const char *sql : kSchema)
            done = done && exec(db, sql);
        std::vector<qint64> pks;
        if (done) {
            TextSetWriter folded(db, "folded");
            SummaryWriter summaries(db);
            RulesStore::Statement st = store.prepare(kRuleTexts);
            done = st.isValid() && folded.isValid() && summaries.isValid();
            while (done && st.next()) {
                std::array<QString, kFields> texts;
                for (int field = 0; field < kFields; ++field) {
                    if (!st.isNull(field + 1))
                        texts[field] = CaseFolding::folded(st.text(field + 1));
                }
                done = folded.add(qsizetype(pks.size()), texts) && summaries.add(qsizetype(pks.size()), st);
                pks.push_back(st.int64(0));
            }
            done = done && !st.failed() && folded.finish(qsizetype(pks.size()))
                && copyTable(store, db, "SELECT pk, name, label, backgroundcolor, iconfile FROM location",
                    "INSERT INTO location VALUES (?1, ?2, ?3, ?4, ?5)", 5)
                && copyTable(store, db, "SELECT pk, id, label FROM subtitle",
                    "INSERT INTO subtitle VALUES (?1, ?2, ?3)", 3);
        }
        done = done && writeMeta(db, "pks", pks.data(), qsizetype(pks.size() * sizeof(qint64)))
            && writeMeta(db, "store", identity.constData(), identity.size()) && exec(db, "COMMIT");
        if (!done)
            failure = errorOf(db);
    } else {
        failure = errorOf(db);
    }
    sqlite3_close_v2(db);
    if (done
        && std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        done = false;
        failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!done) {
        QFile::remove(building);
        FileFailure::saveFailed(path, failure);
    }
    return done;
}

bool RuleSearchIndex::indexTranslations(
    RulesStore &store, const Translator &translate, const QByteArray &stamp)
{
    bool done = exec(m_db, "BEGIN") && exec(m_db, "INSERT INTO translated (translated) VALUES ('delete-all')")
        && exec(m_db, "DELETE FROM translated_short");
    TextSetWriter writer(m_db, "translated");
    RulesStore::Statement st = store.prepare(kRuleTexts);
    done = done && st.isValid() && writer.isValid();
    size_t ordinal = 0;
    while (done && st.next()) {
        // The rows must be the ones the index was built from.
        if (ordinal >= m_pks.size() || st.int64(0) != m_pks[ordinal]) {
            done = false;
            break;
        }
        std::array<QString, kFields> texts;
        for (int field = 0; field < kFields; ++field) {
            const QString key = st.text(field + 1);
            if (key.isEmpty())
                continue;
            const QString translated = translate(key);
            if (!translated.isEmpty())
                texts[field] = translated;
        }
        done = writer.add(qsizetype(ordinal++), texts);
    }
    done = done && !st.failed() && ordinal == m_pks.size() && writer.finish(qsizetype(ordinal))
        && writeMeta(m_db, "translation", stamp.constData(), stamp.size()) && exec(m_db, "COMMIT");
    if (!done) {
        FileFailure::saveFailed(m_path, errorOf(m_db));
        exec(m_db, "ROLLBACK");
        return false;
    }
    m_translationStamp = stamp;
    return true;
}

std::optional<std::vector<qint64>> RuleSearchIndex::query(
    const char *table, const QString &needle, unsigned fields)
{
    std::vector<qint64> hits;
    fields &= (1u << kFields) - 1;
    if (!fields)
        return hits;
    const QList<uint> chars = needle.toUcs4();
    if (chars.size() < 3) {
        // Short texts: the union of the fields' bitmaps of that gram.
        Query select(
            m_db, (QByteArray("SELECT field, rules FROM ") + table + "_short WHERE gram = ?1").constData());
        select.bindText(1, needle.toUtf8());
        Bitmap found;
        int rc;
        while ((rc = select.step()) == SQLITE_ROW) {
            if (!(fields & (1u << sqlite3_column_int(select.get(), 0))))
                continue;
            const auto *bits = static_cast<const char *>(sqlite3_column_blob(select.get(), 1));
            const int size = sqlite3_column_bytes(select.get(), 1);
            if (found.size() < size)
                found.resize(size, '\0');
            for (int i = 0; i < size; ++i)
                found[i] = char(uchar(found[i]) | uchar(bits[i]));
        }
        if (rc != SQLITE_DONE)
            return std::nullopt;
        for (qsizetype byte = 0; byte < found.size(); ++byte) {
            for (uint bits = uchar(found[byte]); bits; bits &= bits - 1) {
                const size_t ordinal = size_t(byte) * 8 + size_t(qCountTrailingZeroBits(bits));
                if (ordinal >= m_pks.size())
                    return std::nullopt;
                hits.push_back(qint64(ordinal));
            }
        }
        return hits;
    }
    Query select(m_db,
        (QByteArray("SELECT rowid FROM ") + table + " WHERE " + table + " MATCH ?1 ORDER BY rowid")
            .constData());
    select.bindText(1, phraseQuery(needle, fields));
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        const qint64 ordinal = sqlite3_column_int64(select.get(), 0) - 1;
        if (ordinal < 0 || size_t(ordinal) >= m_pks.size())
            return std::nullopt;
        hits.push_back(ordinal);
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return hits;
}

std::optional<std::vector<qint64>> RuleSearchIndex::search(const QString &text, unsigned fields)
{
    if (!indexable(text))
        return std::nullopt;
    auto hits = query("folded", CaseFolding::folded(text), fields);
    if (!hits)
        discard();
    return hits;
}

std::optional<std::vector<qint64>> RuleSearchIndex::searchTranslated(RulesStore &store, const QString &text,
    unsigned fields, const Translator &translate, const QByteArray &translationStamp)
{
    if (text.isEmpty())
        return std::vector<qint64> {};
    if (!indexable(text) || translationStamp.isEmpty())
        return std::nullopt;
    if (m_translationStamp != translationStamp && !indexTranslations(store, translate, translationStamp))
        return std::nullopt;
    auto hits = query("translated", text, fields);
    if (!hits)
        discard();
    return hits;
}

std::optional<std::vector<rules::BookItemSummary>> RuleSearchIndex::summaries(
    const std::vector<qint64> &ordinals)
{
    // Few rows by their ordinal, many in one pass.
    const bool few = ordinals.size() * 4 < m_pks.size();
    Query select(m_db,
        few ? "SELECT s.pk, s.id, s.ordering_id, s.iconfile, s.title_stroke, s.title_match, l.pk, l.name, "
              "l.label,"
              " l.backgroundcolor, l.iconfile, t.pk, t.id, t.label, s.ordinal FROM summary s"
              " LEFT JOIN location l ON l.pk = s.location_pk LEFT JOIN subtitle t ON t.pk = s.subtitle_pk"
              " WHERE s.ordinal = ?1"
            : "SELECT s.pk, s.id, s.ordering_id, s.iconfile, s.title_stroke, s.title_match, l.pk, l.name, "
              "l.label,"
              " l.backgroundcolor, l.iconfile, t.pk, t.id, t.label, s.ordinal FROM summary s"
              " LEFT JOIN location l ON l.pk = s.location_pk LEFT JOIN subtitle t ON t.pk = s.subtitle_pk"
              " ORDER BY s.ordinal");
    sqlite3_stmt *st = select.get();
    const auto text = [st](int column) -> QString {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        if (!bytes)
            return QString();
        const QString value = QString::fromUtf8(bytes, sqlite3_column_bytes(st, column));
        return value.isNull() ? QString(QLatin1String("")) : value;
    };
    const auto integer = [st](int column) -> std::optional<qint64> {
        if (sqlite3_column_type(st, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(st, column);
    };
    // The few locations and subtitles are made once and shared.
    QHash<qint64, rules::Location> locations;
    QHash<qint64, rules::Subtitle> subtitles;
    const auto row = [&]() {
        rules::BookItemSummary summary;
        summary.pk = sqlite3_column_int64(st, 0);
        summary.id = integer(1);
        summary.ordering_id = integer(2);
        summary.iconfile = text(3);
        summary.title_stroke = text(4);
        summary.title_match = text(5);
        if (const auto location = integer(6)) {
            auto found = locations.constFind(*location);
            if (found == locations.constEnd())
                found = locations.insert(
                    *location, rules::Location { *location, text(7), text(8), text(9), text(10) });
            summary.location = *found;
        }
        if (const auto subtitle = integer(11)) {
            auto found = subtitles.constFind(*subtitle);
            if (found == subtitles.constEnd())
                found = subtitles.insert(*subtitle, rules::Subtitle { *subtitle, text(12), text(13) });
            summary.subtitle = *found;
        }
        return summary;
    };
    std::vector<rules::BookItemSummary> rows;
    rows.reserve(ordinals.size());
    if (few) {
        for (qint64 ordinal : ordinals) {
            sqlite3_bind_int64(st, 1, ordinal);
            if (select.step() != SQLITE_ROW)
                return std::nullopt;
            rows.push_back(row());
            sqlite3_reset(st);
        }
        return rows;
    }
    auto wanted = ordinals.cbegin();
    int rc;
    while (wanted != ordinals.cend() && (rc = select.step()) == SQLITE_ROW) {
        if (sqlite3_column_int64(st, 14) == *wanted) {
            rows.push_back(row());
            ++wanted;
        }
    }
    if (wanted != ordinals.cend())
        return std::nullopt;
    return rows;
}

// A cache that failed to read is thrown away; the next open builds it anew.
void RuleSearchIndex::discard()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_identity.clear();
    QFile::remove(m_path);
}
