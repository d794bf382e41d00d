/*
 * Checks that an SQLite store file is whole by reading its header and checking every page with
 * SqliteVfs::isPageIntact, then remembers the file's stamp (device, inode, size and modification
 * time in nanoseconds). isIntact later compares the file's current stamp with the remembered one,
 * so a file checked once counts as intact until it changes, without rereading its pages.
 * noteWritten records a stamp the caller supplies and forget drops one; the record is shared by
 * the whole process under one mutex.
 */
#include "IntactFiles.h"

#include "PlainFile.h"
#include "SqliteVfs.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <mutex>

#include <sys/stat.h>

namespace {

// Keyed by the path exactly as given, so one file reached by two paths has two entries.
struct Known
{
    std::mutex mutex;
    QHash<QString, IntactFiles::Stamp> files;
};

Known &known()
{
    static Known instance;
    return instance;
}

IntactFiles::Stamp stampFrom(const struct stat &info)
{
    // The modification time becomes one nanosecond count: 2 s and 5 ns give 2000000005.
    return { info.st_dev, info.st_ino, info.st_size,
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
}

void note(const QString &path, const IntactFiles::Stamp &stamp)
{
    Known &k = known();
    std::lock_guard lock(k.mutex);
    k.files.insert(path, stamp);
}

IntactFiles::Verdict damaged(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return IntactFiles::Verdict::Damaged;
}

} // namespace

IntactFiles::Verdict IntactFiles::check(const QString &path, QString *reason)
{
    QFile file(path);
    QString unreadable;
    if (!PlainFile::open(file, &unreadable)) {
        if (reason)
            *reason = unreadable;
        return Verdict::Unreadable;
    }
    struct stat info
    {
    };
    if (::fstat(file.handle(), &info) != 0) {
        if (reason)
            *reason = file.errorString();
        return Verdict::Unreadable;
    }
    // The header: SQLite's 100 bytes at the start of the first page.
    const QByteArray header = file.peek(100);
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    // The 16 bytes compared include the trailing NUL of the magic string.
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return damaged(reason, QStringLiteral("it is not a database file"));
    // Files of earlier versions reserve no bytes; any other number than
    // ours is a damaged header.
    if (bytes[20] == 0) {
        if (reason)
            *reason = QStringLiteral("its pages have no checksums");
        return Verdict::Unchecked;
    }
    if (bytes[20] != SqliteVfs::kReservedBytes)
        return damaged(reason, QStringLiteral("it reserves %1 bytes a page").arg(bytes[20]));
    const quint32 storedSize = qFromBigEndian<quint16>(bytes + 16);
    // A stored 1 stands for 65536, which the 16-bit field cannot hold; a stored 4096 stays 4096.
    const qint64 pageSize = storedSize == 1 ? 65536 : storedSize;
    // Must be a power of two: 4096 & 4095 is 0, while 3000 & 2999 is not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)))
        return damaged(reason, QStringLiteral("its page size is %1").arg(pageSize));
    // The page count is valid while the change counter and the number that
    // validates it agree (SQLite writes both at every commit).
    const quint32 pages = qFromBigEndian<quint32>(bytes + 28);
    if (qFromBigEndian<quint32>(bytes + 24) != qFromBigEndian<quint32>(bytes + 92))
        return damaged(reason, QStringLiteral("its header is inconsistent"));
    // Ten pages of 4096 bytes must make exactly 40960 bytes; a truncated file or a partial
    // trailing page fails here.
    if (info.st_size != qint64(pages) * pageSize)
        return damaged(reason,
            QStringLiteral("it has %1 bytes, its header says %2")
                .arg(info.st_size)
                .arg(qint64(pages) * pageSize));
    QByteArray page(pageSize, Qt::Uninitialized);
    auto *data = reinterpret_cast<uchar *>(page.data());
    // peek left the position at 0, so the reads walk the pages in order, numbered from 1.
    for (quint32 number = 1; number <= pages; ++number) {
        if (file.read(page.data(), pageSize) != pageSize)
            return damaged(reason, QStringLiteral("page %1 could not be read").arg(number));
        if (!SqliteVfs::isPageIntact(data, pageSize, number))
            return damaged(reason, QStringLiteral("page %1 is not as it was written").arg(number));
    }
    // The stamp comes from the fstat taken before reading, so a file changed during the check no
    // longer matches it in isIntact.
    note(path, stampFrom(info));
    return Verdict::Intact;
}

bool IntactFiles::isIntact(const QString &path)
{
    const auto now = stampOf(path);
    if (!now)
        return false;
    Known &k = known();
    std::lock_guard lock(k.mutex);
    const auto found = k.files.constFind(path);
    // False as well for a path never checked or noted, or one whose stamp has changed since.
    return found != k.files.constEnd() && *found == *now;
}

void IntactFiles::noteWritten(const QString &path, const Stamp &stamp)
{
    note(path, stamp);
}

void IntactFiles::forget(const QString &path)
{
    Known &k = known();
    std::lock_guard lock(k.mutex);
    k.files.remove(path);
}

std::optional<IntactFiles::Stamp> IntactFiles::stampOf(const QString &path)
{
    struct stat info
    {
    };
    // stat follows symbolic links; anything but a regular file has no stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return stampFrom(info);
}
