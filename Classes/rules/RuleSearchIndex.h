#pragma once

#include "RulesContent.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class RulesStore;

// A substring index of one content store's rule texts, kept in an SQLite
// file of its own under Caches, so that a key press in the rule search reads
// a few pages of the index instead of every rule. Texts are indexed by their
// trigrams (SQLite FTS5, phrase queries are exact substring matches) and,
// for search texts of one or two characters, by a bitmap of the rules per
// character and character pair.
//
// Two text sets, both folded with CaseFolding (both searches ignore case):
// the stored texts (the 2019 search) and the translations of the stored
// keys (the 2023 search), the latter rebuilt whenever the
// translation stamp changes.
//
// The index knows the store it was built from by the store file's size,
// modification time and SQLite change counter, and is rebuilt when these
// change. It is a cache: a file that cannot be read or written is thrown
// away and the caller falls back to reading the store.
//
// Every page of the file carries a checksum (SqliteVfs::checked()). A file
// found from an earlier run is read whole and checked on a worker before
// anything searches it; a damaged one (truncated, a page changed) is built
// again, and one that gets damaged later fails the read of its page and is
// thrown away. Anything but a plain file in its place is never opened.
//
// Building takes seconds for a large store, so only workers build
// (RuleSearchIndexBuilder); a key press opens what is there. A file is never
// written in place once built: a new one is written beside it and moved
// over it, so that a reader sees the old file or the whole new one; builds
// that run at once (two processes) each write a file of their own. Only a
// failed write of the index is reported as a failed save: a store that was
// written while it was read leaves the index as it was.
//
// An object is used on the thread that owns its store; the static
// functions may be called on any thread with a store of that thread. A
// search of a large index runs its parts on threads of its own, each with
// a connection of its own, and has them all back before it returns.
class RuleSearchIndex
{
public:
    // Field bits, as DatabaseDAO::SearchField.
    enum FieldBit { TitleStroke = 0x1, TextStroke = 0x2, TitleMatch = 0x4, TextMatch = 0x8 };
    using Translator = std::function<QString(const QString &key)>;

    ~RuleSearchIndex();
    RuleSearchIndex(const RuleSearchIndex &) = delete;
    RuleSearchIndex &operator=(const RuleSearchIndex &) = delete;

    // The index file of a store: Caches/RuleSearch/<store file name>-<hash
    // of its absolute path>.sqlite.
    static QString pathForStore(const QString &storePath);

    // Opens the index of the store at indexPath, checking a file from an
    // earlier run whole first, and building it (from one read of the store)
    // when it is missing, damaged, unreadable or was built from other
    // content. Nothing when the store has no file, is inside a transaction,
    // the index cannot be written, or `stop` turned true while building.
    static std::unique_ptr<RuleSearchIndex> open(
        RulesStore &store, const QString &indexPath, const std::function<bool()> &stop = {});
    // Opens the index only when it is there, was built from the store's
    // content as it is now, and was checked whole or written in this run;
    // never builds or checks.
    static std::unique_ptr<RuleSearchIndex> openExisting(RulesStore &store, const QString &indexPath);

    // Indexes the translations of the stored keys under translationStamp,
    // into a copy of the index that then replaces it. False when the index
    // is not current for the store, the copy could not be written (reported)
    // or `stop` turned true.
    static bool indexTranslations(RulesStore &store, const QString &indexPath, const Translator &translate,
        const QByteArray &translationStamp, const std::function<bool()> &stop = {});

    // True while the store file is the one the index was built from.
    bool isCurrentFor(RulesStore &store) const;
    // Names the store content the index was built from.
    const QByteArray &identity() const { return m_identity; }
    const QString &path() const { return m_path; }
    // False once the file was found unreadable or damaged and thrown away.
    bool isOpen() const { return m_db != nullptr; }
    // The stamp the translations were indexed under; empty when none were.
    const QByteArray &translationStamp() const { return m_translationStamp; }

    // The rules are numbered in ascending id order from 0 (their ordinals).
    qint64 ruleCount() const { return qint64(m_pks.size()); }
    qint64 pkAt(qint64 ordinal) const { return m_pks[size_t(ordinal)]; }
    // What a list groups and orders a hit by, without reading its row.
    std::optional<qint64> orderingIdAt(qint64 ordinal) const;
    // The location of the rule at the ordinal; nothing when it has none.
    const rules::Location *locationAt(qint64 ordinal) const;
    // Its key alone, cheaper to compare from one rule to the next; nothing
    // when it has none.
    std::optional<qint64> locationPkAt(qint64 ordinal) const;

    // The ordinals, ascending, of the rules where one of the fields
    // (FieldBit mask) is not NULL and contains the text, both folded; an
    // empty text matches every field that is not NULL. Nothing when the
    // index could not be read (it is then thrown away) or cannot hold the
    // text (half a surrogate pair, a NUL).
    std::optional<std::vector<qint64>> search(const QString &text, unsigned fields);

    // The ordinals, ascending, of the rules where the translation of one of
    // the fields contains the text, both folded. Fields with an empty key
    // or an empty translation never match; an empty text matches nothing.
    // Nothing when the translations were indexed under another stamp than
    // translationStamp (indexTranslations brings them up to date).
    std::optional<std::vector<qint64>> searchTranslated(
        const QString &text, unsigned fields, const QByteArray &translationStamp);

    // Opens the extra connections a search of a long text runs its parts
    // over, which the first such search would otherwise open (milliseconds
    // for a large index): for a caller that has time before anyone types.
    void openParts();

    // The list rows of the rules at these ordinals (ascending), as the store
    // held them when the index was built; nothing when they could not be
    // read.
    std::optional<std::vector<rules::BookItemSummary>> summaries(const std::vector<qint64> &ordinals);
    // The list row of one rule, as a shown row needs it.
    std::optional<rules::BookItemSummary> summary(qint64 ordinal);

private:
    explicit RuleSearchIndex(sqlite3 *db, QString path);
    static QByteArray storeIdentity(RulesStore &store);
    static bool build(RulesStore &store, const QString &path, const QByteArray &identity,
        const std::function<bool()> &stop);
    bool load(const QByteArray &identity);
    std::optional<std::vector<qint64>> query(const char *table, const QString &needle, unsigned fields);
    // The ordinals in [from, to) whose texts hold the phrase, over `db`.
    std::optional<std::vector<qint64>> rangeQuery(
        sqlite3 *db, const char *table, const QByteArray &phrase, qint64 from, qint64 to) const;
    // How many parts a search of a long text runs in.
    int partCount() const;
    // The index-th extra connection to the same file, opened on first use;
    // null when the file is no longer the one opened.
    sqlite3 *helperConnection(size_t index);
    // Remembers an SQLite result that says the file is damaged.
    void noteFailure(int code) const;
    // A failed read: a damaged file is thrown away.
    std::nullopt_t failed(int code);
    void discard();

    sqlite3 *m_db = nullptr;
    QString m_path;
    QByteArray m_identity;
    QByteArray m_translationStamp;
    quint64 m_inode = 0; // of the file opened, to tell it from a newer one
    std::vector<qint64> m_pks; // by ordinal (ascending id order)
    std::vector<qint64> m_locationPks; // by ordinal; kNoValue for none
    std::vector<qint64> m_orderingIds; // by ordinal; kNoValue for none
    QHash<qint64, rules::Location> m_locations; // by pk
    sqlite3_stmt *m_summary = nullptr; // one row's summary, prepared once
    // A search of a large index runs in parts, at most kMostParts at once,
    // of at least kRulesPerPart rules each; the parts beyond the first over
    // these connections, each used by one thread at a time.
    static constexpr int kMostParts = 4;
    static constexpr qint64 kRulesPerPart = 2000;
    // Each thread's share is handed out in this many runs.
    static constexpr qint64 kRunsPerThread = 4;
    std::vector<sqlite3 *> m_helpers;
    // The code of a read that found the file damaged; 0 while none did.
    mutable std::atomic<int> m_damage { 0 };
};
