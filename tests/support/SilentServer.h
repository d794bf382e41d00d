#pragma once

#include "LoopbackSocket.h"

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// A server on 127.0.0.1 that accepts every connection, reads what comes and
// never answers: for clients that must give up on their own (a time-out, a
// stop), whatever the protocol (HTTP, SMTP). Header-only.
// Threads: construct, read and destroy on one thread; it serves on its own.
class SilentServer
{
public:
    SilentServer()
        : m_listener(LoopbackSocket::listenOnFreePort(m_port))
    {
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~SilentServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    quint16 port() const { return m_port; }
    QString url(
        const QString &scheme = QStringLiteral("http"), const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path);
    }
    // Connections accepted so far, and those the client has not closed yet.
    int connections() const { return m_connections; }
    int open() const { return m_open; }

private:
    void serve()
    {
        std::vector<pollfd> sockets { { m_listener, POLLIN, 0 } };
        while (!m_stop) {
            if (::poll(sockets.data(), sockets.size(), 20) <= 0)
                continue;
            for (size_t i = sockets.size() - 1; i >= 1; --i) {
                if (!sockets[i].revents)
                    continue;
                char buffer[4096];
                if (::recv(sockets[i].fd, buffer, sizeof buffer, 0) <= 0) {
                    ::close(sockets[i].fd);
                    sockets.erase(sockets.begin() + qsizetype(i));
                    --m_open;
                }
            }
            if (sockets[0].revents & POLLIN) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    sockets.push_back({ client, POLLIN, 0 });
                    ++m_connections;
                    ++m_open;
                }
            }
        }
        for (size_t i = 1; i < sockets.size(); ++i)
            ::close(sockets[i].fd);
    }

    quint16 m_port = 0;
    const int m_listener;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_open { 0 };
    std::thread m_thread;
};
