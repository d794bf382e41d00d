#include "ParseBackend.h"
#include "ProcessTable.h"
#include "RawExchange.h"
#include "TestPaths.h"

#include "AppConfig.h"
#include "HttpClient.h"
#include "ParseClient.h"
#include "QtMessages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <future>
#include <random>

// The account backend as any client on this machine meets it: its account
// policy, and the secrets of its start-up kept off every command line.

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every process's command line on the machine, its arguments joined by spaces.
QStringList allCommandLines()
{
    QStringList lines;
    for (const int pid : ProcessTable::ids())
        lines.append(ProcessTable::commandLine(pid));
    return lines;
}

// How many programs on the machine run with all of `parts` in their command
// line. A script's forks (subshells, command substitutions, the moment before
// a child's exec) share its command line for a while, so a process whose
// parent matches too is the same program and not counted.
int programsRunning(const QStringList &parts)
{
    QHash<int, int> parentOf;
    for (const int pid : ProcessTable::ids()) {
        const QString line = ProcessTable::commandLine(pid);
        if (!line.isEmpty() && std::all_of(parts.begin(), parts.end(), [&](const QString &part) {
                return line.contains(part);
            }))
            parentOf.insert(pid, ProcessTable::parentOf(pid));
    }
    return int(std::count_if(
        parentOf.cbegin(), parentOf.cend(), [&](int parent) { return !parentOf.contains(parent); }));
}

// The shared test backend's address without its mount path ("/parse").
QString serverRoot()
{
    QString url = ParseBackend::shared().serverUrl();
    url.chop(QStringLiteral("/parse").size());
    return url;
}

// One request to the shared test backend, as a client with the app's keys;
// `path` from the server's root.
HttpResponse callAtRoot(const QString &method, const QString &path, const QByteArray &body,
    const QByteArray &contentType = "application/json", const QByteArray &session = {})
{
    const ParseBackend &backend = ParseBackend::shared();
    HttpRequest request;
    request.method = method;
    request.url = QUrl(serverRoot() + path);
    request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Client-Key", backend.clientKey().toUtf8() }, { "Content-Type", contentType } };
    if (!session.isEmpty())
        request.headers.append({ "X-Parse-Session-Token", session });
    request.body = body;
    request.timeoutSeconds = 30;
    // The client must not run on the main thread.
    return std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
}

// One request below the mount path.
HttpResponse call(const QString &method, const QString &path, const QByteArray &body,
    const QByteArray &contentType = "application/json", const QByteArray &session = {})
{
    return callAtRoot(method, QStringLiteral("/parse") + path, body, contentType, session);
}

// Whether the server still answers its health check. "Not ready" (503) is
// the server answering that its database was slow to answer (on a busy
// machine PostgreSQL can stall for seconds), so it is asked again; a server
// that went away answers nothing at all.
bool serverAnswers()
{
    for (int tries = 0; tries < 30; ++tries) {
        const HttpResponse health = callAtRoot(QStringLiteral("GET"), QStringLiteral("/parse/health"), {});
        if (health.status == 200)
            return health.body.contains("ok");
        if (health.status != 503)
            return false;
    }
    return false;
}

int errorCode(const HttpResponse &response)
{
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("code")).toInt();
}

// A refusal as the client's fault (4xx with a Parse code, when the answer
// has a body to name it in) that leaves the server answering.
void expectRefusedAndServerAnswers(const HttpResponse &response, bool withCode = true)
{
    EXPECT_GE(response.status, 400) << response.body.toStdString();
    EXPECT_LT(response.status, 500) << response.body.toStdString();
    if (withCode) {
        EXPECT_NE(errorCode(response), 0) << response.body.toStdString();
    }
    ASSERT_TRUE(serverAnswers()) << "the server stopped answering";
}

QByteArray userBody(const QString &address, const QString &password)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("username"), address },
                             { QStringLiteral("email"), address }, { QStringLiteral("password"), password } })
        .toJson(QJsonDocument::Compact);
}

class BackendPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ParseBackend::shared().isRunning()) << ParseBackend::shared().error().toStdString();
    }
};

TEST_F(BackendPolicyTest, PasswordsNeedEightCharacters)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("short"));
    const HttpResponse seven
        = call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "1234567"));
    EXPECT_EQ(seven.status, 400);
    EXPECT_EQ(errorCode(seven), 142) << seven.body.toStdString(); // validation error
    // Eight code points, even where they take more bytes.
    EXPECT_EQ(
        call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, QStringLiteral("äöüßäöüß")))
            .status,
        201);
}

// Wrong passwords never lock an account (anyone could lock its owner out,
// and the lock-out's answer told that the address has one): a wrong password
// and an unknown address get one and the same answer.
TEST_F(BackendPolicyTest, WrongPasswordsNeitherLockTheOwnerOutNorTellTheAddressHasAnAccount)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("owner"));
    ASSERT_EQ(
        call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "right-one")).status, 201);
    const HttpResponse unknown = call(QStringLiteral("POST"), QStringLiteral("/login"),
        userBody(ParseBackend::uniqueAddress(QStringLiteral("nobody")), "wrong-one"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(errorCode(unknown), 101) << unknown.body.toStdString(); // object not found
    for (int attempt = 0; attempt < 6; ++attempt) {
        const HttpResponse wrong
            = call(QStringLiteral("POST"), QStringLiteral("/login"), userBody(address, "wrong-one"));
        EXPECT_EQ(wrong.status, unknown.status);
        EXPECT_EQ(wrong.body, unknown.body);
    }
    EXPECT_EQ(
        call(QStringLiteral("POST"), QStringLiteral("/login"), userBody(address, "right-one")).status, 200);
}

// A loopback address other than 127.0.0.1 (which the test backend leaves
// out of its limits), new for each call: every address in 127.0.0.0/8 reaches
// the server, which tells its clients apart by it.
QHostAddress anotherLoopbackAddress()
{
    QRandomGenerator *random = QRandomGenerator::global();
    return QHostAddress(QStringLiteral("127.%1.%2.%3")
                            .arg(random->bounded(1, 255))
                            .arg(random->bounded(0, 256))
                            .arg(random->bounded(1, 255)));
}

// One request with the app's keys, from `source`, over HTTP/1.0. `target`
// is the request line's address as sent, in any form. Any method carries
// the body it is given, a GET or HEAD too (the app's client sends none with
// them).
HttpResponse callTargetFrom(const QHostAddress &source, const QString &method, const QByteArray &target,
    const QByteArray &body = {}, const QByteArray &session = {})
{
    const ParseBackend &backend = ParseBackend::shared();
    return rawExchangeFrom(source, quint16(QUrl(backend.serverUrl()).port()),
        method.toLatin1() + ' ' + target + " HTTP/1.0\r\n" + "Host: 127.0.0.1\r\nX-Parse-Application-Id: "
            + backend.applicationId().toLatin1() + "\r\nX-Parse-Client-Key: " + backend.clientKey().toLatin1()
            + (session.isEmpty() ? QByteArray() : "\r\nX-Parse-Session-Token: " + session)
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body,
        std::chrono::seconds(30));
}

// One request below the mount path, from `source`.
HttpResponse callFrom(const QHostAddress &source, const QString &method, const QString &pathAndQuery,
    const QByteArray &body = {}, const QByteArray &session = {})
{
    const QUrl server(ParseBackend::shared().serverUrl());
    return callTargetFrom(source, method, server.path().toLatin1() + pathAndQuery.toLatin1(), body, session);
}

// parse-server refuses a client address's requests beyond its limits (429),
// and another address goes on: attempts at a password (however the path is
// written) and requests of any kind.
TEST_F(BackendPolicyTest, EachClientAddressHasItsOwnLimits)
{
    QFile configuration(ParseBackend::shared().configPath());
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
    const QJsonObject limits = QJsonDocument::fromJson(configuration.readAll()).object();
    const int signIns = limits.value(QStringLiteral("signInLimit")).toInt();
    const int requests = limits.value(QStringLiteral("requestLimit")).toInt();
    ASSERT_GT(signIns, 0);
    ASSERT_GT(requests, 0);
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("guessed"));
    ASSERT_EQ(
        call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "right-one")).status, 201);

    const QHostAddress guesser = anotherLoopbackAddress();
    for (int attempt = 0; attempt < signIns; ++attempt)
        ASSERT_EQ(callFrom(guesser, QStringLiteral("POST"), QStringLiteral("/login"),
                      userBody(address, "wrong-one"))
                      .status,
            404)
            << "attempt " << attempt;
    const QByteArray right = userBody(address, "right-one");
    const QString query = QStringLiteral("?username=%1&password=right-one").arg(address);
    for (const auto &[method, path] : { std::pair { "POST", "/login" }, { "POST", "//login" },
             { "POST", "/Login/" }, { "POST", "/login?x=1" }, { "GET", "/verifyPassword" } }) {
        SCOPED_TRACE(path);
        // A GET carries the password in its address (a GET with a body is
        // refused before any limit is counted).
        const bool isGet = QLatin1String(method) == QLatin1String("GET");
        const HttpResponse refused = callFrom(guesser, QString::fromLatin1(method),
            QString::fromLatin1(path) + (isGet ? query : QString()), isGet ? QByteArray() : right);
        EXPECT_EQ(refused.status, 429) << refused.body.toStdString();
        EXPECT_NE(errorCode(refused), 0) << refused.body.toStdString();
    }
    EXPECT_EQ(
        callFrom(anotherLoopbackAddress(), QStringLiteral("POST"), QStringLiteral("/login"), right).status,
        200);

    // Sign-ups tell whether an address is taken: they are counted too.
    const QHostAddress prober = anotherLoopbackAddress();
    for (int attempt = 0; attempt < signIns; ++attempt)
        ASSERT_EQ(callFrom(prober, QStringLiteral("POST"), QStringLiteral("/users"),
                      userBody(ParseBackend::uniqueAddress(QStringLiteral("probe")), "probe-pass"))
                      .status,
            201)
            << "attempt " << attempt;
    EXPECT_EQ(callFrom(prober, QStringLiteral("POST"), QStringLiteral("/classes/_User"),
                  userBody(ParseBackend::uniqueAddress(QStringLiteral("probe")), "probe-pass"))
                  .status,
        429);

    const QHostAddress busy = anotherLoopbackAddress();
    const QString clubs = QStringLiteral("/classes/golf_clubs?limit=1");
    for (int request = 0; request < requests; ++request)
        ASSERT_EQ(callFrom(busy, QStringLiteral("GET"), clubs).status, 200) << "request " << request;
    EXPECT_EQ(callFrom(busy, QStringLiteral("GET"), clubs).status, 429);
    EXPECT_EQ(callFrom(anotherLoopbackAddress(), QStringLiteral("GET"), clubs).status, 200);
}

// The limit on attempts per client address.
int signInLimit()
{
    QFile configuration(ParseBackend::shared().configPath());
    return configuration.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(configuration.readAll())
                                                         .object()
                                                         .value(QStringLiteral("signInLimit"))
                                                         .toInt()
                                                   : 0;
}

// Each limit on attempts counts a request whatever the spelling of its
// address (Node serves all of these alike): from a client address that has
// used its attempts in one spelling, the next request in that spelling is
// refused, the right password among them. Before, the absolute form and
// escapes in a class name were served but never counted.
TEST_F(BackendPolicyTest, EveryLimitCountsEverySpellingOfTheAddress)
{
    const int signIns = signInLimit();
    ASSERT_GT(signIns, 0);
    const QString owner = ParseBackend::uniqueAddress(QStringLiteral("spelled"));
    ASSERT_EQ(
        call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(owner, "right-one")).status, 201);
    const QUrl server(ParseBackend::shared().serverUrl());
    const QByteArray authority = server.host().toLatin1() + ':' + QByteArray::number(server.port());

    // Route words in capitals; class names keep their case.
    const auto upper = [](const QByteArray &route) {
        QByteArrayList segments = route.split('/');
        for (QByteArray &segment : segments)
            segment = segment.startsWith('_') ? segment : segment.toUpper();
        return segments.join('/');
    };
    // Every character but the slashes as a percent-escape.
    const auto escaped = [](const QByteArray &route) {
        QByteArray out;
        for (const char c : route)
            out += c == '/' ? QByteArray("/") : '%' + QByteArray(1, c).toHex().toUpper();
        return out;
    };
    struct Spelling
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> spell;
    };
    const Spelling spellings[] = {
        { "as the app writes it", [](const QByteArray &route) { return "/parse/" + route; } },
        { "absolute form",
            [&](const QByteArray &route) { return "http://" + authority + "/parse/" + route; } },
        { "absolute form with a user part",
            [&](const QByteArray &route) { return "http://guesser:x@" + authority + "/parse/" + route; } },
        { "upper case", [&](const QByteArray &route) { return "/PARSE/" + upper(route); } },
        { "doubled slashes", [](QByteArray route) { return "//parse//" + route.replace("/", "//"); } },
        { "a trailing slash", [](const QByteArray &route) { return "/parse/" + route + '/'; } },
        { "percent-escapes", [&](const QByteArray &route) { return "/parse/" + escaped(route); } },
        { "a query string", [](const QByteArray &route) { return "/parse/" + route + "?x=1"; } },
        { "all of them",
            [&](const QByteArray &route) {
                return "http://guesser@" + authority + "//PARSE//" + escaped(upper(route)) + "/?x=1";
            } },
    };

    // A limited route: a request it serves (new each time it is asked for),
    // and an attempt that costs the server little but counts all the same.
    struct Request
    {
        QByteArray query;
        QByteArray body;
    };
    struct Route
    {
        const char *name;
        const char *method;
        QByteArray route;
        std::function<Request()> served;
        Request attempt;
        int servedStatus;
    };
    const QByteArray ownerName = owner.toUtf8();
    const auto signUp = [] {
        return Request { {}, userBody(ParseBackend::uniqueAddress(QStringLiteral("probe")), "probe-pass") };
    };
    const Route routes[] = {
        { "log-in", "POST", "login",
            [&] {
                return Request { {}, userBody(owner, "right-one") };
            },
            { {}, R"({"username":")" + ownerName + "\"}" }, 200 },
        { "password check", "GET", "verifyPassword",
            [&] {
                return Request { "username=" + ownerName + "&password=right-one", {} };
            },
            { "username=" + ownerName, {} }, 200 },
        { "sign-up", "POST", "users", signUp, { {}, "{}" }, 201 },
        { "sign-up as the user class", "POST", "classes/_User", signUp, { {}, "{}" }, 201 },
        { "sign-up standing for \"post\"", "POST", "users",
            [&] {
                Request request = signUp();
                request.body = R"({"_method":"post",)" + request.body.mid(1);
                return request;
            },
            { {}, R"({"_method":"post"})" }, 201 },
        { "password reset", "POST", "requestPasswordReset",
            [] {
                return Request { {},
                    R"({"email":")" + ParseBackend::uniqueAddress(QStringLiteral("reset")).toUtf8() + "\"}" };
            },
            { {}, "{}" }, 200 },
    };

    // Each cell from a client address of its own, the routes side by side.
    struct Cell
    {
        std::string name;
        int servedStatus = 0;
        HttpResponse first;
        int counted = 0;
        HttpResponse past;
    };
    std::vector<std::future<std::vector<Cell>>> byRoute;
    for (const Route &route : routes) {
        byRoute.push_back(std::async(std::launch::async, [&, route = &route] {
            std::vector<Cell> cells;
            for (const Spelling &spelling : spellings) {
                const QByteArray target = spelling.spell(route->route);
                const auto send = [&](const QHostAddress &from, const Request &request) {
                    const QByteArray query = request.query.isEmpty()
                        ? QByteArray()
                        : (target.contains('?') ? '&' : '?') + request.query;
                    return callTargetFrom(
                        from, QString::fromLatin1(route->method), target + query, request.body);
                };
                const QHostAddress from = anotherLoopbackAddress();
                Cell cell;
                cell.name = std::string(route->name) + ", " + spelling.name;
                cell.servedStatus = route->servedStatus;
                cell.first = send(from, route->served());
                cell.counted = 1;
                while (cell.counted < signIns && send(from, route->attempt).status != 429)
                    ++cell.counted;
                cell.past = send(from, route->served());
                cells.push_back(cell);
            }
            return cells;
        }));
    }
    for (auto &route : byRoute) {
        for (const Cell &cell : route.get()) {
            SCOPED_TRACE(cell.name);
            // The spelling reaches the route, and every request in it counts.
            EXPECT_EQ(cell.first.status, cell.servedStatus) << cell.first.body.toStdString();
            EXPECT_EQ(cell.counted, signIns);
            EXPECT_EQ(cell.past.status, 429) << cell.past.body.toStdString();
            EXPECT_NE(errorCode(cell.past), 0) << cell.past.body.toStdString();
        }
    }
}

TEST_F(BackendPolicyTest, ClientsCannotMakeAnonymousUsersRolesInstallationsOrPages)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("member"));
    const HttpResponse member
        = call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "member-pass"));
    ASSERT_EQ(member.status, 201);
    const QByteArray session = QJsonDocument::fromJson(member.body)
                                   .object()
                                   .value(QStringLiteral("sessionToken"))
                                   .toString()
                                   .toUtf8();
    ASSERT_FALSE(session.isEmpty());

    struct Case
    {
        const char *name;
        QString path;
        QByteArray body;
        QByteArray contentType;
    };
    const Case cases[] = {
        { "anonymous sign-up", QStringLiteral("/users"),
            R"({"authData":{"anonymous":{"id":"0f2a7f1e-1111-4a4a-9a9a-123456789abc"}}})",
            "application/json" },
        { "role", QStringLiteral("/roles"), R"({"name":"admins","ACL":{"*":{"read":true}}})",
            "application/json" },
        { "installation", QStringLiteral("/installations"),
            R"({"deviceType":"android","installationId":"0f2a7f1e-1111-4a4a-9a9a-123456789abc"})",
            "application/json" },
        // Stored files are served from the backend's own address: never as a page.
        { "page", QStringLiteral("/files/page.html"), "<script>alert(1)</script>", "text/html" },
        { "page by type", QStringLiteral("/files/page"), "<script>alert(1)</script>", "text/html" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &token : { QByteArray(), session }) {
            const HttpResponse response = call(QStringLiteral("POST"), c.path, c.body, c.contentType, token);
            EXPECT_GE(response.status, 400) << response.body.toStdString();
            EXPECT_NE(errorCode(response), 0) << response.body.toStdString();
        }
    }
    // Nor read the roles.
    EXPECT_GE(
        call(QStringLiteral("GET"), QStringLiteral("/roles"), {}, "application/json", session).status, 400);
    // Files (an archived round's documents) only with a session.
    EXPECT_GE(
        call(QStringLiteral("POST"), QStringLiteral("/files/note.txt"), "hello", "text/plain").status, 400);
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/files/note.txt"), "hello", "text/plain", session)
                  .status,
        201);
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A new account: its id and session.
struct Member
{
    QString id;
    QByteArray session;
};
Member signUp(const QString &stem)
{
    const QString address = ParseBackend::uniqueAddress(stem);
    const HttpResponse response
        = call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "member-pass"));
    EXPECT_EQ(response.status, 201) << response.body.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(response.body).object();
    return { object.value(QStringLiteral("objectId")).toString(),
        object.value(QStringLiteral("sessionToken")).toString().toUtf8() };
}

QJsonObject userPointer(const QString &id)
{
    return { { QStringLiteral("__type"), QStringLiteral("Pointer") },
        { QStringLiteral("className"), QStringLiteral("_User") }, { QStringLiteral("objectId"), id } };
}

// Content no user may write (a club of the directory), made with the master key.
HttpResponse createAsAdministrator(const QString &className, const QJsonObject &fields)
{
    const ParseBackend &backend = ParseBackend::shared();
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.url = QUrl(backend.serverUrl() + QStringLiteral("/classes/") + className);
    request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Master-Key", backend.masterKey().toUtf8() }, { "Content-Type", "application/json" } };
    request.body = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    request.timeoutSeconds = 30;
    return std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
}

// An object as the server stores it (read with the master key).
QJsonObject storedObject(const QString &className, const QString &objectId)
{
    const ParseBackend &backend = ParseBackend::shared();
    HttpRequest request;
    request.url
        = QUrl(backend.serverUrl() + QStringLiteral("/classes/") + className + QLatin1Char('/') + objectId);
    request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Master-Key", backend.masterKey().toUtf8() } };
    request.timeoutSeconds = 30;
    const HttpResponse response
        = std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
    return QJsonDocument::fromJson(response.body).object();
}

TEST_F(BackendPolicyTest, AnAccountIsItsAddress)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("owner"));
    const QString other = ParseBackend::uniqueAddress(QStringLiteral("victim"));
    const QByteArray password = "member-pass";
    // No address, or someone else's address as the user name: refused.
    const HttpResponse noAddress = call(QStringLiteral("POST"), QStringLiteral("/users"),
        json({ { QStringLiteral("username"), address },
            { QStringLiteral("password"), QString::fromUtf8(password) } }));
    EXPECT_EQ(noAddress.status, 400) << noAddress.body.toStdString();
    const HttpResponse takenName = call(QStringLiteral("POST"), QStringLiteral("/users"),
        json({ { QStringLiteral("username"), other }, { QStringLiteral("email"), address },
            { QStringLiteral("password"), QString::fromUtf8(password) } }));
    EXPECT_EQ(takenName.status, 400) << takenName.body.toStdString();
    // The victim can still sign up with the address.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(other, password)).status, 201);

    const HttpResponse made
        = call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, password));
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QJsonObject user = QJsonDocument::fromJson(made.body).object();
    const QString path = QStringLiteral("/users/") + user.value(QStringLiteral("objectId")).toString();
    const QByteArray session = user.value(QStringLiteral("sessionToken")).toString().toUtf8();
    const QString moved = ParseBackend::uniqueAddress(QStringLiteral("moved"));
    // A change keeps the name and the address one.
    EXPECT_EQ(call(QStringLiteral("PUT"), path, json({ { QStringLiteral("username"), moved } }),
                  "application/json", session)
                  .status,
        400);
    EXPECT_EQ(call(QStringLiteral("PUT"), path, json({ { QStringLiteral("email"), moved } }),
                  "application/json", session)
                  .status,
        400);
    EXPECT_EQ(call(QStringLiteral("PUT"), path,
                  json({ { QStringLiteral("username"), moved }, { QStringLiteral("email"), moved } }),
                  "application/json", session)
                  .status,
        200);
}

// Requests the server refuses are the client's fault (4xx) with a Parse
// error code, never an internal error.
TEST_F(BackendPolicyTest, RefusedRequestsAnswerAsClientErrors)
{
    const Member alice = signUp(QStringLiteral("alice"));
    const Member bob = signUp(QStringLiteral("bob"));
    const HttpResponse made = call(QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
        json({ { QStringLiteral("player_name"), QStringLiteral("Anna") } }), "application/json",
        alice.session);
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QString playerPath = QStringLiteral("/parse/classes/User_Favorites_Players/")
        + QJsonDocument::fromJson(made.body).object().value(QStringLiteral("objectId")).toString();

    struct Case
    {
        const char *name;
        QString method;
        QString path;
        QByteArray body;
        QByteArray session;
    };
    const QString nulAddress
        = QStringLiteral("nul") + QChar(0) + ParseBackend::uniqueAddress(QStringLiteral("x"));
    const Case cases[] = {
        { "authData on a user update", QStringLiteral("PUT"), QStringLiteral("/users/") + alice.id,
            R"({"authData":{"facebook":{"id":"1","access_token":"x"}}})", alice.session },
        { "a NUL in a saved text", QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
            R"({"player_name":"An\u0000na"})", alice.session },
        { "a NUL in a user's field", QStringLiteral("PUT"), QStringLiteral("/users/") + alice.id,
            R"({"sCountryName":"D\u0000E"})", alice.session },
        { "a NUL in a sign-up", QStringLiteral("POST"), QStringLiteral("/users"),
            userBody(nulAddress, "member-pass"), {} },
        { "a NUL in a query", QStringLiteral("GET"),
            QStringLiteral(
                "/classes/User_Favorites_Players?where=%7B%22player_name%22%3A%22a%5Cu0000b%22%7D"),
            {}, alice.session },
        // A file without its address made the save rules' answer end the server.
        { "a file where a text belongs", QStringLiteral("POST"),
            QStringLiteral("/classes/User_Favorites_Players"),
            R"({"player_name":{"__type":"File","name":"x.txt"}})", alice.session },
        { "a file on a user", QStringLiteral("PUT"), QStringLiteral("/users/") + alice.id,
            R"({"sCountryName":{"__type":"File","name":"x.txt"}})", alice.session },
        { "a batch on another user's object", QStringLiteral("POST"), QStringLiteral("/batch"),
            json({ { QStringLiteral("requests"),
                QJsonArray { QJsonObject { { QStringLiteral("method"), QStringLiteral("PUT") },
                    { QStringLiteral("path"), playerPath },
                    { QStringLiteral("body"),
                        QJsonObject { { QStringLiteral("player_name"), QStringLiteral("Bob's") } } } } } } }),
            bob.session },
        { "a batch deleting it", QStringLiteral("POST"), QStringLiteral("/batch"),
            json({ { QStringLiteral("requests"),
                QJsonArray { QJsonObject { { QStringLiteral("method"), QStringLiteral("DELETE") },
                    { QStringLiteral("path"), playerPath } } } } }),
            bob.session },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            expectRefusedAndServerAnswers(call(c.method, c.path, c.body, "application/json", c.session)));
    }
    // Alice's favourite is as it was.
    EXPECT_EQ(storedObject(QStringLiteral("User_Favorites_Players"), playerPath.section(QLatin1Char('/'), -1))
                  .value(QStringLiteral("player_name"))
                  .toString(),
        QStringLiteral("Anna"));
}

// Requests that ended the server or answered 500, with no account or with
// one: each is the client's fault (4xx with a Parse code), and the server
// answers afterwards. Paths in any case reach the same routes as in lower
// case, so they meet the same rules.
TEST_F(BackendPolicyTest, DamagingRequestsAnswerAsClientErrorsAndTheServerStays)
{
    const Member alice = signUp(QStringLiteral("damage"));
    const HttpResponse made = call(QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
        json({ { QStringLiteral("player_name"), QStringLiteral("Anna") } }), "application/json",
        alice.session);
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QString player = QStringLiteral("/parse/classes/User_Favorites_Players/")
        + QJsonDocument::fromJson(made.body).object().value(QStringLiteral("objectId")).toString();
    const QString players = QStringLiteral("/parse/classes/User_Favorites_Players");
    const QString me = QStringLiteral("/parse/users/") + alice.id;
    // A club in the directory, so that conditions on its fields meet a row:
    // the database reads a field's value only then.
    const HttpResponse club = createAsAdministrator(QStringLiteral("golf_clubs"),
        { { QStringLiteral("full_official_name"), QStringLiteral("Golfclub Damage Test (sample)") },
            { QStringLiteral("city_town"), QStringLiteral("Hannover") },
            { QStringLiteral("location"),
                QJsonObject { { QStringLiteral("__type"), QStringLiteral("GeoPoint") },
                    { QStringLiteral("latitude"), 52.37 }, { QStringLiteral("longitude"), 9.73 } } } });
    ASSERT_EQ(club.status, 201) << club.body.toStdString();
    const QByteArray noDate = R"({"__type":"Date","iso":"xx"})";
    const QByteArray noDay = R"({"__type":"Date","iso":"2024-13-45T00:00:00Z"})";
    const auto signUpWith = [](const QByteArray &field) {
        const QString address = ParseBackend::uniqueAddress(QStringLiteral("date"));
        return R"({"username":")" + address.toUtf8() + R"(","email":")" + address.toUtf8()
            + R"(","password":"member-pass",)" + field + "}";
    };
    // A query's "where", percent-encoded for the address.
    const auto where = [](const QByteArray &condition) {
        return QString::fromLatin1(QByteArray("?where=") + QUrl::toPercentEncoding(condition));
    };
    // A find in a body (a POST that stands for a GET) with the given "where".
    const auto findBody
        = [](const QByteArray &condition) { return R"({"_method":"GET","where":)" + condition + "}"; };
    const QString clubs = QStringLiteral("/parse/classes/golf_clubs");
    QByteArrayList branchList;
    for (int i = 0; i < 40000; ++i)
        branchList << R"({"city_town":"x)" + QByteArray::number(i) + "\"}";
    const QByteArray branches = branchList.join(',');
    QByteArrayList valueList;
    for (int i = 0; i < 300000; ++i)
        valueList << "\"" + QByteArray::number(i) + "\"";
    const QByteArray values = valueList.join(',');
    QStringList bracketPatternList;
    for (int i = 0; i < 12; ++i)
        bracketPatternList
            << QStringLiteral("where%5B%24or%5D%5B%1%5D%5Bcity_town%5D%5B%24regex%5D=x%1").arg(i);
    const QString bracketPatterns = bracketPatternList.join(QLatin1Char('&'));

    struct Case
    {
        const char *name;
        QString method;
        QString path;
        QByteArray body;
        QByteArray session;
    };
    const Case cases[] = {
        { "a date that is no date in a sign-up", QStringLiteral("POST"), QStringLiteral("/parse/users"),
            signUpWith(R"("sCountryName":)" + noDate), {} },
        { "a day the calendar lacks in a sign-up", QStringLiteral("POST"), QStringLiteral("/parse/users"),
            signUpWith(R"("sLanguageCode":)" + noDay), {} },
        { "a date that is no date in a saved round", QStringLiteral("POST"),
            QStringLiteral("/parse/classes/User_Archive_Data"),
            R"({"title":"Round","addedDate":)" + noDate + "}", alice.session },
        { "a date in a favourite player", QStringLiteral("PUT"), player, R"({"player_name":)" + noDay + "}",
            alice.session },
        { "a date in a user update", QStringLiteral("PUT"), me, R"({"sLanguageCode":)" + noDate + "}",
            alice.session },
        { "a file without an address, upper-case path", QStringLiteral("POST"),
            QStringLiteral("/PARSE/classes/User_Favorites_Players"),
            R"({"player_name":{"__type":"File","name":"x.txt"}})", alice.session },
        { "a NUL in a text, mixed-case path", QStringLiteral("POST"),
            QStringLiteral("/Parse/Classes/User_Favorites_Players"), R"({"player_name":"An\u0000na"})",
            alice.session },
        { "a batch, capitalised", QStringLiteral("POST"), QStringLiteral("/parse/Batch"),
            R"({"requests":[]})", alice.session },
        { "a batch, trailing slash", QStringLiteral("POST"), QStringLiteral("/parse/batch/"),
            R"({"requests":[]})", alice.session },
        { "authData, capitalised users", QStringLiteral("PUT"), QStringLiteral("/parse/Users/") + alice.id,
            R"({"authData":{"facebook":{"id":"1","access_token":"x"}}})", alice.session },
        { "authData through the user class", QStringLiteral("PUT"),
            QStringLiteral("/parse/classes/_User/") + alice.id,
            R"({"authData":{"facebook":{"id":"1","access_token":"x"}}})", alice.session },
        { "a regular expression that does not compile", QStringLiteral("GET"),
            players + where(R"({"player_name":{"$regex":"("}})"), {}, alice.session },
        { "a createdAt that is not a date", QStringLiteral("GET"),
            players + where(R"({"createdAt":{"$gt":"xx"}})"), {}, alice.session },
        { "a negative limit", QStringLiteral("GET"), players + QStringLiteral("?limit=-1"), {},
            alice.session },
        { "keys naming __proto__", QStringLiteral("GET"), players + QStringLiteral("?keys=__proto__"), {},
            alice.session },
        { "a NUL in the path", QStringLiteral("GET"), players + QStringLiteral("/a%00b"), {}, alice.session },
        { "AddRelation on user_id", QStringLiteral("PUT"), player,
            R"({"user_id":{"__op":"AddRelation","objects":[{"__type":"Pointer","className":"_User","objectId":"x1"}]}})",
            alice.session },
        { "a point off the globe in a save", QStringLiteral("PUT"), player,
            R"({"handicap":{"__type":"GeoPoint","latitude":200,"longitude":0}})", alice.session },
        { "a point off the globe in a query", QStringLiteral("GET"),
            QStringLiteral("/parse/classes/golf_clubs")
                + where(R"({"location":{"$nearSphere":{"__type":"GeoPoint","latitude":200,"longitude":0}}})"),
            {}, alice.session },
        { "an increment by a text", QStringLiteral("PUT"), player,
            R"({"handicap":{"__op":"Increment","amount":"x"}})", alice.session },
        { "a pointer without an id", QStringLiteral("PUT"), player,
            R"({"player_name":{"__type":"Pointer","className":"_User"}})", alice.session },
        { "$exists that is no yes or no", QStringLiteral("GET"),
            clubs + where(R"({"city_town":{"$exists":null}})"), {}, {} },
        { "$options that are no pattern options", QStringLiteral("GET"),
            clubs + where(R"({"city_town":{"$regex":"a","$options":5}})"), {}, {} },
        { "a search text the database can't parse", QStringLiteral("GET"),
            clubs + where(R"({"city_town":{"$text":{"$search":{"$term":"a & | b"}}}})"), {}, {} },
        { "$geoIntersects on a point", QStringLiteral("GET"),
            clubs
                + where(
                    R"({"location":{"$geoIntersects":{"$point":{"__type":"GeoPoint","latitude":1,"longitude":2}}}})"),
            {}, {} },
        { "a relation as a session's value", QStringLiteral("POST"),
            QStringLiteral("/parse/classes/_Session"),
            R"({"planted_b":{"__type":"Relation","className":"_User"}})", alice.session },
        { "a query plan in the address", QStringLiteral("GET"), clubs + QStringLiteral("?explain=true"), {},
            {} },
        { "a query plan in a body", QStringLiteral("POST"), clubs, R"({"_method":"GET","explain":true})",
            {} },
        // Far beyond what the app sends: refused before the server works on them.
        { "40,000 branches of $or", QStringLiteral("POST"), clubs, findBody(R"({"$or":[)" + branches + "]}"),
            {} },
        { "$in of 300,000 values", QStringLiteral("POST"), clubs,
            findBody(R"({"city_town":{"$in":[)" + values + "]}}"), {} },
        { "$or 20,000 deep", QStringLiteral("POST"), clubs,
            findBody(QByteArray(R"({"$or":[)").repeated(20000) + "{}" + QByteArray("]}").repeated(20000)),
            {} },
        { "a _context 100,000 deep", QStringLiteral("POST"), clubs,
            R"({"_method":"GET","_context":)" + QByteArray("[").repeated(100000)
                + QByteArray("]").repeated(100000) + "}",
            {} },
        { "a text of 19 MB in a find", QStringLiteral("POST"), clubs,
            findBody(R"({"city_town":")" + QByteArray(19 * 1024 * 1024, 'x') + "\"}"), {} },
        { "a round title of 19 MB", QStringLiteral("POST"),
            QStringLiteral("/parse/classes/User_Archive_Data"),
            R"({"title":")" + QByteArray(19 * 1024 * 1024, 'x') + "\"}", alice.session },
        { "a round title of 8,193 characters", QStringLiteral("POST"),
            QStringLiteral("/parse/classes/User_Archive_Data"),
            R"({"title":")" + QByteArray(8193, 'x') + "\"}", alice.session },
        { "a find of a text of 8,193 characters", QStringLiteral("GET"),
            clubs + where(R"({"city_town":")" + QByteArray(8193, 'x') + "\"}"), {}, {} },
        { "a find of 120 KB", QStringLiteral("POST"), clubs,
            R"({"_method":"GET","keys":[)" + QByteArrayList(10000, R"("city_town")").join(',') + "]}", {} },
        // Just beyond each bound.
        { "101 branches of $or", QStringLiteral("POST"), clubs,
            findBody(R"({"$or":[)" + QByteArrayList(101, R"({"city_town":"x"})").join(',') + "]}"), {} },
        { "$in of 1,001 values", QStringLiteral("POST"), clubs,
            findBody(R"({"city_town":{"$in":[)" + QByteArrayList(1001, R"("x")").join(',') + "]}}"), {} },
        { "11 patterns", QStringLiteral("POST"), clubs,
            findBody(R"({"$or":[)" + QByteArrayList(11, R"({"city_town":{"$regex":"x"}})").join(',') + "]}"),
            {} },
        { "1,001 values over two branches", QStringLiteral("POST"), clubs,
            findBody(R"({"$or":[{"city_town":{"$in":[)" + QByteArrayList(501, R"("x")").join(',')
                + R"(]}},{"country":{"$nin":[)" + QByteArrayList(500, R"("y")").join(',') + "]}}]}"),
            {} },
        { "a query 21 deep", QStringLiteral("POST"), clubs,
            findBody(QByteArray(R"({"$or":[)").repeated(10) + "{}" + QByteArray("]}").repeated(10)), {} },
        // parse-server loads no session for this address but to read it.
        { "a change of the own session as /sessions/me", QStringLiteral("PUT"),
            QStringLiteral("/parse/sessions/me"), "{}", alice.session },
        { "an end of the own session as /sessions/me", QStringLiteral("DELETE"),
            QStringLiteral("/parse/sessions/me"), {}, alice.session },
        { "a POST standing for a PUT of /sessions/me", QStringLiteral("POST"),
            QStringLiteral("/parse/sessions/me"), R"({"_method":"PUT"})", alice.session },
        // Address parameters in brackets reach parse-server as nested settings.
        { "a query plan in brackets", QStringLiteral("GET"), clubs + QStringLiteral("?explain%5Ba%5D=1"), {},
            {} },
        { "12 patterns in brackets", QStringLiteral("GET"), clubs + QStringLiteral("?") + bracketPatterns, {},
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(expectRefusedAndServerAnswers(
            callAtRoot(c.method, c.path, c.body, "application/json", c.session)));
    }
    // The session that /sessions/me was asked to change or end still works.
    EXPECT_EQ(
        call(QStringLiteral("GET"), QStringLiteral("/sessions/me"), {}, "application/json", alice.session)
            .status,
        200);

    // A find's settings, whatever carries them: the body of a GET or a HEAD
    // (parse-server merges it into the find), the body of a POST that stands
    // for a GET or a HEAD, and the address. A HEAD's answer has no body: its
    // status tells.
    struct Find
    {
        const char *name;
        QString className;
        QByteArray settings;
        bool fitsAnAddress = true;
    };
    const auto orOf = [](int count, const QByteArray &branch) {
        return R"({"where":{"$or":[)" + QByteArrayList(count, branch).join(',') + "]}}";
    };
    // Subqueries of this test's club alone: other tests add clubs, and the
    // subqueries of one request may match only so many.
    const QByteArray ourClub = R"({"objectId":")"
        + QJsonDocument::fromJson(club.body).object().value(QStringLiteral("objectId")).toString().toUtf8()
        + "\"}";
    const QByteArray inQuery
        = R"({"golf_clubs_id":{"$inQuery":{"className":"golf_clubs","where":)" + ourClub + "}}}";
    // `count` subqueries of all four kinds in one find of courses.
    const auto subqueries = [&](int count) {
        return R"({"where":{"$or":[)" + QByteArrayList(count - 3, inQuery).join(',')
            + R"(,{"golf_clubs_id":{"$notInQuery":{"className":"golf_clubs","where":)" + ourClub + "}}}"
            + R"(,{"name":{"$select":{"query":{"className":"golf_clubs","where":)" + ourClub
            + R"(},"key":"full_official_name"}}})"
            + R"(,{"name":{"$dontSelect":{"query":{"className":"golf_clubs","where":)" + ourClub
            + R"(},"key":"city_town"}}}]}})";
    };
    const Find finds[] = {
        { "an $or of 5,800 branches", QStringLiteral("golf_clubs"), orOf(5800, R"({"city_town":"x"})"),
            false },
        { "a query plan", QStringLiteral("golf_clubs"), R"({"explain":true})" },
        { "a query plan of the users", QStringLiteral("_User"), R"({"explain":true})" },
        { "a query plan of the sessions", QStringLiteral("_Session"), R"({"explain":true})" },
        { "300 patterns", QStringLiteral("golf_clubs"), orOf(300, R"({"city_town":{"$regex":"x"}})"), false },
        { "1,300 subqueries", QStringLiteral("golf_courses"), orOf(1300, inQuery), false },
        { "11 subqueries of four kinds", QStringLiteral("golf_courses"), subqueries(11) },
        { "a pattern that is a number", QStringLiteral("golf_clubs"),
            R"({"where":{"city_town":{"$regex":5}}})" },
        { "a pattern that is a list", QStringLiteral("golf_clubs"),
            R"({"where":{"city_town":{"$regex":["a"]}}})" },
        { "$exists null", QStringLiteral("golf_clubs"), R"({"where":{"city_town":{"$exists":null}}})" },
        { "where a number", QStringLiteral("golf_clubs"), R"({"where":5})" },
        { "$nearSphere on a text", QStringLiteral("golf_clubs"),
            R"({"where":{"city_town":{"$nearSphere":{"__type":"GeoPoint","latitude":52.4,"longitude":9.7}}}})" },
        { "a $centerSphere centred off the globe", QStringLiteral("golf_clubs"),
            R"({"where":{"location":{"$geoWithin":{"$centerSphere":[[1e308,52.4],0.1]}}}})" },
        { "a $polygon corner off the globe", QStringLiteral("golf_clubs"),
            R"({"where":{"location":{"$geoWithin":{"$polygon":[[1e308,52.4],[9.7,52.5],[9.8,52.4]]}}}})" },
        { "a $polygon corner that is no number", QStringLiteral("golf_clubs"),
            R"({"where":{"location":{"$geoWithin":{"$polygon":[["a",52.4],[9.7,52.5],[9.8,52.4]]}}}})" },
        // A query reads a polygon's corners as [longitude, latitude].
        { "a polygon whose corner is read off the globe", QStringLiteral("golf_clubs"),
            R"({"where":{"location":{"__type":"Polygon","coordinates":[[10,100],[9.7,52.5],[9.8,52.4]]}}})" },
        { "a $box of no points", QStringLiteral("golf_clubs"),
            R"({"where":{"location":{"$within":{"$box":5}}}})" },
        { "$all holding null", QStringLiteral("golf_clubs"), R"({"where":{"objectId":{"$all":[null]}}})" },
        { "a relative time on a field the class lacks", QStringLiteral("golf_clubs"),
            R"({"where":{"tee_time":{"$gt":{"$relativeTime":"2 days ago"}}}})" },
        { "a relative time that is a point", QStringLiteral("golf_clubs"),
            R"({"where":{"createdAt":{"$gt":{"$relativeTime":{"__type":"GeoPoint","latitude":1,"longitude":2}}}}})" },
        { "a list of a number and a yes for one value", QStringLiteral("golf_clubs"),
            R"({"where":{"objectId":{"$eq":[1,false]}}})" },
        { "an empty list and a list of lists", QStringLiteral("golf_clubs"),
            R"({"where":{"updatedAt":{"$in":[],"$gt":[[]]}}})" },
    };
    // A refusal as the client's fault; a HEAD's answer (and a POST's that
    // stands for one, once parse-server took it as a HEAD) has no body to
    // name the Parse code in.
    const auto expectRefused = [](const char *carrier, const HttpResponse &response, bool withBody) {
        SCOPED_TRACE(carrier);
        expectRefusedAndServerAnswers(response, withBody);
    };
    for (const Find &find : finds) {
        SCOPED_TRACE(find.name);
        const QString path = QStringLiteral("/classes/") + find.className;
        const QHostAddress here = QHostAddress::LocalHost;
        // The address's form of the settings: each a parameter of JSON text.
        QStringList parameters;
        const QJsonObject settings = QJsonDocument::fromJson(find.settings).object();
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            QByteArray value = QJsonDocument(QJsonArray { it.value() }).toJson(QJsonDocument::Compact);
            value = value.mid(1, value.size() - 2);
            parameters << it.key() + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        const QString inAddress = path + QLatin1Char('?') + parameters.join(QLatin1Char('&'));
        const auto standingFor = [&](const QByteArray &method) {
            return R"({"_method":")" + method + R"(",)" + find.settings.mid(1);
        };
        ASSERT_NO_FATAL_FAILURE(expectRefused("a GET with a body",
            callFrom(here, QStringLiteral("GET"), path, find.settings, alice.session), true));
        ASSERT_NO_FATAL_FAILURE(expectRefused("a HEAD with a body",
            callFrom(here, QStringLiteral("HEAD"), path, find.settings, alice.session), false));
        ASSERT_NO_FATAL_FAILURE(expectRefused("a POST standing for a GET",
            callFrom(here, QStringLiteral("POST"), path, standingFor("GET"), alice.session), true));
        ASSERT_NO_FATAL_FAILURE(expectRefused("a POST standing for a HEAD",
            callFrom(here, QStringLiteral("POST"), path, standingFor("HEAD"), alice.session), false));
        if (find.fitsAnAddress) {
            ASSERT_NO_FATAL_FAILURE(expectRefused("a GET with the settings in the address",
                callFrom(here, QStringLiteral("GET"), inAddress, {}, alice.session), true));
            ASSERT_NO_FATAL_FAILURE(expectRefused("a HEAD with the settings in the address",
                callFrom(here, QStringLiteral("HEAD"), inAddress, {}, alice.session), false));
        }
    }
    // Within the bounds a find is answered: a GET whose body is empty, and
    // ten subqueries.
    EXPECT_EQ(callFrom(QHostAddress::LocalHost, QStringLiteral("GET"),
                  QStringLiteral("/classes/golf_clubs?limit=1"))
                  .status,
        200);
    const HttpResponse tenSubqueries = callFrom(QHostAddress::LocalHost, QStringLiteral("POST"),
        QStringLiteral("/classes/golf_courses"), R"({"_method":"GET",)" + subqueries(10).mid(1));
    EXPECT_EQ(tenSubqueries.status, 200) << tenSubqueries.body.toStdString();

    // The favourite is as it was.
    EXPECT_EQ(storedObject(QStringLiteral("User_Favorites_Players"), player.section(QLatin1Char('/'), -1))
                  .value(QStringLiteral("player_name"))
                  .toString(),
        QStringLiteral("Anna"));
}

// Every path to a part of `operand` that an operator reads: the operand
// itself and each key of the objects in it, down to typed values.
QList<QStringList> partsOf(const QJsonValue &operand, const QStringList &at = {})
{
    QList<QStringList> parts { at };
    const QJsonObject object = operand.toObject();
    if (operand.isObject() && !object.contains(QStringLiteral("__type"))) {
        for (auto it = object.begin(); it != object.end(); ++it)
            parts += partsOf(it.value(), at + QStringList { it.key() });
    }
    return parts;
}

// `value` with its part at `path` replaced by `by`.
QJsonValue replaced(const QJsonValue &value, const QStringList &path, const QJsonValue &by)
{
    if (path.isEmpty())
        return by;
    QJsonObject object = value.toObject();
    object.insert(path.first(), replaced(object.value(path.first()), path.mid(1), by));
    return object;
}

// The server's process id, from its folder.
qint64 serverPid()
{
    QFile file(QFileInfo(ParseBackend::shared().configPath()).dir().filePath(QStringLiteral("server.pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Every operator of a query and every part of its operand, and every setting
// of a find, each given values of every kind: the server serves the find or
// refuses it as the client's fault (4xx with a Parse code), never with an
// internal error, and goes on answering. The table comes from the lists of
// operators, settings and values, not from the cases that failed.
TEST_F(BackendPolicyTest, NoValueOfAnyOperatorOrSettingOfAFindGetsAnInternalError)
{
    const qint64 server = serverPid();
    ASSERT_GT(server, 0);
    // Rows that every condition meets, so that each is read to its end.
    const QString tag = QStringLiteral("shapes-%1").arg(QRandomGenerator::global()->generate());
    const QJsonObject point { { QStringLiteral("__type"), QStringLiteral("GeoPoint") },
        { QStringLiteral("latitude"), 52.4 }, { QStringLiteral("longitude"), 9.7 } };
    const HttpResponse club = createAsAdministrator(QStringLiteral("golf_clubs"),
        { { QStringLiteral("full_official_name"), QStringLiteral("Golfclub %1 (sample)").arg(tag) },
            { QStringLiteral("city_town"), tag }, { QStringLiteral("location"), point },
            { QStringLiteral("club_location"),
                QJsonObject {
                    { QStringLiteral("latitude"), 52.4 }, { QStringLiteral("longitude"), 9.7 } } } });
    ASSERT_EQ(club.status, 201) << club.body.toStdString();
    const QString clubId
        = QJsonDocument::fromJson(club.body).object().value(QStringLiteral("objectId")).toString();
    const QJsonObject clubPointer { { QStringLiteral("__type"), QStringLiteral("Pointer") },
        { QStringLiteral("className"), QStringLiteral("golf_clubs") },
        { QStringLiteral("objectId"), clubId } };
    const HttpResponse course = createAsAdministrator(QStringLiteral("golf_courses"),
        { { QStringLiteral("golf_clubs_id"), clubPointer }, { QStringLiteral("name"), tag } });
    ASSERT_EQ(course.status, 201) << course.body.toStdString();
    const HttpResponse faq = createAsAdministrator(QStringLiteral("FAQ_Data"),
        { { QStringLiteral("category"), tag },
            { QStringLiteral("related_question"), QJsonArray { tag, 1 } } });
    ASSERT_EQ(faq.status, 201) << faq.body.toStdString();

    const auto parsed
        = [](const QByteArray &text) { return QJsonDocument::fromJson("[" + text + "]").array().at(0); };
    // Values of every kind: nothing, numbers, texts (names that are none
    // among them), yes, lists, objects, typed values, operators.
    const QByteArrayList values = { "null", "0", "-1", "1e308", "0.5", "true", R"("x")", R"("")", R"("a.b")",
        R"("a.b.c.d")", R"("a b")", R"("'\"")", "[]", "[null]", R"(["x",1,null])", "[[1,2],[3]]", "{}",
        R"({"a":1})", R"({"__type":"Date","iso":"2024-01-01T00:00:00Z"})",
        R"({"__type":"Pointer","className":"golf_clubs","objectId":"x1"})",
        QJsonDocument(QJsonArray { point }).toJson(QJsonDocument::Compact).mid(1).chopped(1),
        R"({"$eq":{"$in":[1]}})", R"({"$exists":true})" };
    const QByteArray subquery = R"({"className":"golf_clubs","where":{"city_town":")" + tag.toUtf8() + "\"}}";
    const QByteArray search
        = R"({"$search":{"$term":"golf","$language":"german","$caseSensitive":false,"$diacriticSensitive":true}})";
    // Each operator with an operand that the server serves.
    const QList<std::pair<QString, QByteArray>> operators = {
        { "$lt", "1" },
        { "$lte", "1" },
        { "$gt", "1" },
        { "$gte", "1" },
        { "$ne", "1" },
        { "$eq", "1" },
        { "$in", "[1]" },
        { "$nin", "[1]" },
        { "$all", "[1]" },
        { "$containedBy", "[1]" },
        { "$exists", "true" },
        { "$regex", R"("x")" },
        { "$options", R"("i")" },
        { "$relativeTime", R"("in 2 days")" },
        { "$elemMatch", R"({"a":1})" },
        { "$inQuery", subquery },
        { "$notInQuery", subquery },
        { "$select", R"({"query":)" + subquery + R"(,"key":"full_official_name"})" },
        { "$dontSelect", R"({"query":)" + subquery + R"(,"key":"full_official_name"})" },
        { "$text", search },
        { "$nearSphere", QJsonDocument(point).toJson(QJsonDocument::Compact) },
        { "$maxDistance", "1" },
        { "$maxDistanceInRadians", "1" },
        { "$maxDistanceInKilometers", "1" },
        { "$maxDistanceInMiles", "1" },
        { "$within",
            R"({"$box":[{"__type":"GeoPoint","latitude":52,"longitude":9},)"
            R"({"__type":"GeoPoint","latitude":53,"longitude":10}]})" },
        { "$geoWithin", R"({"$polygon":[[9,52],[10,52],[10,53]],"$centerSphere":[[9.7,52.4],0.1]})" },
        { "$geoIntersects", R"({"$point":{"__type":"GeoPoint","latitude":52.4,"longitude":9.7}})" },
    };
    // Conditions that stand beside the fields.
    const QList<std::pair<QString, QByteArray>> outerOperators = {
        { "$relatedTo",
            R"({"object":)" + QJsonDocument(clubPointer).toJson(QJsonDocument::Compact) + R"(,"key":"x"})" },
        { "$or", R"([{"city_town":"x"}])" },
        { "$and", R"([{"city_town":"x"}])" },
        { "$nor", R"([{"city_town":"x"}])" },
    };
    // Fields of each kind that an operator may be given.
    const QList<std::pair<QString, QString>> fields = { { "golf_clubs", "full_official_name" },
        { "golf_clubs", "location" }, { "golf_clubs", "club_location" }, { "golf_clubs", "createdAt" },
        { "golf_courses", "golf_clubs_id" }, { "FAQ_Data", "related_question" } };
    const QStringList settings = { "where", "limit", "skip", "order", "count", "keys", "excludeKeys",
        "include", "includeAll", "redirectClassNameForKey", "readPreference", "includeReadPreference",
        "subqueryReadPreference", "hint", "comment" };

    // A find as a POST that stands for a GET (its settings typed), or as a GET
    // with its settings in the address.
    struct Find
    {
        QString name;
        QString className;
        QJsonObject settings;
        bool inAddress = false;
    };
    std::vector<Find> finds;
    for (const auto &[name, operand] : operators) {
        // The whole operand of each kind, on a field of each kind.
        for (const auto &[className, field] : fields) {
            for (const QByteArray &value : values)
                finds.push_back(
                    { className + '.' + field + ' ' + name + " = " + QString::fromUtf8(value), className,
                        { { QStringLiteral("where"),
                            QJsonObject { { field, QJsonObject { { name, parsed(value) } } } } } } });
        }
        // Each part of the operand of each kind, on a field it suits.
        for (const QStringList &part : partsOf(parsed(operand))) {
            if (part.isEmpty())
                continue;
            for (const QByteArray &value : values)
                finds.push_back({ name + '.' + part.join('.') + " = " + QString::fromUtf8(value),
                    QStringLiteral("golf_clubs"),
                    { { QStringLiteral("where"),
                        QJsonObject { { QStringLiteral("full_official_name"),
                            QJsonObject {
                                { name, replaced(parsed(operand), part, parsed(value)) } } } } } } });
        }
    }
    for (const auto &[name, operand] : outerOperators) {
        for (const QStringList &part : partsOf(parsed(operand))) {
            for (const QByteArray &value : values)
                finds.push_back({ name + '.' + part.join('.') + " = " + QString::fromUtf8(value),
                    QStringLiteral("golf_clubs"),
                    { { QStringLiteral("where"),
                        QJsonObject { { name, replaced(parsed(operand), part, parsed(value)) } } } } });
        }
    }
    for (const QString &setting : settings) {
        for (const QByteArray &value : values) {
            for (const bool inAddress : { false, true })
                finds.push_back({ QStringLiteral("setting ") + setting + " = " + QString::fromUtf8(value)
                        + (inAddress ? QStringLiteral(" in the address") : QString()),
                    QStringLiteral("golf_clubs"), { { setting, parsed(value) } }, inAddress });
        }
    }
    // The operands as given are served on a field they suit.
    struct Served
    {
        QString className;
        QString field;
        QString name;
        QByteArray operand;
    };
    const Served served[] = { { "golf_clubs", "city_town", "$eq", "\"" + tag.toUtf8() + "\"" },
        { "golf_courses", "golf_clubs_id", "$inQuery", subquery },
        { "golf_clubs", "full_official_name", "$select",
            R"({"query":)" + subquery + R"(,"key":"full_official_name"})" },
        { "golf_clubs", "full_official_name", "$text", search } };

    const ParseBackend &backend = ParseBackend::shared();
    const auto send = [&](const Find &find) {
        HttpRequest request;
        request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
            { "X-Parse-Client-Key", backend.clientKey().toUtf8() }, { "Content-Type", "application/json" } };
        request.timeoutSeconds = 30;
        QString address = backend.serverUrl() + QStringLiteral("/classes/") + find.className;
        if (find.inAddress) {
            QUrlQuery query;
            for (auto it = find.settings.begin(); it != find.settings.end(); ++it) {
                const QJsonValue value = it.value();
                query.addQueryItem(it.key(),
                    value.isString() ? value.toString()
                                     : QString::fromUtf8(QJsonDocument(QJsonArray { value })
                                                             .toJson(QJsonDocument::Compact)
                                                             .mid(1)
                                                             .chopped(1)));
            }
            address += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
        } else {
            QJsonObject body = find.settings;
            body.insert(QStringLiteral("_method"), QStringLiteral("GET"));
            request.method = QStringLiteral("POST");
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        request.url = QUrl(address, QUrl::StrictMode);
        return HttpClient::request(request);
    };
    // A few clients side by side, each taking the next find.
    std::atomic<size_t> next { 0 };
    std::vector<std::future<QStringList>> clients;
    for (int c = 0; c < 4; ++c) {
        clients.push_back(std::async(std::launch::async, [&] {
            QStringList failures;
            for (size_t i = next++; i < finds.size(); i = next++) {
                const HttpResponse answer = send(finds[i]);
                const bool refused = answer.status >= 400 && answer.status < 500 && errorCode(answer) != 0;
                if (answer.status != 200 && !refused)
                    failures << finds[i].name
                            + QStringLiteral(": %1 %2")
                                  .arg(answer.status)
                                  .arg(QString::fromUtf8(answer.body.left(200)));
            }
            return failures;
        }));
    }
    QStringList failures;
    for (auto &client : clients)
        failures += client.get();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << finds.size() << ":\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
    for (const Served &find : served) {
        const HttpResponse answer = send({ find.name, find.className,
            { { QStringLiteral("where"),
                QJsonObject { { find.field, QJsonObject { { find.name, parsed(find.operand) } } } } } } });
        EXPECT_EQ(answer.status, 200) << find.name.toStdString() << ": " << answer.body.toStdString();
        // A search matches by words, which other clubs may share.
        if (find.name != QLatin1String("$text")) {
            EXPECT_EQ(QJsonDocument::fromJson(answer.body)
                          .object()
                          .value(QStringLiteral("results"))
                          .toArray()
                          .size(),
                1)
                << find.name.toStdString();
        }
    }
    // The same server answers: none of it ended the process.
    EXPECT_TRUE(serverAnswers());
    EXPECT_EQ(serverPid(), server);
}

// The app's client sends no body with a GET, which the backend refuses:
// neither ParseClient, whatever it is given, nor the transfer below it.
TEST_F(BackendPolicyTest, TheAppsClientSendsNoBodyWithAGet)
{
    const ParseBackend &backend = ParseBackend::shared();
    const QJsonObject settings { { QStringLiteral("where"),
        QJsonObject { { QStringLiteral("city_town"), QStringLiteral("Hannover") } } } };
    // The witness: such a body reaches the server, which refuses it.
    EXPECT_EQ(callFrom(QHostAddress::LocalHost, QStringLiteral("GET"), QStringLiteral("/classes/golf_clubs"),
                  json(settings))
                  .status,
        400);

    ParseClient client;
    client.configure({ backend.applicationId(), backend.clientKey(), backend.serverUrl() });
    const ParseReply reply = std::async(std::launch::async, [&] {
        return client.request(QStringLiteral("GET"), QStringLiteral("classes/golf_clubs"), {}, settings);
    }).get();
    EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();

    const HttpResponse transfer
        = call(QStringLiteral("GET"), QStringLiteral("/classes/golf_clubs"), json(settings));
    EXPECT_EQ(transfer.status, 200) << transfer.body.toStdString();
}

// Subqueries have no page of their own: those of one request may match at
// most 1,000 objects together (ten matching a thousand each kept every other
// user waiting), beyond which the find is refused, not cut short.
TEST_F(BackendPolicyTest, TheSubqueriesOfAFindMatchAtMost1000ObjectsTogether)
{
    // Clubs of this test alone, made a few at a time.
    const QString tag = QStringLiteral("many-%1").arg(QRandomGenerator::global()->generate());
    std::atomic<int> next { 0 };
    std::vector<std::future<QString>> makers;
    for (int m = 0; m < 6; ++m) {
        makers.push_back(std::async(std::launch::async, [&] {
            QString last;
            for (int i = next++; i < 1001; i = next++) {
                const HttpResponse made = createAsAdministrator(QStringLiteral("golf_clubs"),
                    { { QStringLiteral("full_official_name"),
                          QStringLiteral("Golfclub Many %1 (sample)").arg(i) },
                        { QStringLiteral("city_town"), tag } });
                if (made.status != 201)
                    return QString();
                last = QJsonDocument::fromJson(made.body)
                           .object()
                           .value(QStringLiteral("objectId"))
                           .toString();
            }
            return last;
        }));
    }
    QString last;
    for (auto &maker : makers) {
        const QString made = maker.get();
        ASSERT_FALSE(made.isEmpty()) << "a club could not be made";
        last = made;
    }
    const QByteArray all = R"({"objectId":{"$inQuery":{"className":"golf_clubs","where":{"city_town":")"
        + tag.toUtf8() + "\"}}}}";
    const auto find = [&](const QByteArray &where) {
        return call(QStringLiteral("POST"), QStringLiteral("/classes/golf_clubs"),
            R"({"_method":"GET","limit":1,"where":)" + where + "}");
    };
    const auto expectRefused = [](const HttpResponse &response) {
        EXPECT_EQ(response.status, 400) << response.body.toStdString();
        EXPECT_EQ(errorCode(response), 102) << response.body.toStdString(); // invalid query
    };
    expectRefused(find(all));

    const ParseBackend &backend = ParseBackend::shared();
    HttpRequest remove;
    remove.method = QStringLiteral("DELETE");
    remove.url = QUrl(backend.serverUrl() + QStringLiteral("/classes/golf_clubs/") + last);
    remove.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Master-Key", backend.masterKey().toUtf8() } };
    remove.timeoutSeconds = 30;
    ASSERT_EQ(std::async(std::launch::async, [&] { return HttpClient::request(remove); }).get().status, 200);
    const HttpResponse thousand = find(all);
    EXPECT_EQ(thousand.status, 200) << thousand.body.toStdString();
    EXPECT_EQ(
        QJsonDocument::fromJson(thousand.body).object().value(QStringLiteral("results")).toArray().size(), 1);
    // Two of them in one find match 2,000.
    expectRefused(find(R"({"$or":[)" + all + "," + all + "]}"));
}

// Mann-Whitney's rank statistic of two samples as a normal deviate: near 0
// when neither tends to hold the larger values. Ranks, not means: a busy
// machine's few long waits move it no more than any other larger value.
double mannWhitneyZ(const std::vector<qint64> &first, const std::vector<qint64> &second)
{
    std::vector<std::pair<qint64, bool>> all;
    for (const qint64 value : first)
        all.emplace_back(value, true);
    for (const qint64 value : second)
        all.emplace_back(value, false);
    std::sort(all.begin(), all.end());
    // Tied values share the mean of their ranks.
    double firstRanks = 0;
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        while (end < all.size() && all[end].first == all[i].first)
            ++end;
        const double rank = (double(i + 1) + double(end)) / 2;
        for (size_t j = i; j < end; ++j)
            firstRanks += all[j].second ? rank : 0;
        i = end;
    }
    const double n1 = double(first.size());
    const double n2 = double(second.size());
    const double u = firstRanks - n1 * (n1 + 1) / 2;
    return (u - n1 * n2 / 2) / std::sqrt(n1 * n2 * (n1 + n2 + 1) / 12);
}

qint64 median(std::vector<qint64> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The reset mails the server has written to `address`.
int resetMailsTo(const QString &address)
{
    return ParseBackend::shared().mailsTo(address, QStringLiteral("passwordReset"));
}

HttpResponse requestReset(const QString &address)
{
    return call(QStringLiteral("POST"), QStringLiteral("/requestPasswordReset"),
        json({ { QStringLiteral("email"), address } }));
}

// A reset is answered before the address is looked up, so a registered
// address gets its answer as soon as an unknown one: nothing in the time
// tells which addresses have an account. The two kinds are asked for in one
// random order, one request at a time over one connection, so that the
// machine's load and the work a reset leaves for after its answer fall on
// both alike. A load that changes over the run makes neighbouring times
// alike, which widens the statistic's spread beyond a normal deviate's: on
// two busy processors it stayed within +-2.6 over 25 runs, quiet or not,
// while a reset that looks the address up before it answers gave 11.8 to
// 13.3.
TEST_F(BackendPolicyTest, APasswordResetTakesAsLongForARegisteredAddressAsForAnUnknownOne)
{
    // Three requests each: the mails an address may get in an hour.
    constexpr int kRegistered = 80;
    constexpr int kPerAddress = 3;
    std::vector<std::future<QString>> signUps;
    for (int i = 0; i < kRegistered; ++i) {
        signUps.push_back(std::async(std::launch::async, [] {
            const QString address = ParseBackend::uniqueAddress(QStringLiteral("timed"));
            const HttpResponse made
                = call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "timed-pass"));
            return made.status == 201 ? address : QString();
        }));
    }
    std::vector<std::pair<QString, bool>> resets;
    for (auto &signUp : signUps) {
        const QString address = signUp.get();
        ASSERT_FALSE(address.isEmpty()) << "a sign-up failed";
        for (int i = 0; i < kPerAddress; ++i) {
            resets.emplace_back(address, true);
            resets.emplace_back(ParseBackend::uniqueAddress(QStringLiteral("never")), false);
        }
    }
    const unsigned seed = QRandomGenerator::global()->generate();
    std::shuffle(resets.begin(), resets.end(), std::mt19937(seed));

    struct Timed
    {
        std::vector<qint64> registered;
        std::vector<qint64> unknown;
        QStringList failures;
    };
    const Timed timed = std::async(std::launch::async, [&] {
        Timed result;
        // The connection and the server's code paths warm up first.
        for (int i = 0; i < 10; ++i)
            requestReset(ParseBackend::uniqueAddress(QStringLiteral("warm")));
        for (const auto &[address, isRegistered] : resets) {
            QElapsedTimer clock;
            clock.start();
            const HttpResponse answer = requestReset(address);
            const qint64 nanoseconds = clock.nsecsElapsed();
            if (answer.status != 200 || answer.body.trimmed() != "{}")
                result.failures << QString::number(answer.status) + QLatin1Char(' ')
                        + QString::fromUtf8(answer.body);
            (isRegistered ? result.registered : result.unknown).push_back(nanoseconds);
        }
        return result;
    }).get();
    ASSERT_TRUE(timed.failures.isEmpty()) << timed.failures.join(QLatin1Char('\n')).toStdString();
    const double z = mannWhitneyZ(timed.registered, timed.unknown);
    EXPECT_LT(std::abs(z), 4.0) << "registered: median " << median(timed.registered) / 1000
                                << " us, unknown: median " << median(timed.unknown) / 1000
                                << " us (order seed " << seed << ")";
}

// Resets mail each address at most three times an hour, however many
// client addresses ask: a stranger can't flood an owner's mailbox.
TEST_F(BackendPolicyTest, ResetMailsToOneAddressStopAtThreeAnHour)
{
    const QString owner = ParseBackend::uniqueAddress(QStringLiteral("flooded"));
    const QString other = ParseBackend::uniqueAddress(QStringLiteral("other"));
    for (const QString &address : { owner, other })
        ASSERT_EQ(
            call(QStringLiteral("POST"), QStringLiteral("/users"), userBody(address, "member-pass")).status,
            201);
    // The same answer whether the mail goes or not.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const HttpResponse answer = requestReset(owner);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(answer.body.trimmed(), "{}");
    }
    // Another address asked for after them gets its mail; by then the
    // owner's have all been decided.
    ASSERT_EQ(requestReset(other).status, 200);
    const QDeadlineTimer deadline(60000);
    while ((resetMailsTo(other) < 1 || resetMailsTo(owner) < 3) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(resetMailsTo(other), 1);
    EXPECT_EQ(resetMailsTo(owner), 3);
}

// The fields of every class are fixed: a save with a key the class does
// not have is refused, for any account, and the class keeps its fields.
TEST_F(BackendPolicyTest, ClientsCannotAddFields)
{
    const Member alice = signUp(QStringLiteral("fields"));
    const HttpResponse made = call(QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
        json({ { QStringLiteral("player_name"), QStringLiteral("Anna") } }), "application/json",
        alice.session);
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QString player = QStringLiteral("/classes/User_Favorites_Players/")
        + QJsonDocument::fromJson(made.body).object().value(QStringLiteral("objectId")).toString();
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("planter"));
    const QString session = QJsonDocument::fromJson(
        call(QStringLiteral("GET"), QStringLiteral("/sessions/me"), {}, "application/json", alice.session)
            .body)
                                .object()
                                .value(QStringLiteral("objectId"))
                                .toString();
    ASSERT_FALSE(session.isEmpty());

    struct Case
    {
        const char *name;
        QString method;
        QString path;
        QByteArray body;
        QByteArray session;
    };
    const Case cases[] = {
        { "a new object", QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
            R"({"player_name":"Bea","planted_a":1})", alice.session },
        { "a change", QStringLiteral("PUT"), player, R"({"planted_a":1})", alice.session },
        { "a round", QStringLiteral("POST"), QStringLiteral("/classes/User_Archive_Data"),
            R"({"title":"Round","planted_a":"x"})", alice.session },
        { "a sign-up", QStringLiteral("POST"), QStringLiteral("/users"),
            R"({"username":")" + address.toUtf8() + R"(","email":")" + address.toUtf8()
                + R"(","password":"member-pass","planted_a":"x"})",
            {} },
        { "a user update", QStringLiteral("PUT"), QStringLiteral("/users/") + alice.id,
            R"({"planted_a":"x"})", alice.session },
        // A declared field with a value of another type would change nothing
        // in the schema, but is refused all the same.
        { "a number as a name", QStringLiteral("PUT"), player, R"({"player_name":12})", alice.session },
        // parse-server's own classes, through their routes and as classes.
        { "a new session", QStringLiteral("POST"), QStringLiteral("/sessions"), R"({"planted_a":1})",
            alice.session },
        { "a session as a class", QStringLiteral("POST"), QStringLiteral("/classes/_Session"),
            R"({"planted_a":{"__type":"Relation","className":"_User"}})", alice.session },
        { "a change of the own session", QStringLiteral("PUT"), QStringLiteral("/sessions/") + session,
            R"({"planted_a":"x"})", alice.session },
        { "a relation on a session", QStringLiteral("POST"), QStringLiteral("/sessions"),
            R"({"planted_a":{"__op":"AddRelation","objects":[{"__type":"Pointer","className":"_User","objectId":"x1"}]}})",
            alice.session },
        { "an installation", QStringLiteral("POST"), QStringLiteral("/installations"),
            R"({"deviceType":"android","installationId":"0f2a7f1e-1111-4a4a-9a9a-123456789abc","planted_a":1})",
            {} },
        { "a class nobody declared", QStringLiteral("POST"), QStringLiteral("/classes/Planted"),
            R"({"planted_a":1})", alice.session },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = call(c.method, c.path, c.body, "application/json", c.session);
        EXPECT_GE(response.status, 400) << response.body.toStdString();
        EXPECT_LT(response.status, 500) << response.body.toStdString();
        EXPECT_NE(errorCode(response), 0) << response.body.toStdString();
    }
    // The schema, as the server's administrator reads it.
    for (const QString &className :
        { QStringLiteral("User_Favorites_Players"), QStringLiteral("User_Archive_Data"),
            QStringLiteral("_User"), QStringLiteral("_Session"), QStringLiteral("_Installation") }) {
        const ParseBackend &backend = ParseBackend::shared();
        HttpRequest request;
        request.url = QUrl(backend.serverUrl() + QStringLiteral("/schemas/") + className);
        request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
            { "X-Parse-Master-Key", backend.masterKey().toUtf8() } };
        request.timeoutSeconds = 30;
        const HttpResponse schema
            = std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
        const QJsonObject fields
            = QJsonDocument::fromJson(schema.body).object().value(QStringLiteral("fields")).toObject();
        ASSERT_TRUE(fields.contains(QStringLiteral("objectId"))) << schema.body.toStdString();
        EXPECT_FALSE(fields.contains(QStringLiteral("planted_a"))) << className.toStdString();
    }
}

// The owner of a synchronised object is whoever saves it, and stays so.
TEST_F(BackendPolicyTest, TheServerSetsAndKeepsTheOwnerOfSynchronisedObjects)
{
    const Member alice = signUp(QStringLiteral("alice"));
    const Member bob = signUp(QStringLiteral("bob"));
    const QString players = QStringLiteral("/classes/User_Favorites_Players");
    const QJsonObject openAcl { { QStringLiteral("*"),
        QJsonObject { { QStringLiteral("read"), true }, { QStringLiteral("write"), true } } } };

    // Bob plants a favourite for Alice: refused; Alice sees nothing of his.
    const HttpResponse planted = call(QStringLiteral("POST"), players,
        json({ { QStringLiteral("player_name"), QStringLiteral("Planted") },
            { QStringLiteral("user_id"), userPointer(alice.id) } }),
        "application/json", bob.session);
    EXPECT_EQ(planted.status, 400) << planted.body.toStdString();
    const HttpResponse seen = call(QStringLiteral("GET"), players, {}, "application/json", alice.session);
    EXPECT_EQ(
        QJsonDocument::fromJson(seen.body).object().value(QStringLiteral("results")).toArray().size(), 0)
        << seen.body.toStdString();

    // Without an owner and with an open ACL, the object still is Alice's alone.
    const HttpResponse made = call(QStringLiteral("POST"), players,
        json({ { QStringLiteral("player_name"), QStringLiteral("Anna") },
            { QStringLiteral("ACL"), openAcl } }),
        "application/json", alice.session);
    ASSERT_EQ(made.status, 201) << made.body.toStdString();
    const QString id
        = QJsonDocument::fromJson(made.body).object().value(QStringLiteral("objectId")).toString();
    const auto expectAlicesAlone = [&] {
        const QJsonObject stored = storedObject(QStringLiteral("User_Favorites_Players"), id);
        EXPECT_EQ(
            stored.value(QStringLiteral("user_id")).toObject().value(QStringLiteral("objectId")).toString(),
            alice.id);
        EXPECT_EQ(stored.value(QStringLiteral("ACL")).toObject().keys(), QStringList { alice.id });
    };
    expectAlicesAlone();

    // Moving it to Bob or opening it up does not work; nor do Bob's changes.
    const HttpResponse moved = call(QStringLiteral("PUT"), players + QLatin1Char('/') + id,
        json({ { QStringLiteral("user_id"), userPointer(bob.id) } }), "application/json", alice.session);
    EXPECT_EQ(moved.status, 400) << moved.body.toStdString();
    call(QStringLiteral("PUT"), players + QLatin1Char('/') + id, json({ { QStringLiteral("ACL"), openAcl } }),
        "application/json", alice.session);
    const HttpResponse bobs = call(QStringLiteral("PUT"), players + QLatin1Char('/') + id,
        json({ { QStringLiteral("player_name"), QStringLiteral("Bob's") } }), "application/json",
        bob.session);
    EXPECT_EQ(bobs.status, 404) << bobs.body.toStdString();
    expectAlicesAlone();
    EXPECT_EQ(storedObject(QStringLiteral("User_Favorites_Players"), id)
                  .value(QStringLiteral("player_name"))
                  .toString(),
        QStringLiteral("Anna"));
    const HttpResponse bobSees = call(QStringLiteral("GET"), players, {}, "application/json", bob.session);
    EXPECT_EQ(
        QJsonDocument::fromJson(bobSees.body).object().value(QStringLiteral("results")).toArray().size(), 0);
}

// The run command's backend (scripts/backend.sh) in a folder of its own.
// Two first starts at the same time both succeed with the one backend; and
// when parse-server dies, its supervisor starts it again.
TEST(RunCommandBackendTest, TwoStartsMakeOneBackendThatOutlivesItsServer)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pinlore-parse-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // PostgreSQL's own account must pass through to the state folder.
    QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
    const QString state = dir.filePath(QStringLiteral("state"));
    const QString script = TestPaths::sourceDir() + QStringLiteral("/scripts/backend.sh");
    const auto removeBackend = qScopeGuard([&] {
        QProcess destroy;
        destroy.start(
            QStringLiteral("bash"), { ParseBackend::scriptPath(), QStringLiteral("destroy"), state });
        destroy.waitForFinished(120000);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PINLORE_BACKEND_DIR"), state);
    // Scheduled beside the tests, as the test run's own backend is.
    environment.insert(QStringLiteral("PINLORE_BACKEND_OWN_SESSION"), QStringLiteral("0"));

    QProcess first;
    QProcess second;
    for (QProcess *start : { &first, &second }) {
        start->setProcessEnvironment(environment);
        start->start(QStringLiteral("bash"), { script, QStringLiteral("start") });
    }
    // The first start of a cluster takes a while on a busy machine.
    for (QProcess *start : { &first, &second }) {
        ASSERT_TRUE(start->waitForFinished(200000)) << "a start did not end";
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
    }
    const QString settings = QString::fromUtf8(first.readAllStandardOutput());
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), settings);
    static const QRegularExpression urlLine(QStringLiteral("export PINLORE_BACKEND_SERVER_URL=(\\S+)"));
    const QString serverUrl = urlLine.match(settings).captured(1);
    ASSERT_FALSE(serverUrl.isEmpty()) << settings.toStdString();

    // One server and one supervisor run for the folder.
    EXPECT_EQ(programsRunning({ QStringLiteral("server.js"), state }), 1);
    EXPECT_EQ(programsRunning({ QStringLiteral("supervise.sh"), state }), 1);

    const auto answers = [&] {
        HttpRequest request;
        request.url = QUrl(serverUrl + QStringLiteral("/health"));
        request.timeoutSeconds = 5;
        const HttpResponse health
            = std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
        return health.status == 200;
    };
    ASSERT_TRUE(answers());

    // parse-server dies as if a request had ended it.
    const auto serverPid = [&] {
        QFile file(state + QStringLiteral("/server.pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    };
    const qint64 killed = serverPid();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(pid_t(killed), SIGKILL), 0);
    // Back within a few seconds on an idle machine; the bound is for a busy one.
    const QDeadlineTimer deadline(90000);
    bool back = false;
    while (!deadline.hasExpired()) {
        if (serverPid() != killed && answers()) {
            back = true;
            break;
        }
        QThread::msleep(100);
    }
    EXPECT_TRUE(back) << "parse-server was not started again";
    QFile log(state + QStringLiteral("/supervisor.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("ended with signal KILL"));
    log.close();

    // One more start of the run command: its exit code and what it printed.
    const auto startAgain = [&] {
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(QStringLiteral("bash"), { script, QStringLiteral("start") });
        const bool ended = start.waitForFinished(200000);
        return std::make_pair(ended && start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1,
            QString::fromUtf8(start.readAllStandardOutput())
                + QString::fromUtf8(start.readAllStandardError()));
    };
    const auto printedSettings = [](const QString &output) {
        QStringList lines = output.split(QLatin1Char('\n')).filter(QStringLiteral("export PINLORE_BACKEND_"));
        lines.sort();
        return lines.join(QLatin1Char('\n')).toStdString();
    };

    // A running backend is judged by its health answer: one whose ready
    // mark is gone is found running, not waited for and started again.
    const qint64 running = serverPid();
    ASSERT_TRUE(QFile::remove(state + QStringLiteral("/ready")));
    const auto [foundStatus, found] = startAgain();
    EXPECT_EQ(foundStatus, 0) << found.toStdString();
    EXPECT_EQ(printedSettings(found), printedSettings(settings)) << found.toStdString();
    EXPECT_EQ(serverPid(), running) << found.toStdString();
    EXPECT_EQ(programsRunning({ QStringLiteral("server.js"), state }), 1);

    // Stopped, as after a reboot, it comes back on its port with its keys:
    // an app started with the settings it printed before reaches it.
    QProcess stop;
    stop.setProcessEnvironment(environment);
    stop.start(QStringLiteral("bash"), { script, QStringLiteral("stop") });
    ASSERT_TRUE(stop.waitForFinished(120000));
    ASSERT_FALSE(answers());
    const auto [restartStatus, restarted] = startAgain();
    EXPECT_EQ(restartStatus, 0) << restarted.toStdString();
    EXPECT_EQ(printedSettings(restarted), printedSettings(settings)) << restarted.toStdString();
    EXPECT_TRUE(restarted.contains(QStringLiteral("coming up"))) << restarted.toStdString();
    // Its missing process ids are no news to the console.
    EXPECT_FALSE(restarted.contains(QStringLiteral(".pid"))) << restarted.toStdString();
    ASSERT_TRUE(answers());

    // The server gone and its supervisor held, a log-in waits until the
    // server takes connections again, and then logs in.
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("patient"));
    const QString applicationId = QRegularExpression(QStringLiteral("PINLORE_BACKEND_APPLICATION_ID=(\\S+)"))
                                      .match(settings)
                                      .captured(1);
    const QString clientKey
        = QRegularExpression(QStringLiteral("PINLORE_BACKEND_CLIENT_KEY=(\\S+)")).match(settings).captured(1);
    ParseClient client;
    client.configure({ applicationId, clientKey, serverUrl });
    const auto onWorker = [](auto work) { return std::async(std::launch::async, work); };
    ASSERT_TRUE(onWorker([&] {
        return client.signUp({ { QStringLiteral("username"), address }, { QStringLiteral("email"), address },
            { QStringLiteral("password"), QStringLiteral("patient-pass") } });
    })
                    .get()
                    .ok());
    QFile supervisorPid(state + QStringLiteral("/supervisor.pid"));
    ASSERT_TRUE(supervisorPid.open(QIODevice::ReadOnly));
    const auto supervisor = pid_t(supervisorPid.readAll().trimmed().toLongLong());
    ASSERT_GT(supervisor, 0);
    ASSERT_EQ(::kill(supervisor, SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(supervisor, SIGCONT); });
    ASSERT_EQ(::kill(pid_t(serverPid()), SIGKILL), 0);
    const QDeadlineTimer gone(90000);
    while (answers() && !gone.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(answers());

    AppConfig::shared().setOverride(ParseSettings::kConnectWaitSeconds, QStringLiteral("150"));
    const auto noWait = qScopeGuard(
        [] { AppConfig::shared().setOverride(ParseSettings::kConnectWaitSeconds, QStringLiteral("0")); });
    QtMessages messages;
    QLoggingCategory::setFilterRules(QStringLiteral("pinlore.account.backend.debug=true"));
    auto logIn = onWorker([&] { return client.logIn(address, QStringLiteral("patient-pass")); });
    const QDeadlineTimer refused(90000);
    while (!messages.all().join(QLatin1Char('\n')).contains(QStringLiteral("takes no connections yet"))
        && !refused.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(messages.all().join(QLatin1Char('\n')).contains(QStringLiteral("takes no connections yet")))
        << messages.all().join(QLatin1Char('\n')).toStdString();
    resume.dismiss();
    ::kill(supervisor, SIGCONT);
    const ParseReply loggedIn = logIn.get();
    EXPECT_TRUE(loggedIn.ok()) << loggedIn.error.message.toStdString();
}

// Starts a backend of its own under strace, which records the arguments of
// every program the start runs; then reads the command lines of every process
// while it runs. No secret may appear in either.
TEST(BackendSecretsTest, NoSecretAppearsOnAnyCommandLine)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pinlore-parse-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // PostgreSQL's own account must pass through to the state folder.
    QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
    const QString state = dir.filePath(QStringLiteral("state"));
    const QString trace = dir.filePath(QStringLiteral("exec.log"));

    QProcess tracer;
    tracer.setProcessChannelMode(QProcess::MergedChannels);
    // Stopped only at execve, which a seccomp filter picks out: stopping the
    // database and the server at every system call made this start of a
    // whole backend nearly three times slower, all of it load on the tests
    // running beside it.
    tracer.start(QStringLiteral("strace"),
        { QStringLiteral("-f"), QStringLiteral("--seccomp-bpf"), QStringLiteral("-qq"), QStringLiteral("-e"),
            QStringLiteral("trace=execve"), QStringLiteral("-s"), QStringLiteral("65536"),
            QStringLiteral("-o"), trace, QStringLiteral("bash"), ParseBackend::scriptPath(),
            QStringLiteral("start"), state, QStringLiteral("0") });
    ASSERT_TRUE(tracer.waitForStarted(10000)) << "strace is missing (scripts/setup.sh installs it)";

    // client.env is the last thing the start writes.
    const QDeadlineTimer deadline(180000);
    while (!QFile::exists(state + QStringLiteral("/client.env")) && !deadline.hasExpired()
        && !tracer.waitForFinished(100)) { }
    const QStringList running = allCommandLines();
    const QJsonObject secrets = readJson(state + QStringLiteral("/secrets.json"));
    const QJsonObject config = readJson(state + QStringLiteral("/config.json"));

    QProcess destroy;
    destroy.start(QStringLiteral("bash"), { ParseBackend::scriptPath(), QStringLiteral("destroy"), state });
    destroy.waitForFinished(120000);
    // The trace ends with the last traced process (the server).
    tracer.waitForFinished(30000);
    ASSERT_TRUE(QFile::exists(trace));
    QFile traceFile(trace);
    ASSERT_TRUE(traceFile.open(QIODevice::ReadOnly));
    const QString executed = QString::fromUtf8(traceFile.readAll());
    ASSERT_TRUE(QFileInfo::exists(state + QStringLiteral("/client.env")) || !secrets.isEmpty())
        << "the backend did not start:\n"
        << tracer.readAll().toStdString();

    const QStringList values = { secrets.value(QStringLiteral("adminPassword")).toString(),
        secrets.value(QStringLiteral("dbPassword")).toString(),
        config.value(QStringLiteral("masterKey")).toString() };
    for (const QString &secret : values)
        ASSERT_GE(secret.size(), 32);
    // The trace saw the start's programs (so an empty trace cannot pass).
    EXPECT_TRUE(executed.contains(QStringLiteral("psql")));
    EXPECT_TRUE(executed.contains(QStringLiteral("server.js")));
    // Each execve line shows the arguments; the environment is left out.
    for (const QString &secret : values) {
        for (const QString &line : executed.split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("execve("))) {
                EXPECT_FALSE(line.contains(secret)) << line.left(300).toStdString();
            }
        }
        for (const QString &line : running) {
            EXPECT_FALSE(line.contains(secret)) << line.left(300).toStdString();
        }
    }
}

} // namespace
