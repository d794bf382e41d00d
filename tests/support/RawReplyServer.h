#pragma once

#include "LoopbackSocket.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A plain-http server on 127.0.0.1 that answers every request with the
// same raw bytes, exactly as given: for replies no well-behaved server
// library would send (line breaks inside header values, lying lengths).
// With `keepOpen` a connection stays open for the next request; otherwise
// it is closed after each answer. Header-only, so fuzz targets can use it.
// Threads: construct, read and destroy on one thread; it serves on its own.
class RawReplyServer
{
public:
    explicit RawReplyServer(QByteArray reply, bool keepOpen = false)
        : m_reply(std::move(reply))
        , m_keepOpen(keepOpen)
        , m_listener(LoopbackSocket::listenOnFreePort(m_port))
    {
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~RawReplyServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    int connections() const { return m_connections; }
    int requests() const { return m_requests; }

private:
    // Answers each request that arrives on the connection; false when the
    // connection is to be closed.
    bool answer(int client, QByteArray &received)
    {
        qsizetype end = 0;
        while ((end = received.indexOf("\r\n\r\n")) >= 0) {
            received.remove(0, end + 4);
            ++m_requests;
            LoopbackSocket::sendAll(client, m_reply);
            if (!m_keepOpen)
                return false;
        }
        return true;
    }

    void serve()
    {
        while (LoopbackSocket::readable(m_listener, m_stop)) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            QByteArray received;
            char buffer[4096];
            while (LoopbackSocket::readable(client, m_stop)) {
                const ssize_t count = ::recv(client, buffer, sizeof(buffer), 0);
                if (count <= 0)
                    break;
                received.append(buffer, count);
                if (!answer(client, received))
                    break;
            }
            ::close(client);
        }
    }

    const QByteArray m_reply;
    const bool m_keepOpen;
    quint16 m_port = 0;
    const int m_listener;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_requests { 0 };
    std::thread m_thread;
};
