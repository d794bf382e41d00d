#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Something other than a plain file where the app expects one of its files:
// what a tool, another program or a hostile one may leave in the home.
namespace PlantedFile {

enum class Kind { Pipe, Socket, Folder, LinkToNowhere };

inline const char *nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Pipe:
        return "a named pipe";
    case Kind::Socket:
        return "a socket";
    case Kind::Folder:
        return "a folder";
    case Kind::LinkToNowhere:
        return "a link to nowhere";
    }
    return "";
}

// A socket file bound at `path` (it stays after the socket is closed); -1
// when none could be made.
inline int bindSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Plants `kind` at `path` (its folder made first); a link points to
// `linkTarget`, which must not exist. False when it could not be made.
inline bool plant(const QString &path, Kind kind, const QString &linkTarget = {})
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Kind::Socket: {
        // Bound at a short name (a socket's name has room for 107 bytes),
        // then moved into place.
        QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/socket-XXXXXX"));
        if (!::mkdtemp(folder.data()))
            return false;
        const QString bound = QFile::decodeName(folder) + QStringLiteral("/s");
        const int fd = bindSocket(bound);
        if (fd >= 0)
            ::close(fd);
        const bool moved = fd >= 0 && ::rename(QFile::encodeName(bound).constData(), name.constData()) == 0;
        QDir(QFile::decodeName(folder)).removeRecursively();
        return moved;
    }
    case Kind::Folder:
        return QDir().mkdir(path);
    case Kind::LinkToNowhere:
        return !linkTarget.isEmpty() && !QFileInfo::exists(linkTarget) && QFile::link(linkTarget, path);
    }
    return false;
}

// Lets a reader go that waits in the open of a named pipe at `path` (a
// writer's open ends its wait); false when none was waiting.
inline bool releaseReader(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace PlantedFile
