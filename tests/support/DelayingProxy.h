#pragma once

#include "LoopbackSocket.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A plain-http forwarder on 127.0.0.1 to a server on this machine that holds
// each request for a while before passing it on: a real server's answer
// that arrives late. It can also fail chosen requests with a 503 of its own
// (a server error in the middle of a conversation) or with the 429 of a
// server's rate limit, or answer chosen requests itself (a hostile or broken
// server), or pass chosen requests on and lose their answers (a connection
// that breaks after the server acted). One exchange per connection.
// Threads: construct, read and destroy on one thread; it serves on its own.
class DelayingProxy
{
public:
    DelayingProxy(quint16 upstreamPort, std::chrono::milliseconds delay)
        : m_upstreamPort(upstreamPort)
        , m_delay(delay.count())
    {
        m_listener = LoopbackSocket::listenOnFreePort(m_port);
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~DelayingProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread &exchange : m_exchanges)
            exchange.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    DelayingProxy(const DelayingProxy &) = delete;
    DelayingProxy &operator=(const DelayingProxy &) = delete;

    quint16 port() const { return m_port; }
    // Requests that have arrived (they may still be held).
    int arrived() const { return m_arrived; }
    // The most requests held at one time.
    int mostAtOnce() const { return m_mostAtOnce; }

    // Requests for which `fail` (given the request line and the request's
    // number from 1) holds are answered 503 (or, with `rateLimit`, 429 with
    // the body parse-server's rate limit sends) and never reach the server.
    using FailWhen = std::function<bool(const QByteArray &requestLine, int number)>;
    void setFailWhen(FailWhen fail, bool rateLimit = false)
    {
        std::lock_guard lock(m_failMutex);
        m_fail = std::move(fail);
        m_rateLimit = rateLimit;
    }
    // Requests answered by `fail` so far.
    int failed() const { return m_failed; }

    // Requests for which `answer` gives a body are answered 200 with it (as
    // JSON) and never reach the server.
    using AnswerWith = std::function<std::optional<QByteArray>(const QByteArray &requestLine)>;
    void setAnswer(AnswerWith answer)
    {
        std::lock_guard lock(m_failMutex);
        m_answer = std::move(answer);
    }

    // Requests for which `lose` holds reach the server, which acts on them;
    // once it has answered, the connection to the client closes without the
    // answer.
    void setLoseAnswerWhen(FailWhen lose)
    {
        std::lock_guard lock(m_failMutex);
        m_lose = std::move(lose);
    }

    // Called with each request as it arrives, before it is held or passed on.
    void setOnArrival(std::function<void(const QByteArray &requestLine, int number)> onArrival)
    {
        std::lock_guard lock(m_failMutex);
        m_onArrival = std::move(onArrival);
    }

    // Waits until every connection made to the proxy before the call has
    // been served to its end (answered, refused or lost), so that the
    // server has acted on every request a client that is gone sent. False
    // after `timeout`.
    bool waitUntilServed(std::chrono::milliseconds timeout)
    {
        // Connections are taken in the order they were made: once one made
        // now has been taken, so has every earlier one.
        // Its port is known before it connects, so the proxy can tell it.
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = LoopbackSocket::address(0);
        socklen_t length = sizeof(local);
        if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
            || ::getsockname(probe, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            if (probe >= 0)
                ::close(probe);
            return false;
        }
        std::unique_lock lock(m_servedMutex);
        m_probePort = ntohs(local.sin_port);
        m_probeTaken = false;
        lock.unlock();
        sockaddr_in address = LoopbackSocket::address(m_port);
        if (::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(probe);
            return false;
        }
        lock.lock();
        const bool taken = m_served.wait_for(lock, timeout, [&] { return m_probeTaken; });
        lock.unlock();
        ::close(probe);
        lock.lock();
        return taken && m_served.wait_for(lock, timeout, [&] { return m_open == 0; });
    }

    // The hold of requests that arrive from now on.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay.count(); }

private:
    // The whole request: its head, then as many body bytes as it announces.
    QByteArray readRequest(int client) const
    {
        QByteArray request;
        char buffer[8192];
        qsizetype needed = -1;
        while ((needed < 0 || request.size() < needed) && LoopbackSocket::readable(client, m_stop)) {
            const ssize_t count = ::recv(client, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return {};
            request.append(buffer, count);
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (needed < 0 && end >= 0) {
                qsizetype body = 0;
                for (const QByteArray &line : request.left(end).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        body = line.mid(15).trimmed().toLongLong();
                }
                needed = end + 4 + body;
            }
        }
        return request;
    }

    void exchange(int client)
    {
        QByteArray request = readRequest(client);
        const int number = request.isEmpty() ? 0 : ++m_arrived;
        bool fail = false;
        bool rateLimit = false;
        bool lose = false;
        std::optional<QByteArray> answer;
        if (number > 0) {
            std::lock_guard lock(m_failMutex);
            const QByteArray line = request.left(request.indexOf("\r\n"));
            if (m_onArrival)
                m_onArrival(line, number);
            fail = m_fail && m_fail(line, number);
            rateLimit = m_rateLimit;
            if (!fail && m_answer)
                answer = m_answer(line);
            lose = !fail && !answer && m_lose && m_lose(line, number);
        }
        if (answer) {
            LoopbackSocket::sendAll(client,
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(answer->size()) + "\r\nConnection: close\r\n\r\n" + *answer);
        } else if (fail && rateLimit) {
            ++m_failed;
            const QByteArray body = R"({"code":100,"error":"Too many requests."})";
            LoopbackSocket::sendAll(client,
                "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        } else if (fail) {
            ++m_failed;
            LoopbackSocket::sendAll(
                client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (number > 0) {
            // Held together: sent before any of their answers arrived.
            const int atOnce = ++m_held;
            for (int most = m_mostAtOnce;
                 atOnce > most && !m_mostAtOnce.compare_exchange_weak(most, atOnce);) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delay.load()));
            --m_held;
            // The server closes after its answer, which ends the relay.
            request.insert(request.indexOf("\r\n") + 2, "Connection: close\r\n");
            const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = LoopbackSocket::address(m_upstreamPort);
            if (upstream >= 0
                && ::connect(upstream, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
                LoopbackSocket::sendAll(upstream, request);
                char buffer[8192];
                while (LoopbackSocket::readable(upstream, m_stop)) {
                    const ssize_t count = ::recv(upstream, buffer, sizeof(buffer), 0);
                    if (count <= 0)
                        break;
                    if (!lose)
                        LoopbackSocket::sendAll(client, QByteArray(buffer, count));
                }
            }
            if (upstream >= 0)
                ::close(upstream);
        }
        ::close(client);
        std::lock_guard lock(m_servedMutex);
        --m_open;
        m_served.notify_all();
    }

    void serve()
    {
        while (LoopbackSocket::readable(m_listener, m_stop)) {
            sockaddr_in peer {};
            socklen_t length = sizeof(peer);
            const int client
                = ::accept4(m_listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            {
                std::lock_guard lock(m_servedMutex);
                ++m_open;
                if (ntohs(peer.sin_port) == m_probePort) {
                    m_probeTaken = true;
                    m_served.notify_all();
                }
            }
            m_exchanges.emplace_back([this, client] { exchange(client); });
        }
    }

    const quint16 m_upstreamPort;
    std::atomic<long long> m_delay;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_arrived { 0 };
    std::atomic<int> m_held { 0 };
    std::atomic<int> m_mostAtOnce { 0 };
    std::atomic<int> m_failed { 0 };
    // Connections taken and not yet served to their end.
    std::mutex m_servedMutex;
    std::condition_variable m_served;
    int m_open = 0;
    quint16 m_probePort = 0;
    bool m_probeTaken = false;
    std::mutex m_failMutex;
    FailWhen m_fail;
    FailWhen m_lose;
    std::function<void(const QByteArray &, int)> m_onArrival;
    bool m_rateLimit = false;
    AnswerWith m_answer;
    std::thread m_thread;
    std::vector<std::thread> m_exchanges;
};
