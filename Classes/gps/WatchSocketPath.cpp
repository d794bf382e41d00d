/*
 * Chooses, checks and opens the Unix socket the watch link listens on, through POSIX calls.
 * configured() falls back to defaultPath(), prepare() removes a stale socket of this user and
 * refuses anything else, listen() binds inside a fresh private folder and renames the socket into
 * place, and remove() unlinks the file.
 */
#include "WatchSocketPath.h"

#include "WatchConfig.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kListenBacklog = 50;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool addressFor(const QByteArray &native, sockaddr_un &address, QString *error)
{
    // Zeroing first leaves sun_path NUL-terminated; the size check keeps room for the terminator,
    // so an empty path or one of sizeof sun_path bytes or more is refused.
    address = {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return fail(error, QStringLiteral("the socket path is too long: %1").arg(QFile::decodeName(native)));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Whether a server answers at the socket (a stream connect to a stale
// socket is refused at once).
bool someoneListens(const QByteArray &native)
{
    sockaddr_un address {};
    if (!addressFor(native, address, nullptr))
        return false;
    // Non-blocking: a server with a full backlog answers EAGAIN at once
    // instead of holding the caller.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int result = 0;
    // connect is retried when a signal interrupts it.
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    // A full backlog (EAGAIN) is a server too.
    const bool answered = result == 0 || errno == EAGAIN;
    ::close(fd);
    return answered;
}

// A folder that only this user can enter, made if missing. A folder that
// is there already must be a real folder of this user, closed to others.
bool privateFolder(const QString &folder, QString *error)
{
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is not taken on trust: the lstat check below decides whether the existing entry will
    // do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error,
            QStringLiteral("cannot make %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info
    {
    };
    // lstat, not stat, so a symbolic link in the folder's place is judged as the link itself and
    // refused by S_ISDIR.
    if (::lstat(native.constData(), &info) != 0)
        return fail(error,
            QStringLiteral("cannot read %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    // Any group or other permission bit (mask 077) fails.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return fail(error, QStringLiteral("%1 is not a private folder of this user").arg(folder));
    return true;
}

} // namespace

QString WatchSocketPath::configured(QString *error)
{
    const QString path = AppConfig::shared().value(WatchConfig::kSocket).trimmed();
    // A configured path is used as given, without the private-folder check of the default.
    return path.isEmpty() ? defaultPath(error) : path;
}

QString WatchSocketPath::defaultPath(QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(kSocketName);
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("pinlore-%1").arg(::geteuid()));
    if (!privateFolder(folder, error))
        return QString();
    return QDir(folder).filePath(kSocketName);
}

bool WatchSocketPath::prepare(const QString &path, QString *error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("no socket path"));
    struct stat info
    {
    };
    // lstat again, so a symbolic link, even one pointing to a socket, fails S_ISSOCK.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        return fail(error,
            QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 exists and is not a socket of this user").arg(path));
    const QByteArray native = QFile::encodeName(path);
    if (someoneListens(native))
        return fail(error, QStringLiteral("another program listens on %1").arg(path));
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return fail(error, QStringLiteral("cannot remove the stale socket %1").arg(path));
    return true;
}

int WatchSocketPath::listen(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un final {};
    if (!addressFor(native, final, error))
        return -1;
    // mkdtemp replaces XXXXXX with unique characters and makes the folder with mode 0700.
    QByteArray folder = native + ".XXXXXX";
    if (!::mkdtemp(folder.data())) {
        fail(error, QStringLiteral("cannot make a folder beside %1: %2").arg(path, lastError()));
        return -1;
    }
    // The bound name is nine bytes longer than the final path, so addressFor checks that it also
    // fits sun_path.
    const QByteArray bound = folder + "/s";
    sockaddr_un address {};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // ok chains the steps: the first failure skips the rest and leaves its message in `error`.
    bool ok = fd >= 0 && addressFor(bound, address, error);
    if (ok && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        ok = fail(error, QStringLiteral("cannot bind %1: %2").arg(path, lastError()));
    if (ok && ::chmod(bound.constData(), S_IRWXU) != 0)
        ok = fail(error, QStringLiteral("cannot close %1 to others: %2").arg(path, lastError()));
    if (ok && ::listen(fd, kListenBacklog) != 0)
        ok = fail(error, QStringLiteral("cannot listen on %1: %2").arg(path, lastError()));
    // rename puts the listening, owner-only socket in place in one step.
    if (ok && ::rename(bound.constData(), native.constData()) != 0)
        ok = fail(error, QStringLiteral("cannot move the socket to %1: %2").arg(path, lastError()));
    // A socket() failure is reported here, since the chain above has no step that describes it.
    if (fd < 0 && error)
        *error = QStringLiteral("cannot make a socket: %1").arg(lastError());
    ::unlink(bound.constData());
    ::rmdir(folder.constData());
    // The temporary name and folder are removed above on success and failure alike; only a
    // descriptor whose setup failed is closed.
    if (!ok && fd >= 0)
        ::close(fd);
    return ok ? fd : -1;
}

void WatchSocketPath::remove(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}
