#include "WatchSocketPath.h"

#include "WatchConfig.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kProbeTimeoutMs = 300;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A folder that only this user can enter, made if missing. A folder that
// is there already must be a real folder of this user, closed to others.
bool privateFolder(const QString &folder, QString *error)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error,
            QStringLiteral("cannot make %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0)
        return fail(error,
            QStringLiteral("cannot read %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return fail(error, QStringLiteral("%1 is not a private folder of this user").arg(folder));
    return true;
}

} // namespace

QString WatchSocketPath::configured(QString *error)
{
    const QString path = AppConfig::shared().value(WatchConfig::kSocket).trimmed();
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
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        return fail(error,
            QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 exists and is not a socket of this user").arg(path));
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        probe.abort();
        return fail(error, QStringLiteral("another program listens on %1").arg(path));
    }
    if (!QLocalServer::removeServer(path))
        return fail(error, QStringLiteral("cannot remove the stale socket %1").arg(path));
    return true;
}
