/*
 * Every reader here goes through openPlain, which uses stat to check that the path is a regular
 * file, opens it without blocking, checks the opened descriptor again with fstat, and then
 * restores blocking mode. read() takes the whole file in 64 KiB blocks, and open() hands the
 * descriptor to a QFile. The two isAbsentOrPlain checks only look at the path. Every refusal goes
 * through warnRefused, whose set of paths is shared by all threads under a mutex so that each path
 * warns once per run.
 */
#include "PlainFile.h"

#include "Console.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a plain file");
}

// ENOTDIR counts as missing too: a path such as a/b, where a is a plain file, cannot name
// anything.
bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

QString systemError(int error)
{
    // Most of the app's files start missing. Their reason comes untranslated:
    // the translation loads the C library's message catalogue (some 150 KB)
    // at every start.
    if (isMissing(error))
        return QString::fromLatin1(::strerrordesc_np(error));
    // Other errors keep the system's localised message, decoded from the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens `path` read-only, or gives -1 with the status and the reason. The
// open itself never waits: only a plain file is opened, and it is opened
// without blocking in case something else took its place after the look.
int openPlain(const QString &path, PlainFile::Status *status, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // An empty name is treated as missing (ENOENT) without calling stat at all.
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        const int cause = name.isEmpty() ? ENOENT : errno;
        *status = isMissing(cause) ? PlainFile::Status::Missing : PlainFile::Status::Failed;
        *error = systemError(cause);
        return -1;
    }
    // A non-regular file is refused before any open, so a pipe or device is never opened.
    if (!S_ISREG(info.st_mode)) {
        *status = PlainFile::Status::Refused;
        *error = kindOf(info.st_mode);
        return -1;
    }
    // O_NONBLOCK covers the path being swapped for a pipe between stat and open: the open then
    // returns at once instead of waiting for a writer. O_NOCTTY keeps a terminal from becoming the
    // controlling terminal.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int cause = errno;
        *status = isMissing(cause) ? PlainFile::Status::Missing : PlainFile::Status::Failed;
        *error = systemError(cause);
        return -1;
    }
    struct stat opened
    {
    };
    // The check is repeated on the descriptor itself, which names what was really opened, whatever
    // the path points to by now.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        *status = PlainFile::Status::Refused;
        *error = kindOf(opened.st_mode);
        return -1;
    }
    // A plain file reads the same either way; blocking reads are the usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *status = PlainFile::Status::Read;
    return fd;
}

} // namespace

// openPlain sets the status; only Refused leads to a warning, while Missing and Failed are
// returned quietly.
PlainFile::Contents PlainFile::read(const QString &path)
{
    Contents contents;
    const int fd = openPlain(path, &contents.status, &contents.error);
    if (fd < 0) {
        if (contents.status == Status::Refused)
            warnRefused(path, contents.error);
        return contents;
    }
    struct stat info
    {
    };
    // The size only reserves capacity, and a size of 0 reserves nothing. Reading still goes on
    // until end of file, so the result is what the reads return, not what fstat reported.
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        contents.bytes.reserve(qsizetype(info.st_size));
    char block[64 * 1024];
    for (;;) {
        // EINTR simply retries. Any other error drops the bytes read so far, so a Failed result
        // never carries partial contents.
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            contents.bytes.append(block, qsizetype(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            contents.status = Status::Failed;
            contents.error = systemError(errno);
            contents.bytes.clear();
            break;
        }
    }
    ::close(fd);
    return contents;
}

bool PlainFile::open(QFile &file, QString *error)
{
    Status status = Status::Missing;
    QString reason;
    const int fd = openPlain(file.fileName(), &status, &reason);
    // With AutoCloseHandle the QFile owns the descriptor and closes it itself. Only when
    // QFile::open fails is it closed here, and the QFile's reason replaces openPlain's.
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0) {
        reason = file.errorString();
        ::close(fd);
    } else if (status == Status::Refused) {
        warnRefused(file.fileName(), reason);
    }
    if (error)
        *error = reason;
    return false;
}

// A failed stat of any cause returns true, not just a missing path. stat follows links, so a link
// to a plain file passes.
bool PlainFile::isAbsentOrPlain(const QString &path)
{
    struct stat info
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;
    warnRefused(path, kindOf(info.st_mode));
    return false;
}

// lstat looks at the link itself. If stat through it then fails as missing, the link dangles, and
// creating the file would create it at the link's target. Every other path falls through to the
// readers' check.
bool PlainFile::isAbsentOrPlainToCreate(const QString &path)
{
    struct stat link
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        struct stat target
        {
        };
        if (::stat(name.constData(), &target) != 0 && isMissing(errno)) {
            warnRefused(path, QStringLiteral("a link to nowhere"));
            return false;
        }
    }
    return isAbsentOrPlain(path);
}

// The set only grows, so a path warns once for the whole run, even if the file is later fixed. The
// lock covers only the set; the message is written outside it.
void PlainFile::warnRefused(const QString &path, const QString &what)
{
    static std::mutex mutex;
    static QSet<QString> warned;
    {
        std::lock_guard lock(mutex);
        if (warned.contains(path))
            return;
        warned.insert(path);
    }
    Console::warning(lcPlatform, QStringLiteral("Not read: %1 is %2, not a plain file").arg(path, what));
}
