#include "RuleSearchIndex.h"

#include "CaseFolding.h"
#include "FileFailure.h"
#include "IntactFiles.h"
#include "PlainFile.h"
#include "RulesStore.h"
#include "Sandbox.h"
#include "SqliteVfs.h"

#include "Console.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>

namespace {

// Bumped whenever the layout or the meaning of the index changes.
constexpr int kFormat = 6;
constexpr int kFields = 4;
// A rule without a location or an ordering id, in the index's keys.
constexpr qint64 kNoValue = std::numeric_limits<qint64>::min();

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

// Why the last call on the index's connection failed, in the system's
// words where the system said why (a full disk reads as the system's "No
// space left on device", which the save notice tells in the user's words).
QString errorOf(sqlite3 *db, const char *step)
{
    if (!db)
        return QString::fromLocal8Bit(std::strerror(ENOMEM));
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_FULL)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (const int error = sqlite3_system_errno(db);
        error != 0 && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN))
        return QString::fromLocal8Bit(std::strerror(error));
    // Never "not an error": a step that failed without an SQLite error says
    // which step it was.
    if (code == SQLITE_OK)
        return QStringLiteral("the index could not be written (%1)").arg(QLatin1String(step));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Whether an SQLite result code says the file is damaged (a page that
// failed its checksum, a truncated file, a broken structure).
bool isDamage(int code)
{
    return code == SQLITE_IOERR_DATA || (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// What a damage code says, in words.
QString damageOf(int code)
{
    if (code == SQLITE_IOERR_DATA)
        return QStringLiteral("a page is not as it was written");
    if ((code & 0xff) == SQLITE_NOTADB)
        return QStringLiteral("it is not a database file");
    return QStringLiteral("its structure is broken");
}

void warnDamaged(const QString &path, const QString &reason)
{
    Console::warning(lcRules,
        QStringLiteral("The rule search index %1 is damaged (%2); it is built again").arg(path, reason));
}

// A copy of the index to write into, read as a plain file.
bool copyIndex(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!PlainFile::open(in, error))
        return false;
    QFile out(to);
    if (!out.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = out.errorString();
        return false;
    }
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            *error = in.errorString();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(block.constData(), got) != got) {
            *error = out.errorString();
            return false;
        }
    }
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.close();
    return true;
}

// How a build or an update of the index ended. Only a failed write of the
// index file is a failed save. A store that could not be read (the store
// reports that itself) or that changed while it was read leaves the index
// as it was, for the next preparation after the change; a stop is no
// failure at all. An index found damaged while it was copied is built
// again.
class Outcome
{
public:
    enum Kind { Done, Stopped, StoreChanged, StoreUnreadable, WriteFailed, IndexDamaged };

    bool ok() const { return m_kind == Done; }
    Kind kind() const { return m_kind; }
    const QString &reason() const { return m_reason; }

    // A write to the index's connection: its error when it failed.
    bool write(bool done, sqlite3 *db, const char *step)
    {
        if (ok() && !done) {
            if (const int code = db ? sqlite3_errcode(db) : SQLITE_OK; isDamage(code))
                set(IndexDamaged, damageOf(code));
            else
                set(WriteFailed, errorOf(db, step));
        }
        return ok();
    }
    bool read(bool done)
    {
        if (ok() && !done)
            set(StoreUnreadable, {});
        return ok();
    }
    void set(Kind kind, QString reason)
    {
        if (ok()) {
            m_kind = kind;
            m_reason = std::move(reason);
        }
    }

    // Tells of what went wrong; nothing when it was done or stopped.
    void report(const QString &indexPath) const
    {
        switch (m_kind) {
        case WriteFailed:
            FileFailure::saveFailed(indexPath, m_reason);
            break;
        case IndexDamaged:
            warnDamaged(indexPath, m_reason);
            break;
        case StoreUnreadable:
            Console::detail(lcRules,
                QStringLiteral("Rule search index %1 left as it was: its content store could not be read")
                    .arg(indexPath));
            break;
        case StoreChanged:
            Console::detail(lcRules,
                QStringLiteral("Rule search index %1 left as it was: its content store changed meanwhile")
                    .arg(indexPath));
            break;
        case Done:
        case Stopped:
            break;
        }
    }

private:
    Kind m_kind = Done;
    QString m_reason;
};

// A file of its own for each build, also when two builds of one index run at
// once (in two processes, or one that is still ending): each moves a whole
// file over the index, never one the other is still writing.
QString buildingPath(const QString &path)
{
    static std::atomic<quint64> counter { 0 };
    return path
        + QStringLiteral(".new-%1-%2").arg(QCoreApplication::applicationPid()).arg(counter.fetch_add(1));
}

// Moves a file this run wrote whole into place, known as intact there.
bool moveWritten(const QString &from, const QString &to, Outcome &outcome)
{
    const auto written = IntactFiles::stampOf(from);
    if (written && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        IntactFiles::noteWritten(to, *written);
        return true;
    }
    outcome.set(Outcome::WriteFailed, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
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

bool copyTable(
    RulesStore &store, sqlite3 *db, const char *select, const char *insertSql, int columns, Outcome &outcome)
{
    RulesStore::Statement rows = store.prepare(select);
    Query insert(db, insertSql);
    if (!outcome.read(rows.isValid()) || !outcome.write(insert.isValid(), db, "preparing a copy"))
        return false;
    while (rows.next()) {
        sqlite3_bind_int64(insert.get(), 1, rows.int64(0));
        for (int column = 1; column < columns; ++column) {
            const QString value = rows.text(column);
            if (value.isNull())
                sqlite3_bind_null(insert.get(), column + 1);
            else
                insert.bindText(column + 1, value.toUtf8());
        }
        if (!outcome.write(insert.run(), db, "copying a table"))
            return false;
    }
    return outcome.read(!rows.failed());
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

    // One segment per text set: a search reads each trigram's hits in one
    // piece instead of merging them from the many segments the inserts
    // left, which cost a long word's search most of its time.
    bool finish(qsizetype rules)
    {
        const QByteArray optimize
            = QByteArray("INSERT INTO ") + m_table + " (" + m_table + ") VALUES ('optimize')";
        return m_short.write(m_db, m_table, rules) && exec(m_db, optimize.constData());
    }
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

// Nothing when the value is missing or could not be read; `failure` gets
// the code of a read that failed.
std::optional<QByteArray> readMeta(sqlite3 *db, const char *name, int *failure = nullptr)
{
    Query select(db, "SELECT value FROM meta WHERE name = ?1");
    select.bindText(1, name);
    const int rc = select.step();
    if (rc != SQLITE_ROW) {
        if (failure && rc != SQLITE_DONE)
            *failure = select.isValid() ? rc : sqlite3_errcode(db);
        return std::nullopt;
    }
    const void *data = sqlite3_column_blob(select.get(), 0);
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(select.get(), 0));
}

// A text column as the store gives it: NULL a null text, empty text "".
QString columnText(sqlite3_stmt *st, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    if (!bytes)
        return QString();
    const QString value = QString::fromUtf8(bytes, sqlite3_column_bytes(st, column));
    return value.isNull() ? QString(QLatin1String("")) : value;
}

std::optional<qint64> columnInteger(sqlite3_stmt *st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st, column);
}

// An FTS5 phrase: the text between double quotes, with quotes doubled, is
// taken literally.
QByteArray phraseQuery(const QString &needle, unsigned fields)
{
    QByteArray query;
    // A filter of every column would only cost a pass over each position
    // list.
    if (fields != (1u << kFields) - 1) {
        query += "{";
        for (int field = 0; field < kFields; ++field) {
            if (fields & (1u << field))
                query += " f" + QByteArray::number(field);
        }
        query += " } : ";
    }
    query += "\"";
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
{
    struct stat file
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &file) == 0)
        m_inode = file.st_ino;
}

RuleSearchIndex::~RuleSearchIndex()
{
    for (sqlite3 *helper : m_helpers)
        sqlite3_close_v2(helper);
    sqlite3_finalize(m_summary);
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
    // Through the store's connection: a handle of our own, closed, would
    // let go of the locks of every connection of this process on the file.
    const QByteArray header = store.fileHeader(100);
    if (header.size() < 100)
        return {};
    return QByteArray::number(kFormat) + '|' + info.absoluteFilePath().toUtf8() + '|'
        + QByteArray::number(info.size()) + '|' + QByteArray::number(info.lastModified().toMSecsSinceEpoch())
        + '|' + header.mid(24, 4).toHex() + header.mid(92, 4).toHex() + '|' + qVersion();
}

std::unique_ptr<RuleSearchIndex> RuleSearchIndex::openExisting(RulesStore &store, const QString &indexPath)
{
    // Only a file checked whole in this run (or written by it): the check
    // reads every page, which a key press must not wait for.
    if (store.inTransaction() || !IntactFiles::isIntact(indexPath))
        return nullptr;
    const QByteArray identity = storeIdentity(store);
    if (identity.isEmpty())
        return nullptr;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(indexPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
        SqliteVfs::checked());
    std::unique_ptr<RuleSearchIndex> index(new RuleSearchIndex(db, indexPath));
    if (db && index->load(identity))
        return index;
    if (index->m_damage)
        index->discard();
    // Stale or unreadable: left for the builder to replace.
    return nullptr;
}

std::unique_ptr<RuleSearchIndex> RuleSearchIndex::open(
    RulesStore &store, const QString &indexPath, const std::function<bool()> &stop)
{
    if (auto index = openExisting(store, indexPath))
        return index;
    if (store.inTransaction())
        return nullptr;
    // A file from an earlier run is checked whole first; a damaged one is
    // built again like a missing one, and so is anything in its place that
    // is not a plain file (the new file is moved over it).
    if (!IntactFiles::isIntact(indexPath)) {
        QString reason;
        const IntactFiles::Verdict verdict = IntactFiles::check(indexPath, &reason);
        if (verdict == IntactFiles::Verdict::Damaged) {
            warnDamaged(indexPath, reason);
        } else if (verdict == IntactFiles::Verdict::Intact) {
            if (auto index = openExisting(store, indexPath))
                return index;
        }
    }
    const QByteArray identity = storeIdentity(store);
    if (identity.isEmpty() || !build(store, indexPath, identity, stop))
        return nullptr;
    return openExisting(store, indexPath);
}

bool RuleSearchIndex::load(const QByteArray &identity)
{
    sqlite3_extended_result_codes(m_db, 1);
    int failure = SQLITE_OK;
    const auto stored = readMeta(m_db, "store", &failure);
    const auto pks = readMeta(m_db, "pks", &failure);
    const auto locations = readMeta(m_db, "locations", &failure);
    const auto orderings = readMeta(m_db, "orderings", &failure);
    const auto translation = readMeta(m_db, "translation", &failure);
    noteFailure(failure);
    if (failure != SQLITE_OK || !stored || *stored != identity || !pks || pks->size() % sizeof(qint64))
        return false;
    m_identity = identity;
    m_pks.resize(size_t(pks->size()) / sizeof(qint64));
    // An index of no rules stores no keys: an empty vector has no buffer to
    // copy into.
    if (!m_pks.empty())
        std::memcpy(m_pks.data(), pks->constData(), size_t(pks->size()));
    if (!locations || !orderings || locations->size() != pks->size() || orderings->size() != pks->size())
        return false;
    m_locationPks.resize(m_pks.size());
    m_orderingIds.resize(m_pks.size());
    if (!m_pks.empty()) {
        std::memcpy(m_locationPks.data(), locations->constData(), size_t(locations->size()));
        std::memcpy(m_orderingIds.data(), orderings->constData(), size_t(orderings->size()));
    }
    // The few locations, for grouping hits by their label.
    Query select(m_db, "SELECT pk, name, label, backgroundcolor, iconfile FROM location");
    int rc = select.isValid() ? SQLITE_ROW : sqlite3_errcode(m_db);
    while (rc == SQLITE_ROW && (rc = select.step()) == SQLITE_ROW) {
        rules::Location location;
        location.pk = sqlite3_column_int64(select.get(), 0);
        location.name = columnText(select.get(), 1);
        location.label = columnText(select.get(), 2);
        location.backgroundcolor = columnText(select.get(), 3);
        location.iconfile = columnText(select.get(), 4);
        m_locations.insert(location.pk, location);
    }
    if (rc != SQLITE_DONE) {
        noteFailure(rc);
        return false;
    }
    m_translationStamp = translation.value_or(QByteArray());
    return true;
}

std::optional<qint64> RuleSearchIndex::orderingIdAt(qint64 ordinal) const
{
    const qint64 value = m_orderingIds[size_t(ordinal)];
    return value == kNoValue ? std::nullopt : std::optional<qint64>(value);
}

std::optional<qint64> RuleSearchIndex::locationPkAt(qint64 ordinal) const
{
    const qint64 pk = m_locationPks[size_t(ordinal)];
    return pk == kNoValue ? std::nullopt : std::optional<qint64>(pk);
}

const rules::Location *RuleSearchIndex::locationAt(qint64 ordinal) const
{
    const qint64 pk = m_locationPks[size_t(ordinal)];
    if (pk == kNoValue)
        return nullptr;
    const auto found = m_locations.constFind(pk);
    return found == m_locations.constEnd() ? nullptr : &*found;
}

std::optional<rules::BookItemSummary> RuleSearchIndex::summary(qint64 ordinal)
{
    if (!m_db || ordinal < 0 || ordinal >= ruleCount())
        return std::nullopt;
    if (!m_summary
        && sqlite3_prepare_v3(m_db,
               "SELECT s.pk, s.id, s.ordering_id, s.iconfile, s.title_stroke, s.title_match, t.pk, t.id, "
               "t.label"
               " FROM summary s LEFT JOIN subtitle t ON t.pk = s.subtitle_pk WHERE s.ordinal = ?1",
               -1, SQLITE_PREPARE_PERSISTENT, &m_summary, nullptr)
            != SQLITE_OK) {
        sqlite3_finalize(m_summary);
        m_summary = nullptr;
        return std::nullopt;
    }
    sqlite3_stmt *st = m_summary;
    sqlite3_bind_int64(st, 1, ordinal);
    std::optional<rules::BookItemSummary> row;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        row.emplace();
        row->pk = sqlite3_column_int64(st, 0);
        row->id = columnInteger(st, 1);
        row->ordering_id = columnInteger(st, 2);
        row->iconfile = columnText(st, 3);
        row->title_stroke = columnText(st, 4);
        row->title_match = columnText(st, 5);
        if (const rules::Location *location = locationAt(ordinal))
            row->location = *location;
        if (const auto subtitle = columnInteger(st, 6))
            row->subtitle = rules::Subtitle { *subtitle, columnText(st, 7), columnText(st, 8) };
    }
    sqlite3_reset(st);
    if (rc != SQLITE_ROW)
        return failed(rc);
    return row;
}

bool RuleSearchIndex::isCurrentFor(RulesStore &store) const
{
    return !store.inTransaction() && storeIdentity(store) == m_identity;
}

// Built into a file of its own and moved over the old one at the end, so
// that the index is always either the old one or the whole new one.
bool RuleSearchIndex::build(
    RulesStore &store, const QString &path, const QByteArray &identity, const std::function<bool()> &stop)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = buildingPath(path);
    sqlite3 *db = nullptr;
    Outcome outcome;
    const int opened = sqlite3_open_v2(building.toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, SqliteVfs::checked());
    // Room at the end of every page for its checksum, before the first
    // page is written.
    int reserved = SqliteVfs::kReservedBytes;
    if (outcome.write(opened == SQLITE_OK, db, "creating the file")
        // Large pages: a key press on a just-opened index reads the rules'
        // keys and the postings of a common text in far fewer reads.
        && outcome.write(exec(db, "PRAGMA page_size = 65536")
                && sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) == SQLITE_OK
                && exec(db, "PRAGMA journal_mode = OFF") && exec(db, "PRAGMA synchronous = OFF")
                && exec(db, "BEGIN"),
            db, "starting")) {
        for (const char *sql : kSchema) {
            if (!outcome.write(exec(db, sql), db, "creating the tables"))
                break;
        }
    }
    // By ordinal: the rules' keys, locations and ordering ids, which a
    // search groups and orders its hits by without reading a row.
    std::vector<qint64> pks;
    std::vector<qint64> locations;
    std::vector<qint64> orderings;
    if (outcome.ok()) {
        TextSetWriter folded(db, "folded");
        SummaryWriter summaries(db);
        RulesStore::Statement st = store.prepare(kRuleTexts);
        if (outcome.read(st.isValid())
            && outcome.write(folded.isValid() && summaries.isValid(), db, "preparing the inserts")) {
            while (st.next()) {
                if (stop && pks.size() % 256 == 0 && stop()) {
                    outcome.set(Outcome::Stopped, {});
                    break;
                }
                std::array<QString, kFields> texts;
                for (int field = 0; field < kFields; ++field) {
                    if (!st.isNull(field + 1))
                        texts[field] = CaseFolding::folded(st.text(field + 1));
                }
                if (!outcome.write(folded.add(qsizetype(pks.size()), texts), db, "adding a rule's texts")
                    || !outcome.write(summaries.add(qsizetype(pks.size()), st), db, "adding a rule's row"))
                    break;
                pks.push_back(st.int64(0));
                locations.push_back(st.integer(8).value_or(kNoValue));
                orderings.push_back(st.integer(6).value_or(kNoValue));
            }
            outcome.read(!st.failed());
        }
        if (outcome.ok())
            outcome.write(folded.finish(qsizetype(pks.size())), db, "adding the short texts");
        if (outcome.ok())
            copyTable(store, db, "SELECT pk, name, label, backgroundcolor, iconfile FROM location",
                "INSERT INTO location VALUES (?1, ?2, ?3, ?4, ?5)", 5, outcome);
        if (outcome.ok())
            copyTable(store, db, "SELECT pk, id, label FROM subtitle",
                "INSERT INTO subtitle VALUES (?1, ?2, ?3)", 3, outcome);
    }
    // What was read must still be the store's content: a write that landed
    // meanwhile (an import at a first start) leaves it to the next build.
    if (outcome.ok() && storeIdentity(store) != identity)
        outcome.set(Outcome::StoreChanged, {});
    if (outcome.ok()) {
        outcome.write(writeMeta(db, "pks", pks.data(), qsizetype(pks.size() * sizeof(qint64)))
                && writeMeta(db, "locations", locations.data(), qsizetype(locations.size() * sizeof(qint64)))
                && writeMeta(db, "orderings", orderings.data(), qsizetype(orderings.size() * sizeof(qint64)))
                && writeMeta(db, "store", identity.constData(), identity.size()),
            db, "writing the index's keys");
    }
    if (outcome.ok())
        outcome.write(exec(db, "COMMIT"), db, "committing");
    sqlite3_close_v2(db);
    if (outcome.ok())
        moveWritten(building, path, outcome);
    if (!outcome.ok()) {
        QFile::remove(building);
        if (stop && stop())
            return false;
        outcome.report(path);
    }
    return outcome.ok();
}

namespace {

// Writes the translations of the store's keys into the index at `db`, whose
// rules are `pks` by ordinal.
Outcome writeTranslations(sqlite3 *db, const std::vector<qint64> &pks, RulesStore &store,
    const RuleSearchIndex::Translator &translate, const QByteArray &stamp, const std::function<bool()> &stop)
{
    Outcome outcome;
    if (!outcome.write(exec(db, "PRAGMA journal_mode = OFF") && exec(db, "PRAGMA synchronous = OFF")
                && exec(db, "BEGIN") && exec(db, "INSERT INTO translated (translated) VALUES ('delete-all')")
                && exec(db, "DELETE FROM translated_short"),
            db, "clearing the translations"))
        return outcome;
    TextSetWriter writer(db, "translated");
    RulesStore::Statement st = store.prepare(kRuleTexts);
    if (!outcome.read(st.isValid()) || !outcome.write(writer.isValid(), db, "preparing the inserts"))
        return outcome;
    size_t ordinal = 0;
    while (st.next()) {
        if (stop && ordinal % 256 == 0 && stop()) {
            outcome.set(Outcome::Stopped, {});
            return outcome;
        }
        // The rows must be the ones the index was built from.
        if (ordinal >= pks.size() || st.int64(0) != pks[ordinal]) {
            outcome.set(Outcome::StoreChanged, {});
            return outcome;
        }
        std::array<QString, kFields> texts;
        for (int field = 0; field < kFields; ++field) {
            const QString key = st.text(field + 1);
            if (key.isEmpty())
                continue;
            const QString translated = translate(key);
            if (!translated.isEmpty())
                texts[field] = CaseFolding::folded(translated);
        }
        if (!outcome.write(writer.add(qsizetype(ordinal++), texts), db, "adding a rule's translations"))
            return outcome;
    }
    if (!outcome.read(!st.failed()))
        return outcome;
    if (ordinal != pks.size()) {
        outcome.set(Outcome::StoreChanged, {});
        return outcome;
    }
    outcome.write(writer.finish(qsizetype(ordinal))
            && writeMeta(db, "translation", stamp.constData(), stamp.size()) && exec(db, "COMMIT"),
        db, "committing the translations");
    return outcome;
}

} // namespace

bool RuleSearchIndex::indexTranslations(RulesStore &store, const QString &indexPath,
    const Translator &translate, const QByteArray &translationStamp, const std::function<bool()> &stop)
{
    // Not current (any more): the store changed, and is indexed anew after
    // the change.
    const auto current = openExisting(store, indexPath);
    if (!current)
        return false;
    const QString building = buildingPath(indexPath);
    Outcome outcome;
    QString copyError;
    if (!copyIndex(indexPath, building, &copyError)) {
        outcome.set(Outcome::WriteFailed, copyError);
    } else {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(building.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
            SqliteVfs::checked());
        RuleSearchIndex copy(db, building);
        // The copy is of another build than the one just opened when a
        // build of another process moved its file over meanwhile: the
        // next preparation takes that one.
        if (!db)
            outcome.set(Outcome::WriteFailed, errorOf(db, "opening the copy"));
        else if (!copy.load(current->identity()))
            outcome.set(
                copy.m_damage ? Outcome::IndexDamaged : Outcome::StoreChanged, damageOf(copy.m_damage));
        else
            outcome = writeTranslations(db, copy.m_pks, store, translate, translationStamp, stop);
        if (outcome.ok() && !current->isCurrentFor(store))
            outcome.set(Outcome::StoreChanged, {});
    }
    if (outcome.kind() == Outcome::IndexDamaged)
        current->discard();
    if (outcome.ok())
        moveWritten(building, indexPath, outcome);
    if (!outcome.ok()) {
        QFile::remove(building);
        if (stop && stop())
            return false;
        outcome.report(indexPath);
    }
    return outcome.ok();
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
        if (rc != SQLITE_DONE) {
            noteFailure(select.isValid() ? rc : sqlite3_errcode(m_db));
            return std::nullopt;
        }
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
    // A large index is searched in parts of its rules at once, over a
    // connection of its own for each thread: a long text's phrase is read
    // position by position in every rule holding its trigrams, which in a
    // common word is nearly every rule. The rules go out in small runs to
    // whichever thread is free, so that a thread that starts late (a busy
    // machine) leaves its share to the others instead of holding the
    // answer up.
    const QByteArray phrase = phraseQuery(needle, fields);
    const qint64 rules = qint64(m_pks.size());
    std::vector<sqlite3 *> connections { m_db };
    for (int part = 1; part < partCount(); ++part) {
        if (sqlite3 *helper = helperConnection(size_t(part - 1)))
            connections.push_back(helper);
    }
    const qint64 runs = qint64(connections.size()) * kRunsPerThread;
    const qint64 runLength = (rules + runs - 1) / runs;
    std::vector<std::optional<std::vector<qint64>>> found(static_cast<size_t>(runs));
    std::atomic<qint64> nextRun { 0 };
    const auto searchRuns = [&](sqlite3 *db) {
        for (qint64 run = nextRun++; run < runs; run = nextRun++) {
            const qint64 from = std::min(rules, run * runLength);
            found[size_t(run)] = rangeQuery(db, table, phrase, from, std::min(rules, from + runLength));
        }
    };
    std::vector<std::future<void>> others;
    for (size_t part = 1; part < connections.size(); ++part)
        others.push_back(std::async(std::launch::async, searchRuns, connections[part]));
    searchRuns(m_db);
    for (auto &other : others)
        other.get();
    for (auto &run : found) {
        if (!run)
            return std::nullopt;
        hits.insert(hits.end(), run->begin(), run->end());
    }
    return hits;
}

std::optional<std::vector<qint64>> RuleSearchIndex::rangeQuery(
    sqlite3 *db, const char *table, const QByteArray &phrase, qint64 from, qint64 to) const
{
    // Row ids are ordinals plus one; FTS5 seeks to the first of the range.
    Query select(db,
        (QByteArray("SELECT rowid FROM ") + table + " WHERE " + table
            + " MATCH ?1 AND rowid >= ?2 AND rowid <= ?3 ORDER BY rowid")
            .constData());
    select.bindText(1, phrase);
    sqlite3_bind_int64(select.get(), 2, from + 1);
    sqlite3_bind_int64(select.get(), 3, to);
    std::vector<qint64> hits;
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        const qint64 ordinal = sqlite3_column_int64(select.get(), 0) - 1;
        if (ordinal < from || ordinal >= to)
            return std::nullopt;
        hits.push_back(ordinal);
    }
    if (rc != SQLITE_DONE) {
        noteFailure(select.isValid() ? rc : sqlite3_errcode(db));
        return std::nullopt;
    }
    return hits;
}

int RuleSearchIndex::partCount() const
{
    const qint64 rules = qint64(m_pks.size());
    return rules >= kRulesPerPart * 2 ? int(std::min<qint64>(kMostParts, rules / kRulesPerPart)) : 1;
}

void RuleSearchIndex::openParts()
{
    if (!m_db)
        return;
    std::vector<sqlite3 *> connections { m_db };
    for (int part = 1; part < partCount(); ++part) {
        sqlite3 *helper = helperConnection(size_t(part - 1));
        if (!helper)
            break;
        connections.push_back(helper);
    }
    // A connection's first search of a text table reads the table's set-up
    // and the top of its trigram tree: a search for a text no rule holds
    // does that now instead of the first key press.
    const QByteArray absent = phraseQuery(QStringLiteral("\uffff\uffff\uffff"), (1u << kFields) - 1);
    for (sqlite3 *db : connections) {
        for (const char *table : { "folded", "translated" })
            rangeQuery(db, table, absent, 0, ruleCount());
    }
}

sqlite3 *RuleSearchIndex::helperConnection(size_t index)
{
    if (index < m_helpers.size())
        return m_helpers[index];
    if (index > m_helpers.size())
        return nullptr;
    // The same file as the main connection: a builder may have moved a new
    // one over it since, which holds other texts.
    const auto now = IntactFiles::stampOf(m_path);
    if (!now || now->inode != m_inode || !IntactFiles::isIntact(m_path))
        return nullptr;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, SqliteVfs::checked());
    if (db)
        sqlite3_extended_result_codes(db, 1);
    if (!db || readMeta(db, "store").value_or(QByteArray()) != m_identity
        || readMeta(db, "translation").value_or(QByteArray()) != m_translationStamp) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    m_helpers.push_back(db);
    return db;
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

std::optional<std::vector<qint64>> RuleSearchIndex::searchTranslated(
    const QString &text, unsigned fields, const QByteArray &translationStamp)
{
    if (text.isEmpty())
        return std::vector<qint64> {};
    if (!indexable(text) || translationStamp.isEmpty() || m_translationStamp != translationStamp)
        return std::nullopt;
    auto hits = query("translated", CaseFolding::folded(text), fields);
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
    const auto text = [st](int column) { return columnText(st, column); };
    const auto integer = [st](int column) { return columnInteger(st, column); };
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
            if (const int rc = select.step(); rc != SQLITE_ROW)
                return failed(rc);
            rows.push_back(row());
            sqlite3_reset(st);
        }
        return rows;
    }
    auto wanted = ordinals.cbegin();
    int rc = SQLITE_ROW;
    while (wanted != ordinals.cend() && (rc = select.step()) == SQLITE_ROW) {
        if (sqlite3_column_int64(st, 14) == *wanted) {
            rows.push_back(row());
            ++wanted;
        }
    }
    if (wanted != ordinals.cend())
        return failed(rc);
    return rows;
}

void RuleSearchIndex::noteFailure(int code) const
{
    if (isDamage(code))
        m_damage = code;
}

std::nullopt_t RuleSearchIndex::failed(int code)
{
    noteFailure(code);
    if (m_damage)
        discard();
    return std::nullopt;
}

// A cache that failed to read is thrown away, unless a builder has put
// another file in its place meanwhile; the next build writes it anew.
void RuleSearchIndex::discard()
{
    const bool wasOpen = m_db != nullptr;
    for (sqlite3 *helper : std::exchange(m_helpers, {}))
        sqlite3_close_v2(helper);
    sqlite3_finalize(m_summary);
    m_summary = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_identity.clear();
    if (wasOpen && m_damage)
        warnDamaged(m_path, damageOf(m_damage));
    struct stat now
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &now) == 0 && now.st_ino == m_inode) {
        IntactFiles::forget(m_path);
        QFile::remove(m_path);
    }
}
