/*
 * Owns one SQLite connection to a rules content store file. `open()` checks the file or creates
 * the schema. `prepare()` hands out cached statements wrapped in Statement, which resets or
 * finalizes them on release. Transaction nests writes in a named savepoint that rolls back unless
 * committed. A failed step of a writing statement, or a failed commit, is both logged and reported
 * as a failed save of the file. The connection also carries the search and text indexes set on it,
 * each tagged with the stamp it was built for, and `changeStamp` combines local commits with
 * SQLite's data_version.
 */
#include "RulesStore.h"

#include "Console.h"
#include "FileFailure.h"
#include "SqliteVfs.h"
#include "ZRLogging.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The tables of the schema, with the store's own metadata table last.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS location (pk INTEGER PRIMARY KEY, name TEXT, label TEXT,"
    " backgroundcolor TEXT, iconfile TEXT)",
    "CREATE TABLE IF NOT EXISTS subtitle (pk INTEGER PRIMARY KEY, id TEXT, label TEXT)",
    "CREATE TABLE IF NOT EXISTS bookitem (pk INTEGER PRIMARY KEY, id INTEGER, ordering_id INTEGER,"
    " stroke_only INTEGER, title_stroke TEXT, text_stroke TEXT, title_match TEXT, text_match TEXT,"
    " text_stroke_image TEXT, text_match_image TEXT, iconfile TEXT, gametype TEXT,"
    " location_pk INTEGER REFERENCES location(pk) ON DELETE SET NULL,"
    " subtitle_pk INTEGER REFERENCES subtitle(pk) ON DELETE SET NULL)",
    "CREATE TABLE IF NOT EXISTS image (pk INTEGER PRIMARY KEY,"
    " kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3, 4)),"
    " bookitem_pk INTEGER REFERENCES bookitem(pk) ON DELETE CASCADE,"
    " filename TEXT, \"desc\" TEXT, interval INTEGER, ordering INTEGER)",
    "CREATE TABLE IF NOT EXISTS button (pk INTEGER PRIMARY KEY, id TEXT, label TEXT)",
    "CREATE TABLE IF NOT EXISTS reliefitem (pk INTEGER PRIMARY KEY,"
    " axis INTEGER NOT NULL CHECK (axis IN (1, 2)), id INTEGER, label TEXT, filename TEXT)",
    "CREATE TABLE IF NOT EXISTS combination (pk INTEGER PRIMARY KEY, result INTEGER,"
    " rule_pk INTEGER REFERENCES bookitem(pk) ON DELETE SET NULL,"
    " horizontal_pk INTEGER REFERENCES reliefitem(pk) ON DELETE SET NULL,"
    " vertical_pk INTEGER REFERENCES reliefitem(pk) ON DELETE SET NULL)",
    "CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value)",
    "CREATE INDEX IF NOT EXISTS bookitem_id ON bookitem(id)",
    "CREATE INDEX IF NOT EXISTS bookitem_loc ON bookitem(location_pk)",
    "CREATE INDEX IF NOT EXISTS image_item ON image(bookitem_pk, kind)",
    "CREATE INDEX IF NOT EXISTS combination_rule ON combination(rule_pk)",
    "CREATE INDEX IF NOT EXISTS combination_axes ON combination(vertical_pk, horizontal_pk)",
};

// Each of these must exist in a file whose user_version is set; an unversioned file gets the full
// schema instead.
const char *const kRequiredTables[]
    = { "location", "subtitle", "bookitem", "image", "button", "reliefitem", "combination", "metadata" };

// A null pointer (SQL NULL) gives a null QString, while an empty stored text gives an empty but
// non-null one, so missing and empty stay apart.
QString fromUtf8(const unsigned char *text, int bytes)
{
    if (!text)
        return {};
    QString value = QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
    if (value.isNull())
        value = QLatin1String(""); // an empty stored text is not a missing one
    return value;
}

QString errorText(sqlite3 *db)
{
    // `sqlite3_open_v2` leaves the handle null when it cannot allocate one, so that case reads as
    // out of memory.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Why a write did not land, for the report of a failed save: a store that
// another connection holds (another copy of the app on the same home) is
// busy, in the system's words for it, so that the user is told to close the
// other copy rather than to make room on the disk.
QString saveFailureReason(sqlite3 *db)
{
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    // The low byte of an extended code is its primary code, so every BUSY and LOCKED variant
    // matches, while the three lock I/O errors are named one by one. Example: SQLITE_BUSY_SNAPSHOT
    // has primary SQLITE_BUSY and reads as held.
    const bool held = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED
        || code == SQLITE_IOERR_LOCK || code == SQLITE_IOERR_RDLOCK || code == SQLITE_IOERR_CHECKRESERVEDLOCK;
    return held ? QString::fromLocal8Bit(std::strerror(EBUSY)) : errorText(db);
}

} // namespace

// ---- opening --------------------------------------------------------------

RulesStore::RulesStore(const QString &path)
    : m_path(path)
{ }

RulesStore::~RulesStore()
{
    m_textIndex.reset();
    m_searchIndex.reset();
    // Only cached statements are finalized here; private copies handed out as owned Statements
    // finalize themselves in `release()`.
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    // `sqlite3_close_v2` defers the real close while any statement of the connection is still
    // unfinalized.
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Always returns a store, even when the file could not be opened: the handle is then closed and
// null, `m_openError` holds the user-facing text, and later `prepare` or `exec` calls report that
// the store is not open.
std::shared_ptr<RulesStore> RulesStore::open(const QString &path)
{
    std::shared_ptr<RulesStore> store(new RulesStore(path));
    QString error;
    QString reason;
    if (!store->openFile(&error, &reason)) {
        // A handle can exist after a failed open, or after an open that succeeded before a later
        // check failed, so whatever handle exists is closed here.
        if (store->m_db) {
            sqlite3_close_v2(store->m_db);
            store->m_db = nullptr;
        }
        store->m_openError = error;
        const QString details = QStringLiteral("{path = %1; reason = %2}").arg(path, reason);
        const QString text = QStringLiteral("Core Data Error: %1 (%2)").arg(error, details);
        Console::warning(lcRules, text);
        ZRLogging::error(text);
    }
    return store;
}

// `*error` is preset to the general message and replaced only for the newer-schema, foreign-file
// and incomplete cases; `*reason` carries the specific detail of each failure.
bool RulesStore::openFile(QString *error, QString *reason)
{
    *error = QStringLiteral("The content store could not be opened.");
    const QByteArray file = m_path.toUtf8();
    // NOMUTEX leaves the connection unserialized by SQLite, so it must not be used by two threads
    // at once. CREATE makes a missing file, which then gets the schema below.
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, SqliteVfs::plain());
    if (rc != SQLITE_OK) {
        *reason = errorText(m_db);
        return false;
    }
    // Extended codes let `saveFailureReason` tell the lock I/O errors apart; the busy timeout
    // retries a locked file for up to 500 ms before a step fails.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 500);

    // Reading the table list is the first real read of the file: a file that
    // is not a database fails here, before anything is written.
    QSet<QString> tables;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(
                m_db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr)
            != SQLITE_OK) {
            *reason = errorText(m_db);
            sqlite3_finalize(stmt);
            return false;
        }
        int step;
        // The loop ends on DONE or on an error; only DONE means the table list is complete.
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
            tables.insert(fromUtf8(sqlite3_column_text(stmt, 0), sqlite3_column_bytes(stmt, 0)));
        sqlite3_finalize(stmt);
        if (step != SQLITE_DONE) {
            *reason = errorText(m_db);
            return false;
        }
    }
    // user_version is the schema version that `createSchema` writes; a new or foreign file reads
    // 0.
    int version = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK
            || sqlite3_step(stmt) != SQLITE_ROW) {
            *reason = errorText(m_db);
            sqlite3_finalize(stmt);
            return false;
        }
        version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }

    if (version > SchemaVersion) {
        *error = QStringLiteral("The content store was written by a newer version of the app.");
        *reason
            = QStringLiteral("schema version %1, this app reads up to %2").arg(version).arg(SchemaVersion);
        return false;
    }
    // At version 0, only a file with no tables (SQLite's own sqlite_sequence aside) gets the
    // schema; any other table marks a database of something else, which is left untouched.
    if (version == 0) {
        tables.remove(QStringLiteral("sqlite_sequence"));
        if (!tables.isEmpty()) {
            *error = QStringLiteral("The file is not a content store of this app.");
            *reason = QStringLiteral("unknown tables without a schema version");
            return false;
        }
        if (!createSchema()) {
            *reason = errorText(m_db);
            return false;
        }
    } else {
        // For a versioned file only the presence of the tables is checked, not their columns.
        for (const char *name : kRequiredTables) {
            if (!tables.contains(QLatin1String(name))) {
                *error = QStringLiteral("The content store is incomplete.");
                *reason = QStringLiteral("missing table %1").arg(QLatin1String(name));
                return false;
            }
        }
    }
    if (sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *reason = errorText(m_db);
        return false;
    }
    return true;
}

// Creates every table and index and stamps user_version in one immediate transaction, so any
// failing step rolls everything back and leaves no half schema.
bool RulesStore::createSchema()
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const char *sql : kSchema) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(SchemaVersion);
    if (sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// Reads the content version without opening a store. It gives nullopt when the file is missing or
// cannot be opened, when it has no metadata table, or when the step fails, and 0 when the key is
// absent. The file is opened read-only, so it is never created or changed.
std::optional<qint64> RulesStore::contentVersionOfFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    std::optional<qint64> version;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, SqliteVfs::plain())
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT value FROM metadata WHERE key = 'content_version'", -1, &stmt, nullptr)
            == SQLITE_OK) {
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_ROW)
                version = sqlite3_column_int64(stmt, 0);
            else if (step == SQLITE_DONE)
                version = 0;
        }
        sqlite3_finalize(stmt);
    }
    // Also runs after a failed open, whose handle may be non-null; closing a null handle does
    // nothing.
    sqlite3_close_v2(db);
    return version;
}

// Reads the first `size` bytes of the main database file straight through its VFS handle, below
// the page cache. A closed store, a failed read or a file shorter than `size` (a short read is not
// SQLITE_OK) gives an empty array.
QByteArray RulesStore::fileHeader(qsizetype size) const
{
    sqlite3_file *file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (file->pMethods->xRead(file, bytes.data(), int(size), 0) != SQLITE_OK)
        return {};
    return bytes;
}

// nullopt means the query failed; a store without the key reads as version 0, as in
// `contentVersionOfFile`.
std::optional<qint64> RulesStore::contentVersion()
{
    Statement st = prepare("SELECT value FROM metadata WHERE key = 'content_version'");
    if (!st.isValid())
        return std::nullopt;
    if (st.next())
        return st.int64(0);
    return st.failed() ? std::nullopt : std::optional<qint64>(0);
}

// The write runs in its own savepoint: if the run fails, commit is skipped and the Transaction
// destructor rolls it back.
bool RulesStore::setContentVersion(qint64 version)
{
    Transaction transaction(*this);
    Statement st = prepare("INSERT OR REPLACE INTO metadata (key, value) VALUES ('content_version', ?1)");
    st.bind(1, version);
    return st.run() && transaction.commit();
}

void RulesStore::reportError(const QString &description)
{
    Console::warning(lcRules, QStringLiteral("ERROR: %1").arg(description));
    ZRLogging::error(description);
}

// ---- statements -----------------------------------------------------------

RulesStore::Statement RulesStore::prepare(const char *sql)
{
    if (!m_db) {
        reportError(QStringLiteral("The content store is not open (%1).").arg(m_path));
        return {};
    }
    const QByteArray key(sql);
    // Keyed by the SQL text itself, so a statement is reused only when the same text is passed
    // again.
    sqlite3_stmt *cached = m_statements.value(key);
    // A statement still stepping elsewhere (a nested read of the same
    // query) gets a private copy.
    if (cached && !sqlite3_stmt_busy(cached))
        return Statement(this, cached, false);
    sqlite3_stmt *stmt = nullptr;
    // PERSISTENT tells SQLite the statement will be kept and reused, as cached ones are.
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        reportError(lastErrorMessage());
        sqlite3_finalize(stmt);
        return {};
    }
    // Example: a read of query Q nested inside another read of Q finds the cached statement
    // mid-step, so it gets this owned copy, finalized when it ends; the map keeps one statement
    // per SQL text.
    if (cached)
        return Statement(this, stmt, true);
    m_statements.insert(key, stmt);
    return Statement(this, stmt, false);
}

bool RulesStore::exec(const char *sql)
{
    if (!m_db) {
        reportError(QStringLiteral("The content store is not open (%1).").arg(m_path));
        return false;
    }
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reportError(lastErrorMessage());
        return false;
    }
    return true;
}

qint64 RulesStore::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QString RulesStore::lastErrorMessage() const
{
    return errorText(m_db);
}

// Example: after 3 local commits and data_version 7, the stamp is (3 << 32) ^ 7 = 12884901895. A
// local commit or a write by another connection, which moves data_version, changes it. A failed
// read counts as data_version 0.
qint64 RulesStore::changeStamp()
{
    if (!m_db)
        return 0;
    qint64 dataVersion = 0;
    Statement st = prepare("PRAGMA data_version");
    if (st.next())
        dataVersion = st.int64(0);
    return (m_localChanges << 32) ^ dataVersion;
}

// Autocommit is off while any BEGIN or savepoint is open, so an open Transaction counts.
bool RulesStore::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void RulesStore::setSearchIndex(std::shared_ptr<RuleSearchIndex> index, qint64 stamp, quint64 generation)
{
    m_searchIndex = std::move(index);
    m_searchIndexStamp = stamp;
    m_searchIndexGeneration = generation;
}

// Handed out only for the stamp it was built under; any other stamp gets null.
std::shared_ptr<BookItemTextIndex> RulesStore::textIndex(qint64 stamp) const
{
    return stamp == m_textIndexStamp ? m_textIndex : nullptr;
}

void RulesStore::setTextIndex(std::shared_ptr<BookItemTextIndex> index, qint64 stamp)
{
    m_textIndex = std::move(index);
    m_textIndexStamp = stamp;
}

// `owned` is true for a private copy to finalize and false for a cached statement to reset.
RulesStore::Statement::Statement(RulesStore *store, sqlite3_stmt *stmt, bool owned)
    : m_store(store)
    , m_stmt(stmt)
    , m_owned(owned)
{ }

// The moved-from object loses its statement, so only one of the two resets or finalizes it.
RulesStore::Statement::Statement(Statement &&other) noexcept
    : m_store(std::exchange(other.m_store, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_owned(other.m_owned)
    , m_failed(other.m_failed)
{ }

RulesStore::Statement &RulesStore::Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is released before this one takes over the other's.
        release();
        m_store = std::exchange(other.m_store, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_owned = other.m_owned;
        m_failed = other.m_failed;
    }
    return *this;
}

RulesStore::Statement::~Statement()
{
    release();
}

void RulesStore::Statement::release()
{
    if (!m_stmt)
        return;
    // Cached statements are reset and their bindings cleared, so the next `prepare` of the same
    // SQL starts clean.
    if (m_owned) {
        sqlite3_finalize(m_stmt);
    } else {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_stmt = nullptr;
}

void RulesStore::Statement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
}

void RulesStore::Statement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

// A null QString binds SQL NULL and an empty one binds an empty text, mirroring `fromUtf8` on
// reading.
void RulesStore::Statement::bind(int index, const QString &value)
{
    if (value.isNull())
        bindNull(index);
    else
        bind(index, value.toUtf8());
}

void RulesStore::Statement::bind(int index, const QByteArray &utf8)
{
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void RulesStore::Statement::bind(int index, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        bind(index, value.toString());
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 9.0e15 in magnitude are exact in a double (2^53 is about 9.007e15),
        // so they bind as integers. Example: 42.0 binds 42, while 2.5 and 1e16 bind as doubles.
        if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
            bind(index, qint64(number));
        else if (m_stmt)
            sqlite3_bind_double(m_stmt, index, number);
        break;
    }
    case QJsonValue::Bool:
        bind(index, qint64(value.toBool() ? 1 : 0));
        break;
    // Null, undefined, arrays and objects all bind SQL NULL.
    default:
        bindNull(index);
        break;
    }
}

// After the first error the statement stays failed: `next` returns false without stepping again,
// so `run` reports the failure.
bool RulesStore::Statement::next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        reportError(m_store->lastErrorMessage());
        // A write that did not land is a failed save of the store's file.
        if (!sqlite3_stmt_readonly(m_stmt))
            FileFailure::saveFailed(m_store->m_path, saveFailureReason(m_store->m_db));
    }
    return false;
}

// Steps to the end, discarding any rows; true only when no step failed, false for a statement
// whose prepare failed.
bool RulesStore::Statement::run()
{
    if (!m_stmt)
        return false;
    while (next()) { }
    return !m_failed;
}

// The column readers do not check `m_stmt` and expect a current row from `next()`.
QString RulesStore::Statement::text(int column) const
{
    return fromUtf8(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column));
}

// Keeps SQL NULL apart as nullopt, where `int64` below reads it as 0.
std::optional<qint64> RulesStore::Statement::integer(int column) const
{
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(m_stmt, column);
}

qint64 RulesStore::Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool RulesStore::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---- transactions ---------------------------------------------------------

RulesStore::Transaction::Transaction(RulesStore &store)
    : m_store(store)
{
    // A failed constructor leaves the Transaction inactive: `commit` returns false and the
    // destructor does nothing.
    if (!m_store.m_db) {
        reportError(QStringLiteral("The content store is not open (%1).").arg(m_store.m_path));
        return;
    }
    // Savepoints nest, unlike BEGIN: an inner Transaction opens another savepoint of the same
    // name, and ROLLBACK TO and RELEASE act on the innermost of that name.
    if (sqlite3_exec(m_store.m_db, "SAVEPOINT pinlore_write", nullptr, nullptr, nullptr) != SQLITE_OK) {
        reportError(m_store.lastErrorMessage());
        return;
    }
    ++m_store.m_savepointDepth;
    m_active = true;
}

RulesStore::Transaction::~Transaction()
{
    if (!m_active || m_done)
        return;
    // ROLLBACK TO undoes the writes but keeps the savepoint open, so RELEASE then closes it.
    sqlite3_exec(m_store.m_db, "ROLLBACK TO pinlore_write", nullptr, nullptr, nullptr);
    sqlite3_exec(m_store.m_db, "RELEASE pinlore_write", nullptr, nullptr, nullptr);
    --m_store.m_savepointDepth;
}

// False when inactive or already committed, so a Transaction commits at most once.
bool RulesStore::Transaction::commit()
{
    if (!m_active || m_done)
        return false;
    // Releasing the outermost savepoint commits to the file; releasing an inner one only merges it
    // into its parent, which can still roll it back.
    if (sqlite3_exec(m_store.m_db, "RELEASE pinlore_write", nullptr, nullptr, nullptr) != SQLITE_OK) {
        reportError(m_store.lastErrorMessage());
        FileFailure::saveFailed(m_store.m_path, saveFailureReason(m_store.m_db));
        return false;
    }
    m_done = true;
    --m_store.m_savepointDepth;
    // Noted on the store because data_version, which `changeStamp` reads, does not move for this
    // connection's own commits.
    m_store.noteLocalChange();
    return true;
}
