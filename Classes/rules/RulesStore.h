#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class BookItemTextIndex;
class RuleSearchIndex;

// One opened rules content store: an SQLite file with the schema of this
// app, checked on open by its schema version (PRAGMA user_version). A file
// that cannot be opened - corrupt, foreign, or written by a newer app - gives
// a "storeless" store: reads find nothing and writes fail with an error
// report. Such a file is left exactly as it was.
//
// Used on one thread at a time (the thread that owns the module's content).
class RulesStore
{
public:
    // The schema this app writes. Older stores are brought up to it on open;
    // newer ones are refused.
    static constexpr int SchemaVersion = 1;

    // Opens the file, creating it with the schema when it does not exist (or
    // is empty). Never null; check isOpen().
    static std::shared_ptr<RulesStore> open(const QString &path);

    // The "content_version" written into a packaged store, read without
    // opening the store for use; nothing when the file is not a readable
    // store of this app.
    static std::optional<qint64> contentVersionOfFile(const QString &path);

    ~RulesStore();
    RulesStore(const RulesStore &) = delete;
    RulesStore &operator=(const RulesStore &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // True while a transaction of this connection is open: its writes are
    // not in the file yet.
    bool inTransaction() const;
    QString path() const { return m_path; }
    QString openError() const { return m_openError; }
    // The first `size` bytes of the file, read through this connection's
    // own handle of it (empty when not open or not readable). Code that
    // reads the store's file must come here: closing a handle of its own
    // would let go of every lock this process holds on the file (POSIX
    // locks belong to the process), and another copy of the app would then
    // take an unfinished write of this process for one left by a crash and
    // roll it back under it.
    QByteArray fileHeader(qsizetype size) const;

    std::optional<qint64> contentVersion();
    bool setContentVersion(qint64 version);

    // Writes "ERROR: <description>" to the console and the description to
    // the error log. Every failed read or save goes through here.
    static void reportError(const QString &description);

    // A prepared statement with bound parameters, reset when it goes out of
    // scope. Invalid (every call fails quietly) when the store is not open
    // or the SQL did not compile; the failure is reported once.
    class Statement
    {
    public:
        Statement() = default;
        Statement(RulesStore *store, sqlite3_stmt *stmt, bool owned);
        Statement(Statement &&other) noexcept;
        Statement &operator=(Statement &&other) noexcept;
        ~Statement();

        bool isValid() const { return m_stmt != nullptr; }

        void bindNull(int index);
        void bind(int index, qint64 value);
        void bind(int index, const QString &value); // null QString binds NULL
        void bind(int index, const QByteArray &utf8);
        // A feed value as it comes: text, an integral or real number, a
        // boolean as 0/1; nothing, lists and objects bind NULL.
        void bind(int index, const QJsonValue &value);

        // Advances to the next row; false at the end or on an error (which
        // is reported and remembered in failed()).
        bool next();
        // Runs a statement that returns no rows; false on an error.
        bool run();
        bool failed() const { return m_failed; }

        QString text(int column) const; // NULL gives a null QString
        std::optional<qint64> integer(int column) const;
        qint64 int64(int column) const;
        bool isNull(int column) const;

    private:
        void release();

        RulesStore *m_store = nullptr;
        sqlite3_stmt *m_stmt = nullptr;
        bool m_owned = false;
        bool m_failed = false;
    };

    Statement prepare(const char *sql);

    // A nestable unit of work (an SQLite savepoint). Rolled back unless
    // commit() succeeded; commit() reports a failed save.
    class Transaction
    {
    public:
        explicit Transaction(RulesStore &store);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        bool isActive() const { return m_active; }
        bool commit();

    private:
        RulesStore &m_store;
        bool m_active = false;
        bool m_done = false;
    };

    // Runs SQL without parameters; false (reported) on an error.
    bool exec(const char *sql);

    qint64 lastInsertRowId() const;
    QString lastErrorMessage() const;

    // Changes whenever this store's content changed, by this connection or
    // another one on the same file; lets readers keep derived data.
    qint64 changeStamp();

    // Derived search data kept by the content access, valid for one
    // changeStamp().
    std::shared_ptr<BookItemTextIndex> textIndex(qint64 stamp) const;
    void setTextIndex(std::shared_ptr<BookItemTextIndex> index, qint64 stamp);
    // The search index file opened for this store (none: there was none
    // ready) at a changeStamp() and a RuleSearchIndexBuilder generation;
    // checked again whenever either moves.
    std::shared_ptr<RuleSearchIndex> searchIndex() const { return m_searchIndex; }
    qint64 searchIndexStamp() const { return m_searchIndexStamp; }
    quint64 searchIndexGeneration() const { return m_searchIndexGeneration; }
    void setSearchIndex(std::shared_ptr<RuleSearchIndex> index, qint64 stamp, quint64 generation);

private:
    explicit RulesStore(const QString &path);
    bool openFile(QString *error, QString *reason);
    bool createSchema();
    void noteLocalChange() { ++m_localChanges; }

    QString m_path;
    QString m_openError;
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    int m_savepointDepth = 0;
    qint64 m_localChanges = 0;
    std::shared_ptr<BookItemTextIndex> m_textIndex;
    qint64 m_textIndexStamp = -1;
    std::shared_ptr<RuleSearchIndex> m_searchIndex;
    qint64 m_searchIndexStamp = -1;
    quint64 m_searchIndexGeneration = 0;
};
