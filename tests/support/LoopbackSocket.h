#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

// Plain sockets on 127.0.0.1 for the tests' small raw servers (header-only,
// so fuzz targets can use them too).
namespace LoopbackSocket {

inline sockaddr_in address(quint16 port)
{
    sockaddr_in result = {};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result.sin_port = htons(port);
    return result;
}

// A listening socket on a free port (set in `port`); -1 on failure.
inline int listenOnFreePort(quint16 &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = address(0);
    socklen_t length = sizeof(bound);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&bound), length) != 0
        || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(bound.sin_port);
    return listener;
}

// Waits for the socket in short steps, so that stopping never waits for a
// peer; false once `stop` is set.
inline bool readable(int socket, const std::atomic<bool> &stop)
{
    pollfd entry { socket, POLLIN, 0 };
    while (!stop) {
        if (::poll(&entry, 1, 20) > 0)
            return true;
    }
    return false;
}

inline void sendAll(int socket, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t written
            = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += written;
    }
}

} // namespace LoopbackSocket
