#include "SqliteVfs.h"

#include "Console.h"
#include "PlainFile.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace {

// The app's own files are opened by the names it gave them: a symbolic
// link there (planted in the home) would aim its writes at a file outside
// it, and its journal would be made beside that file. Refused and named in
// a warning, once per path and run.
bool isLink(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    static std::mutex mutex;
    static QSet<QString> warned;
    {
        std::lock_guard lock(mutex);
        if (warned.contains(path))
            return true;
        warned.insert(path);
    }
    Console::warning(
        lcRules, QStringLiteral("Not opened: %1 is a symbolic link, not a file of the app's").arg(path));
    return true;
}

// Whatever SQLite opens by name must be a plain file, or be absent when it
// may be created; never a link.
bool mayOpen(const char *name, int flags)
{
    // Temporary files have no name.
    if (!name)
        return true;
    const QString path = QFile::decodeName(name);
    if (isLink(path))
        return false;
    return (flags & SQLITE_OPEN_CREATE) ? PlainFile::isAbsentOrPlainToCreate(path)
                                        : PlainFile::isAbsentOrPlain(path);
}

sqlite3_vfs *baseOf(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// SQLite opens the database by the full path this gives, with links
// followed: a link is judged here, by the name the app gave.
int fullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    const QString path = QFile::decodeName(name);
    if (isLink(path) || !PlainFile::isAbsentOrPlainToCreate(path))
        return SQLITE_CANTOPEN;
    sqlite3_vfs *base = baseOf(vfs);
    return base->xFullPathname(base, name, size, out);
}

int openPlain(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    file->pMethods = nullptr;
    if (!mayOpen(name, flags))
        return SQLITE_CANTOPEN;
    sqlite3_vfs *base = baseOf(vfs);
    return base->xOpen(base, name, file, flags, outFlags);
}

// ---- the checked database file ----------------------------------------

// Ours first, the base's file after it.
struct alignas(8) CheckedFile
{
    sqlite3_file file;

    sqlite3_file *inner() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    static sqlite3_file *inner(sqlite3_file *file) { return reinterpret_cast<CheckedFile *>(file)->inner(); }
};

// A read or write of a whole page; the pager reads and writes nothing else
// of that size at such a place (the header is read in 100 bytes).
bool isPage(int size, sqlite3_int64 offset)
{
    return size >= 512 && (size & (size - 1)) == 0 && offset % size == 0;
}

// The base file's own method, for what the check leaves as it is.
template <typename Method, Method method> struct Forward;
template <typename... Args, int (*sqlite3_io_methods::*method)(sqlite3_file *, Args...)>
struct Forward<int (*sqlite3_io_methods::*)(sqlite3_file *, Args...), method>
{
    static int call(sqlite3_file *file, Args... args)
    {
        sqlite3_file *inner = CheckedFile::inner(file);
        return (inner->pMethods->*method)(inner, args...);
    }
};
#define PINLORE_FORWARD(name) Forward<decltype(&sqlite3_io_methods::name), &sqlite3_io_methods::name>::call

int checkedRead(sqlite3_file *file, void *buffer, int size, sqlite3_int64 offset)
{
    sqlite3_file *inner = CheckedFile::inner(file);
    const int rc = inner->pMethods->xRead(inner, buffer, size, offset);
    // A short read (a truncated file) comes filled with zeros, which fail
    // the check like any other change.
    if ((rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) && isPage(size, offset)
        && !SqliteVfs::isPageIntact(
            static_cast<const unsigned char *>(buffer), size, quint64(offset / size) + 1))
        return SQLITE_IOERR_DATA;
    return rc;
}

int checkedWrite(sqlite3_file *file, const void *buffer, int size, sqlite3_int64 offset)
{
    sqlite3_file *inner = CheckedFile::inner(file);
    if (!isPage(size, offset))
        return inner->pMethods->xWrite(inner, buffer, size, offset);
    // The page with its checksum; the pager's own copy stays as it is.
    thread_local std::vector<unsigned char> stamped;
    stamped.assign(
        static_cast<const unsigned char *>(buffer), static_cast<const unsigned char *>(buffer) + size);
    SqliteVfs::stampPage(stamped.data(), size, quint64(offset / size) + 1);
    return inner->pMethods->xWrite(inner, stamped.data(), size, offset);
}

// Version 1: no shared memory (no WAL) and no memory mapping, whose pages
// would reach SQLite without passing the check.
const sqlite3_io_methods kCheckedMethods = {
    1,
    PINLORE_FORWARD(xClose),
    checkedRead,
    checkedWrite,
    PINLORE_FORWARD(xTruncate),
    PINLORE_FORWARD(xSync),
    PINLORE_FORWARD(xFileSize),
    PINLORE_FORWARD(xLock),
    PINLORE_FORWARD(xUnlock),
    PINLORE_FORWARD(xCheckReservedLock),
    PINLORE_FORWARD(xFileControl),
    PINLORE_FORWARD(xSectorSize),
    PINLORE_FORWARD(xDeviceCharacteristics),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

#undef PINLORE_FORWARD

int openChecked(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    file->pMethods = nullptr;
    if (!mayOpen(name, flags))
        return SQLITE_CANTOPEN;
    sqlite3_vfs *base = baseOf(vfs);
    // Journals and temporary files as they are.
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return base->xOpen(base, name, file, flags, outFlags);
    auto *checked = reinterpret_cast<CheckedFile *>(file);
    sqlite3_file *inner = checked->inner();
    inner->pMethods = nullptr;
    const int rc = base->xOpen(base, name, inner, flags, outFlags);
    if (rc == SQLITE_OK) {
        checked->file.pMethods = &kCheckedMethods;
    } else if (inner->pMethods) {
        inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
    }
    return rc;
}

struct Shims
{
    sqlite3_vfs plain {};
    sqlite3_vfs checked {};
    bool registered = false;

    Shims()
    {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        plain = *base;
        plain.zName = "pinlore-plain";
        plain.pAppData = base;
        plain.xOpen = openPlain;
        plain.xFullPathname = fullPathname;
        checked = plain;
        checked.zName = "pinlore-checked";
        checked.szOsFile = int(sizeof(CheckedFile)) + base->szOsFile;
        checked.xOpen = openChecked;
        registered
            = sqlite3_vfs_register(&plain, 0) == SQLITE_OK && sqlite3_vfs_register(&checked, 0) == SQLITE_OK;
    }
};

const Shims &shims()
{
    static const Shims instance;
    return instance;
}

// A Fletcher sum in each of eight lanes of 32-bit words (a running sum, and
// the sum of the running sums, so that a word's place counts as well as its
// value), then the lanes and the page's number mixed into 64 bits, so that
// a page written at another place does not pass. Two sets of four lanes
// a step, which the compiler keeps in vector registers: a page of 64 KiB
// takes a few microseconds. Words in this machine's byte order: the files
// are caches of this machine.
void checksum(const unsigned char *data, qsizetype size, quint64 number, unsigned char *out)
{
    using Lanes = quint32 __attribute__((vector_size(16)));
    constexpr qsizetype kStep = 2 * sizeof(Lanes);
    Lanes sumsA = {}, weightedA = {}, sumsB = {}, weightedB = {};
    qsizetype at = 0;
    for (; at + kStep <= size; at += kStep) {
        Lanes a, b;
        std::memcpy(&a, data + at, sizeof a);
        std::memcpy(&b, data + at + sizeof a, sizeof b);
        sumsA += a;
        sumsB += b;
        weightedA += sumsA;
        weightedB += sumsB;
    }
    quint32 sums[8], weighted[8];
    std::memcpy(sums, &sumsA, sizeof sumsA);
    std::memcpy(sums + 4, &sumsB, sizeof sumsB);
    std::memcpy(weighted, &weightedA, sizeof weightedA);
    std::memcpy(weighted + 4, &weightedB, sizeof weightedB);
    for (int lane = 0; at + 4 <= size; at += 4, ++lane) {
        quint32 word;
        std::memcpy(&word, data + at, sizeof word);
        sums[lane] += word;
        weighted[lane] += sums[lane];
    }
    quint64 mixed = (number + 1) * 0x9e3779b97f4a7c15ull;
    for (int lane = 0; lane < 8; ++lane) {
        mixed = (mixed ^ sums[lane]) * 0x100000001b3ull;
        mixed = (mixed ^ weighted[lane]) * 0x100000001b3ull;
    }
    qToLittleEndian(mixed, out);
}

} // namespace

const char *SqliteVfs::plain()
{
    return shims().registered ? shims().plain.zName : nullptr;
}

const char *SqliteVfs::checked()
{
    return shims().registered ? shims().checked.zName : nullptr;
}

bool SqliteVfs::isPageIntact(const unsigned char *page, qsizetype size, quint64 number)
{
    unsigned char sum[kReservedBytes];
    checksum(page, size - kReservedBytes, number, sum);
    return std::memcmp(sum, page + size - kReservedBytes, kReservedBytes) == 0;
}

void SqliteVfs::stampPage(unsigned char *page, qsizetype size, quint64 number)
{
    checksum(page, size - kReservedBytes, number, page + size - kReservedBytes);
}
