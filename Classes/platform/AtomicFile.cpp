#include "AtomicFile.h"

#include "FileFailure.h"
#include "PlainFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `size`, retrying short writes; the errno of a failure stays.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (done == 0) {
            errno = EIO;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The rename is only durable once the folder's entry is on the disk; a
// folder that refuses fsync (some file systems) is no failure of the save.
void syncFolder(const QByteArray &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const QString &path, Replace replace)
    : m_path(path)
    , m_replace(replace)
{ }

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open()
{
    if (m_fd >= 0 || !m_error.isEmpty())
        return m_fd >= 0;
    if (m_path.isEmpty()) {
        fail(QStringLiteral("no file name"));
        return false;
    }
    // Beside the target, so that the final rename stays on one file system.
    QByteArray name = QFile::encodeName(m_path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        fail(systemError(errno));
        return false;
    }
    m_fd = fd;
    m_temporary = name;
    return true;
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    if (size <= 0)
        return true;
    if (!writeAll(m_fd, data, size)) {
        fail(systemError(errno));
        return false;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0)
        return false;
    // The data must have reached the disk before the name points at it,
    // else a crash or a late write error could still leave an empty file.
    if (::fsync(m_fd) != 0) {
        fail(systemError(errno));
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(systemError(errno));
        return false;
    }
    const QByteArray target = QFile::encodeName(m_path);
    if (m_replace == Replace::Never) {
        // link() refuses an existing target, atomically.
        if (::link(m_temporary.constData(), target.constData()) != 0) {
            fail(errno == EEXIST ? QStringLiteral("the file exists already") : systemError(errno));
            return false;
        }
        ::unlink(m_temporary.constData());
    } else if (::rename(m_temporary.constData(), target.constData()) != 0) {
        fail(systemError(errno));
        return false;
    }
    m_temporary.clear();
    syncFolder(target);
    return true;
}

void AtomicFile::cancel()
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("cancelled");
    m_reported = true;
    discard();
}

void AtomicFile::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    discard();
    if (!m_reported) {
        m_reported = true;
        FileFailure::saveFailed(m_path, m_error);
    }
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *reason)
{
    AtomicFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && reason)
        *reason = file.errorString();
    return ok;
}

bool AtomicFile::copy(const QString &source, const QString &destination, QString *reason)
{
    AtomicFile file(destination);
    QFile in(source);
    bool ok = false;
    QString unreadable;
    if (!PlainFile::open(in, &unreadable)) {
        file.fail(QStringLiteral("cannot read %1: %2").arg(source, unreadable));
    } else if (file.open()) {
        QByteArray block(64 * 1024, Qt::Uninitialized);
        ok = true;
        for (;;) {
            const qint64 got = in.read(block.data(), block.size());
            if (got < 0) {
                file.fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (!file.write(block.constData(), got)) {
                ok = false;
                break;
            }
        }
        ok = ok && file.commit();
    }
    if (!ok && reason)
        *reason = file.errorString();
    return ok;
}

bool AtomicFile::append(const QString &path, const QByteArray &bytes, QString *reason)
{
    QString error;
    // A link planted where the log is would lead the append out of the
    // home, or create its target: links are not followed. Nor is anything
    // but a plain file written to (a device or a pipe is not a log).
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? QStringLiteral("it is a symbolic link, which is not followed") : systemError(errno);
    } else {
        struct stat before {};
        const bool sized = ::fstat(fd, &before) == 0;
        if (sized && !S_ISREG(before.st_mode)) {
            error = QStringLiteral("it is not a regular file");
        } else if (!writeAll(fd, bytes.constData(), bytes.size())) {
            error = systemError(errno);
            // Cut the half line off; the file keeps what it had.
            if (sized && ::ftruncate(fd, before.st_size) != 0)
                error += QStringLiteral(" (the file could not be cut back)");
        }
        if (::close(fd) != 0 && error.isEmpty())
            error = systemError(errno);
    }
    if (error.isEmpty())
        return true;
    FileFailure::saveFailed(path, error);
    if (reason)
        *reason = error;
    return false;
}
