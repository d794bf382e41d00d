#include "ShellTestSupport.h"

#include "EventStreamParser.h"
#include "Executor.h"
#include "HttpRealtimeDatabase.h"
#include "SilentServer.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

QStringList dataOf(const std::vector<EventStreamParser::Event> &events)
{
    QStringList list;
    for (const auto &event : events)
        list << event.name + QLatin1Char('=') + QString::fromUtf8(event.data);
    return list;
}

// An HTTP server on 127.0.0.1 for one realtime database path: the first
// read answers null, the event stream sends `updates` put events of about
// `padding` bytes each at once, numbered 0.., and stays open until stop().
class FloodServer
{
public:
    FloodServer(int updates, int padding)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 4);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, updates, padding] { serve(updates, padding); });
    }
    ~FloodServer()
    {
        stop();
        m_thread.join();
    }
    void stop()
    {
        m_stopping = true;
        ::shutdown(m_socket, SHUT_RDWR);
        for (int client : { m_client.load() })
            if (client >= 0)
                ::shutdown(client, SHUT_RDWR);
    }
    int port() const { return m_port; }
    bool allSent() const { return m_allSent; }

private:
    // The most one TCP connection over loopback can hold unread: the
    // largest receive and send buffers Linux gives a socket.
    static size_t socketBuffersBytes()
    {
        size_t total = 0;
        for (const char *limits : { "/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem" }) {
            std::ifstream file(limits);
            size_t minimum = 0, initial = 0, maximum = 0;
            total += file >> minimum >> initial >> maximum ? maximum : size_t(32) << 20;
        }
        return total;
    }

    static bool sendAll(int socket, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += size_t(sent);
        }
        return true;
    }

    void serve(int updates, int padding)
    {
        while (!m_stopping) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                break;
            m_client = client;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            if (request.find("text/event-stream") == std::string::npos) {
                sendAll(client,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\n"
                    "Connection: close\r\n\r\nnull");
            } else {
                sendAll(client,
                    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
                const std::string pad(size_t(padding), 'x');
                for (int i = 0; i < updates && !m_stopping; ++i)
                    sendAll(client,
                        "event: put\ndata: {\"path\": \"/\", \"data\": {\"n\": " + std::to_string(i)
                            + ", \"pad\": \"" + pad + "\"}}\n\n");
                // Comment lines (which carry no event) past what the
                // kernel's buffers on both ends can hold: once they are all
                // sent, the client has read every update.
                const std::string comment = ": " + std::string(64 * 1024, 'c') + "\n";
                for (size_t trail = 0; trail < socketBuffersBytes() && !m_stopping; trail += comment.size())
                    sendAll(client, comment);
                m_allSent = true;
                // Held open like a live stream, until the test ends.
                while (!m_stopping && ::recv(client, buffer, sizeof buffer, 0) > 0) { }
            }
            m_client = -1;
            ::close(client);
        }
        ::close(m_socket);
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<int> m_client { -1 };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_allSent { false };
    std::thread m_thread;
};

} // namespace

TEST(EventStreamParserTest, EventsAreTheSameHoweverTheStreamIsCut)
{
    const QByteArray stream = ": comment\r\nevent: put\r\ndata: {\"a\":\r\ndata: 1}\r\n\r\n"
                              "data: plain\n\nevent: put\ndata\n\nevent: lost\n\n";
    const QStringList expected { "put={\"a\":\n1}", "message=plain", "put=" };
    for (qsizetype cut = 1; cut <= stream.size(); ++cut) {
        EventStreamParser parser;
        std::vector<EventStreamParser::Event> events;
        for (qsizetype at = 0; at < stream.size(); at += cut)
            for (auto &event : parser.feed(stream.mid(at, cut)))
                events.push_back(std::move(event));
        EXPECT_EQ(dataOf(events), expected) << "pieces of " << cut;
    }
}

TEST(EventStreamParserTest, OverLongLineDropsItsEventOnly)
{
    EventStreamParser parser;
    EXPECT_TRUE(parser.feed("event: put\ndata: ").empty());
    // A line past the cap, arriving in pieces and never held whole.
    const QByteArray piece(1024 * 1024, 'x');
    for (qsizetype sent = 0; sent <= EventStreamParser::kMaxLineSize; sent += piece.size())
        EXPECT_TRUE(parser.feed(piece).empty());
    EXPECT_TRUE(parser.feed("tail\ndata: more\n\n").empty());
    EXPECT_EQ(dataOf(parser.feed("event: put\ndata: next\n\n")), QStringList { "put=next" });
}

class RealtimeStreamTest : public TestSandbox
{
};

TEST_F(RealtimeStreamTest, FloodOfUpdatesKeepsOnlyTheNewestForTheMainThread)
{
    // 40 updates of 1 MB arrive while the main thread is busy.
    FloodServer server(40, 1024 * 1024);
    auto database = std::make_shared<HttpRealtimeDatabase>(
        QUrl(QStringLiteral("http://127.0.0.1:%1/db/").arg(server.port())), 5);
    QList<int> delivered;
    const RealtimeDatabase::Handle handle
        = database->observe(QStringLiteral("flood"), [&](const QJsonValue &value) {
              delivered << (value.isObject() ? value.toObject().value("n").toInt() : -1);
          });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server.allSent() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(server.allSent());

    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty() && delivered.last() == 39; }));
    settle(100);
    EXPECT_LE(delivered.size(), 3) << delivered.size() << " values handed over";
    EXPECT_EQ(delivered.last(), 39);
    database->removeObserver(handle);
    server.stop();
}

// A database that never answers holds neither the quit nor its owner's end
// for its 30 s time-out: the first read of an observer and a one-shot read
// stop with the application, or with the database, and call no handler.
TEST_F(RealtimeStreamTest, ReadsOfASilentServerStopWithTheQuitAndWithTheDatabase)
{
    for (const bool quit : { true, false }) {
        SilentServer server;
        auto database = std::make_unique<HttpRealtimeDatabase>(QUrl(server.url("http", "/db/")), 30);
        int handled = 0;
        database->observe(QStringLiteral("locations"), [&](const QJsonValue &) { ++handled; });
        database->getValue(QStringLiteral("combinations"), [&](const QJsonValue &) { ++handled; });
        ASSERT_TRUE(waitFor([&] { return server.connections() == 2; }));

        QElapsedTimer clock;
        clock.start();
        if (quit) {
            EXPECT_TRUE(Executor::shared().stop(std::chrono::milliseconds(1000)));
        }
        database.reset();
        EXPECT_LT(clock.elapsed(), 5000) << (quit ? "quit" : "database gone");
        EXPECT_TRUE(waitFor([&] { return server.open() == 0; }));
        settle(100);
        EXPECT_EQ(handled, 0);
        Executor::resetForTests();
    }
}
