/*
 * Tests the loopback services program. One LoopbackServer is shared by the suite and checks
 * control tokens, the body cap, idle clients and the certificate authority. Tests that need their
 * own program or options start it with startProgram, which reads the printed port, or they use a
 * LoopbackServer of their own. Every request goes through HttpClient on a worker thread via send,
 * so the test thread simply blocks until the response is back.
 */
#include "LoopbackServer.h"

#include "HttpClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>
#include <vector>

// The loopback services program as the run command leaves it running: its
// control endpoints need the token, and no client can exhaust it.

namespace {

// Requests go out on a worker thread, as the app's do.
HttpResponse send(const HttpRequest &request)
{
    // std::launch::async forces a new thread, and get() waits for it. The request is copied into
    // the lambda, so the caller's object may go away.
    return std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
}

HttpResponse sendTo(const LoopbackServer &server, const QString &method, const QString &path,
    const QByteArray &token = {}, const QByteArray &body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(server.baseUrl() + path);
    // An empty token sends no header at all, which is one of the refused cases.
    if (!token.isEmpty())
        request.headers.append({ "X-Pinlore-Control-Token", token });
    if (!body.isEmpty())
        request.headers.append({ QByteArray("Content-Type"), QByteArray("application/json") });
    request.body = body;
    request.timeoutSeconds = 15;
    return send(request);
}

// Starts the program directly; returns its port (0 when it did not start).
int startProgram(QProcess &process, const QStringList &arguments)
{
    // Port 0 makes the program choose a free port and print it.
    process.start(LoopbackServer::programPath(), QStringList { QStringLiteral("--port"), QStringLiteral("0") } + arguments);
    if (!process.waitForStarted(10000))
        return 0;
    QByteArray output;
    const QDeadlineTimer deadline(10000);
    // Output may arrive in pieces, so it is collected until a complete marker line appears or the
    // 10 s deadline passes.
    while (!deadline.hasExpired() && process.waitForReadyRead(int(deadline.remainingTime()))) {
        output += process.readAllStandardOutput();
        const qsizetype at = output.indexOf("PINLORE_LOOPBACK_PORT=");
        const qsizetype end = output.indexOf('\n', at);
        if (at >= 0 && end > at)
            return output.mid(at + 22, end - at - 22).toInt();
    }
    // Reached on time-out, on missing output, or when the process ended before printing the port.
    return 0;
}

class LoopbackProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Started once for the whole suite, so each test here shares its log and stored content
        // with the others.
        s_server = new LoopbackServer;
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    static inline LoopbackServer *s_server = nullptr;
};

TEST_F(LoopbackProgramTest, ControlEndpointsRefuseRequestsWithoutTheToken)
{
    const QByteArray token = s_server->controlToken();
    ASSERT_GE(token.size(), 16);
    QByteArray wrong = token;
    // The result has the same length as the token but differs in its first byte: 'a' becomes 'b',
    // and any other byte becomes 'a'.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    const QByteArray fault = R"({"prefix": "/", "mode": "status", "status": 500})";
    struct Case
    {
        const char *method;
        const char *path;
        QByteArray body;
    };
    // One control path for each service, plus the percent-encoded spelling of a shared one.
    const Case cases[] = {
        { "POST", "/_control/fault", fault },
        { "POST", "/_control/reset", {} },
        { "GET", "/_control/requests", {} },
        { "POST", "/db/_control/set?path=2023", R"({"hijacked": true})" },
        { "POST", "/storage/_control/touch?path=rules_assets/normal_images.zip", {} },
        { "POST", "/directory/_control", R"({"mode": "wrongContent"})" },
        { "GET", "/directory/_log", {} },
        // Percent-encoded, the path is the same control path.
        { "GET", "/%5Fcontrol/requests", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Each case is sent twice, once with no token header and once with the wrong token, and
        // both must get 403.
        for (const QByteArray &given : { QByteArray(), wrong }) {
            const HttpResponse refused = sendTo(*s_server, QString::fromLatin1(c.method), QString::fromLatin1(c.path), given, c.body);
            EXPECT_EQ(refused.status, 403);
        }
    }
    // Nothing the refused requests asked for happened: no fault, the content as it was.
    EXPECT_EQ(sendTo(*s_server, "GET", "/_ping").status, 200);
    // The refused set request targeted path 2023, so its stored JSON must not contain the refused
    // body.
    const HttpResponse content = sendTo(*s_server, "GET", "/db/2023.json");
    EXPECT_EQ(content.status, 200);
    EXPECT_FALSE(content.body.contains("hijacked"));

    // With the token, the same endpoints work.
    EXPECT_EQ(sendTo(*s_server, "GET", "/_control/requests", token).status, 200);
    EXPECT_EQ(sendTo(*s_server, "GET", "/directory/_log", token).status, 200);
    EXPECT_EQ(sendTo(*s_server, "POST", "/_control/reset", token).status, 200);
}

TEST_F(LoopbackProgramTest, BodiesOverTheCapAreRefused)
{
    const QByteArray token = s_server->controlToken();
    // The result is a JSON string of n letters plus two quotes. For 1024 * 1024, that is 1048578
    // bytes.
    auto jsonText = [](qsizetype bytes) { return '"' + QByteArray(bytes, 'a') + '"'; };
    EXPECT_EQ(sendTo(*s_server, "POST", "/db/_control/set?path=big", token, jsonText(1024 * 1024)).status, 200);
    // A 1 MiB body is accepted and a 17 MiB body is refused, so the cap lies between the two.
    const HttpResponse huge = sendTo(*s_server, "POST", "/db/_control/set?path=big", token, jsonText(17 * 1024 * 1024));
    EXPECT_EQ(huge.status, 413);
    // The refused body never replaced the stored value.
    const qsizetype stored = sendTo(*s_server, "GET", "/db/big.json").body.size();
    // A stored size between 1 MiB and 2 MiB can only be the first value, not the refused 17 MiB
    // one.
    EXPECT_GT(stored, 1024 * 1024);
    EXPECT_LT(stored, 2 * 1024 * 1024);
}

TEST_F(LoopbackProgramTest, SlowClientsNeitherStarveOthersNorStayForever)
{
    // 64 clients that connect and then send nothing (not even a TLS hello).
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // All 64 connections stay open while the ping is sent, so the ping proves that idle clients do
    // not take every slot.
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(s_server->port()));
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sendTo(*s_server, "GET", "/_ping").status, 200);
    EXPECT_LT(clock.elapsed(), 3000);

    // The server drops an idle client after its time-out (5 s).
    EXPECT_TRUE(idle.front()->state() == QAbstractSocket::UnconnectedState || idle.front()->waitForDisconnected(10000));
}

TEST_F(LoopbackProgramTest, RequestLogsKeepOnlyTheNewestEntries)
{
    // A private server keeps the limit and its log apart from the shared suite server.
    LoopbackServer own;
    ASSERT_TRUE(own.start(QString(), { QStringLiteral("--log-limit"), QStringLiteral("3") }));
    // Ten requests alternate between the two services, five of each.
    for (int i = 1; i <= 5; ++i) {
        sendTo(own, "GET", QStringLiteral("/config/config.json?n=%1").arg(i));
        sendTo(own, "GET", QStringLiteral("/directory/Quarn-App-Suite/ws/golfClubsSearch.php?n=%1").arg(i));
    }
    const QJsonArray requests = own.requests();
    // The shared log keeps the last three of the ten requests: the directory request of round 4
    // and both requests of round 5. So the first entry has n=4 and the last has n=5.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).toObject().value("query").toString(), QStringLiteral("n=4"));
    EXPECT_EQ(requests.at(2).toObject().value("query").toString(), QStringLiteral("n=5"));
    // The directory service keeps its own log, capped at the same three entries.
    const QByteArray directoryLog = own.control("GET", "/directory/_log").body;
    EXPECT_EQ(QJsonDocument::fromJson(directoryLog).array().size(), 3) << directoryLog.toStdString();
}

TEST(LoopbackProgramStartTest, TheTokenFileIsPrivateAndTheTokenNeverPrinted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tokenFile = dir.filePath(QStringLiteral("token"));
    QProcess program;
    program.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable means the child cannot inherit a token from the test's
        // environment.
        environment.remove(QStringLiteral("PINLORE_LOOPBACK_TOKEN"));
        return environment;
    }());
    // The server certificate and key lie in the same folder as the CA file.
    const QString tls = QFileInfo(LoopbackServer::caFile()).path();
    const int port = startProgram(program,
        { QStringLiteral("--token-file"), tokenFile, QStringLiteral("--tls"), tls + QStringLiteral("/server.pem"),
            tls + QStringLiteral("/server.key"), QStringLiteral("--exit-with-parent") });
    ASSERT_GT(port, 0);
    const QFileDevice::Permissions permissions = QFile::permissions(tokenFile);
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Only the owner may read or write the file. No group or other bit may be set.
    EXPECT_FALSE(permissions
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    QFile file(tokenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray token = file.readAll();
    EXPECT_GE(token.size(), 32);

    // This stays set for the rest of the test process, so HttpClient trusts the test CA from here
    // on.
    qputenv("PINLORE_HTTP_CA_FILE", LoopbackServer::caFile().toLocal8Bit());
    HttpRequest request;
    request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/_control/requests").arg(port));
    request.headers.append({ "X-Pinlore-Control-Token", token });
    request.timeoutSeconds = 10;
    EXPECT_EQ(send(request).status, 200);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    // After the program ends, readAll returns whatever it still printed, and the token must not
    // appear in it.
    EXPECT_FALSE(program.readAll().contains(token));
}

// Every stop of the run command's services waits for this: a client's idle
// keep-alive connection must not hold the program for its time-out (5 s).
TEST(LoopbackProgramStartTest, StopClosesIdleConnectionsAtOnce)
{
    QProcess program;
    const int port = startProgram(program, { QStringLiteral("--exit-with-parent") });
    ASSERT_GT(port, 0);
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(idle.waitForConnected(10000));
    // Keep-alive leaves the connection open and idle once the answer has arrived. That idle
    // connection is what the stop must not wait for.
    idle.write("GET /_ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    QByteArray answer;
    // Reading stops at the end of the headers; the ping's body is not needed.
    while (!answer.contains("\r\n\r\n") && idle.waitForReadyRead(10000))
        answer += idle.readAll();
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();

    QElapsedTimer clock;
    clock.start();
    // On Unix, terminate sends SIGTERM. The timer measures only the stop, not the setup before it.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    // About 100 ms when idle; the bound leaves a busy machine room and stays
    // well below the time-out it guards against.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(idle.state() == QAbstractSocket::UnconnectedState || idle.waitForDisconnected(10000));
}

TEST(LoopbackProgramStartTest, TerminationRightAfterThePortIsPrintedIsNotLost)
{
    // The race between printing the port and handling the signal may not show in a single try, so
    // the test repeats five times.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QProcess program;
        ASSERT_GT(startProgram(program, { QStringLiteral("--exit-with-parent") }), 0);
        ::kill(pid_t(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(3000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

} // namespace

namespace {

// The test CA that clients trust may vouch only for this machine, and no one
// can make new certificates with it: its key is gone.
TEST(LoopbackCertificateTest, TheTestAuthorityIsLimitedToThisMachine)
{
    // fromPath reads every certificate in the file, so exactly one means a single authority.
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(LoopbackServer::caFile());
    ASSERT_EQ(authorities.size(), 1);
    QStringList constraints;
    for (const QSslCertificateExtension &extension : authorities.first().extensions()) {
        if (extension.name() == QLatin1String("nameConstraints")) {
            // The constraint must be critical, or clients that do not understand it could ignore
            // it.
            EXPECT_TRUE(extension.isCritical());
            constraints << extension.value().toString();
        }
    }
    ASSERT_EQ(constraints.size(), 1);
    // simplified collapses the line breaks and runs of spaces in the printed extension, so the
    // substring checks below do not depend on layout.
    const QString text = constraints.first().simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Permitted"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Excluded"))) << text.toStdString();
    // Exactly the three names of this machine.
    EXPECT_EQ(text.count(QStringLiteral("DNS:")) + text.count(QStringLiteral("IP:")), 3) << text.toStdString();
    // The entries are the IPv4 loopback /8 and the IPv6 loopback written in full. The text after
    // the slash is its mask.
    for (const char *name : { "DNS:localhost", "IP:127.0.0.0/255.0.0.0", "IP:0:0:0:0:0:0:0:1/" })
        EXPECT_TRUE(text.contains(QLatin1String(name), Qt::CaseInsensitive)) << name << " in " << text.toStdString();
    // Without the key beside the certificate, no new certificate can be signed with this
    // authority.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(LoopbackServer::caFile()).path() + QStringLiteral("/ca.key")));
}

} // namespace
