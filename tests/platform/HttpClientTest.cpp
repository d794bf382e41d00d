/*
 * Tests HttpClient against the fixture's loopback TLS server, and against a RawReplyServer that
 * answers with a fixed byte string for replies the loopback server won't send. setFault makes the
 * /_ping endpoint misbehave in a named way: a set status, silence, an endless, overlong or
 * inflating body. The tests cover the network plugin loading on the first request, certificate
 * verification, time-outs, body limits measured against the process's real memory peak, and stop
 * tokens from the request and from Executor. They also cover the plain-http address rule, header
 * parsing and connection reuse. Download cases check that a failed transfer never changes or
 * leaves the target file.
 */
#include "LoopbackServerTest.h"

#include "Executor.h"
#include "HttpClient.h"
#include "PlatformPlugin.h"
#include "RawReplyServer.h"
#include "Sandbox.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

class HttpClientTest : public LoopbackServerTest
{
protected:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS").
qint64 statusBytes(const std::string &name)
{
    // Values here are in kB, e.g. a "VmHWM:    2048 kB" line gives 2048 × 1024 = 2 097 152 bytes;
    // stoll skips the leading spaces and stops at " kB".
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    }
    // -1 when no line has that name.
    return -1;
}

// Starts the peak resident size over from the current one.
bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Reports whether the write went through; a false return stops the calling test at its ASSERT
    // rather than letting it measure an old peak.
    return bool(clear.flush());
}

} // namespace

TEST_F(HttpClientTest, GetsOverVerifiedTls)
{
    const HttpResponse response = HttpClient::get(url("/_ping"));
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("ok"));
    EXPECT_EQ(response.header("Content-Type"), QByteArray("text/plain"));
}

// libcurl and its TLS libraries are not linked: they come as a plugin with
// the first request, which then goes out as any other.
TEST_F(HttpClientTest, TheNetworkStackIsMappedFromTheFirstRequestOn)
{
    auto curlMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        // Reads the process's memory mappings, so it shows whether libcurl is loaded at all,
        // independently of the plugin registry.
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl.so");
    };
    // The test command runs each test in a process of its own; run together,
    // an earlier test may have made the first request.
    if (!PlatformPlugin::isLoaded(QStringLiteral("pinlore_network"))) {
        EXPECT_FALSE(curlMapped());
    }
    const HttpResponse response = HttpClient::get(url("/_ping"));
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    EXPECT_TRUE(PlatformPlugin::isLoaded(QStringLiteral("pinlore_network")));
    EXPECT_TRUE(curlMapped());
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused)
{
    const QByteArray saved = qgetenv("PINLORE_HTTP_CA_FILE");
    // With the CA setting emptied, the loopback server's certificate is expected to fail
    // verification; the old value goes back right after this one request.
    qputenv("PINLORE_HTTP_CA_FILE", "");
    const HttpResponse response = HttpClient::get(url("/_ping"));
    qputenv("PINLORE_HTTP_CA_FILE", saved);
    EXPECT_FALSE(response.isSuccess());
    // Status 0 means no HTTP reply was accepted at all, whereas in the 503 case below the status
    // carries the failure and the error text stays empty.
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(HttpClientTest, ErrorStatusIsNotSuccess)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("status"), 503));
    const HttpResponse response = HttpClient::get(url("/_ping"));
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.status, 503);
    EXPECT_TRUE(response.error.isEmpty());
}

TEST_F(HttpClientTest, TimeOutIsReportedAsSuch)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("silent"), 0, 4000, 1));
    // The second argument is a one-second time-out, which the silent endpoint outlasts, so the
    // response is flagged as timed out.
    const HttpResponse response = HttpClient::get(url("/_ping"), 1);
    EXPECT_TRUE(response.timedOut);
    EXPECT_FALSE(response.isSuccess());
}

TEST_F(HttpClientTest, OnlyHttpAddressesAreFetched)
{
    for (const char *address : { "file:///etc/passwd", "ftp://127.0.0.1/x", "not a url" }) {
        // "not a url" parses to an address with no http scheme, and it is refused with an error
        // like the file and ftp ones.
        const HttpResponse response = HttpClient::get(QUrl(QString::fromLatin1(address)));
        EXPECT_FALSE(response.isSuccess()) << address;
        EXPECT_FALSE(response.error.isEmpty()) << address;
    }
}

TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyAfterAComplete200)
{
    const QString target = Sandbox::caches() + QStringLiteral("/picture.png");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    HttpRequest request;
    request.url = url("/_ping");

    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("status"), 404, 0, 1));
    // A 404 reply must leave "previous" in the target, since download replaces it only after a
    // complete 200.
    HttpResponse response = HttpClient::download(request, target);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(readFile(target), QByteArray("previous"));

    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("silent"), 0, 4000, 1));
    request.timeoutSeconds = 1;
    response = HttpClient::download(request, target);
    EXPECT_TRUE(response.timedOut);
    EXPECT_EQ(readFile(target), QByteArray("previous"));

    request.timeoutSeconds = 0;
    response = HttpClient::download(request, target);
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    // Only this successful transfer replaces the file, with the endpoint's "ok" body.
    EXPECT_EQ(readFile(target), QByteArray("ok"));
}

TEST_F(HttpClientTest, QueryValuesAreEncodedOnTheirOwn)
{
    struct Case { const char *value; const char *encoded; };
    const Case cases[] = {
        { "Golf Club", "Golf%20Club" },
        { "a&module=9", "a%26module%3D9" },
        { "Königs#?/", "K%C3%B6nigs%23%3F%2F" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::encodeQueryValue(QString::fromUtf8(c.value)), QString::fromLatin1(c.encoded)) << c.value;
}

// Each limit against a server that sends more than it may: the transfer
// ends with "too large" once the cap is reached, whether the body is
// endless, promises a huge length or inflates from a small gzip, and the
// memory of the process stays near the cap (checked on its real peak).
TEST_F(HttpClientTest, BodiesPastTheLimitEndTheTransferWithBoundedMemory)
{
    // The body cap is 1 MiB, while the process peak may grow by less than 48 MiB over the resident
    // size measured just before the request.
    constexpr qint64 kLimit = 1 << 20;
    constexpr qint64 kSlack = 48 << 20;
    const QString target = Sandbox::caches() + QStringLiteral("/archive.zip");
    for (const char *mode : { "endless", "huge_length", "gzip_bomb" }) {
        SCOPED_TRACE(mode);
        for (const bool toFile : { false, true }) {
            SCOPED_TRACE(toFile ? "download" : "request");
            {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("previous");
            }
            ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QString::fromLatin1(mode), 0, 0, 1));
            // Resetting the peak right before each transfer makes VmHWM reflect this transfer
            // alone, not any earlier case.
            ASSERT_TRUE(resetPeakMemory());
            const qint64 before = statusBytes("VmRSS");
            HttpRequest request;
            request.url = url("/_ping");
            request.maxBodyBytes = kLimit;
            request.timeoutSeconds = 30;
            const HttpResponse response
                = toFile ? HttpClient::download(request, target) : HttpClient::request(request);
            const qint64 peak = statusBytes("VmHWM");
            EXPECT_TRUE(response.tooLarge);
            EXPECT_FALSE(response.timedOut);
            EXPECT_FALSE(response.isSuccess());
            // A refused body comes back empty even though data up to the cap was received, and the
            // download target keeps "previous".
            EXPECT_TRUE(response.body.isEmpty());
            EXPECT_EQ(readFile(target), QByteArray("previous"));
            EXPECT_LT(peak - before, kSlack) << "peak " << peak << " from " << before;
        }
    }
    // The same endpoint within its limit still answers.
    const HttpResponse fine = HttpClient::get(url("/_ping"), 0, 2);
    EXPECT_TRUE(fine.isSuccess()) << fine.error.toStdString();
    EXPECT_EQ(fine.body, QByteArray("ok"));
    const HttpResponse tight = HttpClient::get(url("/_ping"), 0, 1);
    EXPECT_TRUE(tight.tooLarge);
}

// A stop request ends a transfer that waits on a silent server long before
// its time-out, whether it comes from the request's own token or from the
// executor the request runs on.
TEST_F(HttpClientTest, StopEndsASilentTransferPromptly)
{
    ASSERT_TRUE(s_server->setFault(QStringLiteral("/_ping"), QStringLiteral("silent"), 0, 30000));
    // Until the server holds one more request than now, polling from a
    // thread that is not the one waiting on the transfer.
    auto waitForRequest = [](qsizetype count) {
        // The 20 s deadline keeps a server that never sees the request from hanging the test; the
        // return value then reports the failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (s_server->requestedPaths(QStringLiteral("/_ping")).size() < count
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return s_server->requestedPaths(QStringLiteral("/_ping")).size() >= count;
    };
    // Far below the 30 s time-out, far above a busy machine's delay.
    constexpr qint64 kPromptlyMs = 10000;

    HttpRequest request;
    request.url = url("/_ping");
    request.timeoutSeconds = 30;
    const qsizetype asked = s_server->requestedPaths(QStringLiteral("/_ping")).size();
    QElapsedTimer clock;
    // The stopper runs on its own thread because the main thread blocks inside HttpClient::request
    // until the transfer ends.
    std::thread stopper([&, token = request.stop] {
        // Waiting until the server has the request makes the stop arrive while the transfer is
        // waiting on the silent server, not before it starts.
        const bool held = waitForRequest(asked + 1);
        // Started just before the stop, so the elapsed time covers only how long the transfer took
        // to end after being told.
        clock.start();
        token.requestStop();
        EXPECT_TRUE(held);
    });
    HttpResponse response = HttpClient::request(request);
    stopper.join();
    EXPECT_TRUE(response.stopped);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_LT(clock.elapsed(), kPromptlyMs);

    std::atomic<bool> stopped { false };
    HttpRequest inTask;
    inTask.url = url("/_ping");
    inTask.timeoutSeconds = 30;
    ASSERT_TRUE(
        Executor::shared().run([&](const StopToken &) { stopped = HttpClient::request(inTask).stopped; }));
    ASSERT_TRUE(waitForRequest(asked + 2));
    clock.restart();
    EXPECT_TRUE(Executor::shared().stop(std::chrono::milliseconds(kPromptlyMs)));
    EXPECT_LT(clock.elapsed(), kPromptlyMs);
    EXPECT_TRUE(stopped);
    // Puts the shared executor back into a state that takes new work, since stop left it refusing
    // tasks.
    Executor::resetForTests();
}

TEST_F(HttpClientTest, PlainHttpOnlyToThisMachine)
{
    struct Case
    {
        const char *address;
        bool allowed;
    };
    const Case cases[] = {
        { "https://directory.example.com/x", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://127.9.8.7/x", true },
        { "http://localhost:5/x", true },
        { "http://[::1]:5/x", true },
        { "http://[::ffff:127.0.0.1]:5/x", true },
        { "http://example.com/x", false },
        { "http://10.0.0.1/x", false },
        { "http://localhost.example.com/x", false },
        { "http://[::ffff:8.8.8.8]/x", false },
        { "ftp://127.0.0.1/x", false },
    };
    // Plain http is allowed only to this machine: any 127.x.x.x address, exactly "localhost", ::1
    // and its IPv4-mapped form; any other host needs https, and other schemes are refused.
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::isAllowedAddress(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;

    // Refused before any connection: the error names the rule.
    const HttpResponse response = HttpClient::get(QUrl(QStringLiteral("http://pinlore.example.invalid/x")));
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.error.contains(QStringLiteral("https"))) << response.error.toStdString();
}

// Replies no well-behaved server sends, from a raw socket.
TEST_F(HttpClientTest, MalformedRepliesAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
    };
    const Case cases[] = {
        { "CR inside a header value",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Note: a\rSet-Cookie: b\r\n\r\nok" },
        { "folded header value",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Note: a\r\n Set-Cookie: b\r\n\r\nok" },
        { "bare LF ends a header",
            "HTTP/1.1 200 OK\r\nX-Note: a\nSet-Cookie: b\r\nContent-Length: 2\r\n\r\nok" },
        { "shorter than promised", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok" },
    };
    const QString target = Sandbox::caches() + QStringLiteral("/picture.png");
    // Each malformed reply must fail both as a request and as a download, and the failed download
    // must not leave a target file behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer raw(c.reply);
        HttpRequest request;
        request.url = QUrl(raw.url());
        request.timeoutSeconds = 5;
        const HttpResponse response = HttpClient::request(request);
        EXPECT_FALSE(response.isSuccess());
        EXPECT_FALSE(response.error.isEmpty());
        EXPECT_FALSE(HttpClient::download(request, target).isSuccess());
        EXPECT_FALSE(QFile::exists(target));
    }
    // A header value containing a plain space is accepted, and the header is then found under its
    // lower-case name, so lookups ignore case.
    RawReplyServer sound("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Note: a b\r\n\r\nok");
    const HttpResponse response = HttpClient::get(QUrl(sound.url()), 5);
    EXPECT_TRUE(response.isSuccess()) << response.error.toStdString();
    EXPECT_EQ(response.header("x-note"), QByteArray("a b"));
}

TEST_F(HttpClientTest, RepeatedRequestsReuseTheConnection)
{
    RawReplyServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(HttpClient::get(QUrl(raw.url()), 5).isSuccess());
    // Three requests on one connection, also from another thread.
    std::thread([&] { EXPECT_TRUE(HttpClient::get(QUrl(raw.url()), 5).isSuccess()); }).join();
    // Four requests over one accepted connection show that the three sequential gets and the one
    // from another thread all reused it.
    EXPECT_EQ(raw.requests(), 4);
    EXPECT_EQ(raw.connections(), 1);
}
