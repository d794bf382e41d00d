#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// The whole-file check of a database file written through
// SqliteVfs::checked(), and the files of this run that passed it (or that
// this run wrote): a reader that must not wait for the check (a key press)
// opens only those, and leaves any other to a worker that checks it first.
//
// A file is known by its device, inode, size and modification time: a file
// moved over it, or written in place, is another file, to be checked anew.
//
// Threads: any.
class IntactFiles
{
public:
    enum class Verdict {
        Intact,
        // Missing, or not a plain file: nothing to check.
        Unreadable,
        // A database without page checksums (made by an earlier version).
        Unchecked,
        // Truncated, extended, or a page that is not as it was written.
        Damaged,
    };

    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    // Reads the whole file: its size must be what its header says, and every
    // page must match its checksum. An intact file is noted as such.
    // `reason` says what was wrong with a file that is not intact.
    static Verdict check(const QString &path, QString *reason = nullptr);

    // Whether the file now at `path` is one that passed the check or was
    // noted as written, in this run.
    static bool isIntact(const QString &path);
    // A file this run wrote whole, by its stamp taken before it was moved
    // into place (a move keeps the stamp; another file moved there since
    // would not match it).
    static void noteWritten(const QString &path, const Stamp &stamp);
    static void forget(const QString &path);

    // The file's stamp; nothing when it is missing or not a plain file.
    static std::optional<Stamp> stampOf(const QString &path);
};
