#include "ParseBackend.h"
#include "RawExchange.h"

#include "HttpClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

// What a backend holds for all its clients together, met by a crowd of them:
// the turns of finds with subqueries, and the table of addresses that got
// reset mails. Each test has a backend of its own, since it fills what the
// test run's backend shares.

namespace {

// A request below the mount path, with the app's keys or the master key.
HttpResponse call(const ParseBackend &backend, const QString &method, const QString &path,
    const QByteArray &body = {}, bool asAdministrator = false)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(backend.serverUrl() + path);
    request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Client-Key", backend.clientKey().toUtf8() }, { "Content-Type", "application/json" } };
    if (asAdministrator)
        request.headers.append({ "X-Parse-Master-Key", backend.masterKey().toUtf8() });
    request.body = body;
    request.timeoutSeconds = 120;
    return HttpClient::request(request);
}

// The same, off the calling thread (the client must not run on the main one).
HttpResponse callAside(const ParseBackend &backend, const QString &method, const QString &path,
    const QByteArray &body = {}, bool asAdministrator = false)
{
    return std::async(std::launch::async, [&] {
        return call(backend, method, path, body, asAdministrator);
    }).get();
}

HttpResponse signUp(const ParseBackend &backend, const QString &address)
{
    return callAside(backend, QStringLiteral("POST"), QStringLiteral("/users"),
        QJsonDocument(
            QJsonObject { { QStringLiteral("username"), address }, { QStringLiteral("email"), address },
                { QStringLiteral("password"), QStringLiteral("crowd-pass") } })
            .toJson(QJsonDocument::Compact));
}

int errorCode(const HttpResponse &response)
{
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("code")).toInt();
}

QString valueIn(const QString &file, const QString &key)
{
    QFile json(file);
    return json.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(json.readAll()).object().value(key).toString()
        : QString();
}

// A session of the backend's database as its administrator, in psql: it
// holds a table so that every read of it waits, as a slow database would
// make it, until it lets go.
class TableHold
{
public:
    TableHold(const ParseBackend &backend, const QString &table)
    {
        QString port;
        QFile settings(backend.dir() + QStringLiteral("/postgres.env"));
        if (settings.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : settings.readAll().split('\n')) {
                if (line.startsWith("pg_port="))
                    port = QString::fromUtf8(line.mid(8)).trimmed();
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password reaches psql through its environment, never its command line.
        environment.insert(QStringLiteral("PGPASSWORD"),
            valueIn(backend.dir() + QStringLiteral("/secrets.json"), QStringLiteral("adminPassword")));
        m_psql.setProcessEnvironment(environment);
        m_psql.start(QStringLiteral("/usr/lib/postgresql/15/bin/psql"),
            { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                QStringLiteral("-U"), QStringLiteral("pinlore_admin"), QStringLiteral("-d"),
                QStringLiteral("parse"), QStringLiteral("-At"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1") });
        if (!m_psql.waitForStarted(30000)) {
            m_error = m_psql.errorString();
            return;
        }
        m_psql.write("BEGIN; LOCK TABLE " + table.toUtf8() + " IN ACCESS EXCLUSIVE MODE; SELECT 'held';\n");
        QByteArray output;
        const QDeadlineTimer deadline(60000);
        while (!output.contains("held") && !deadline.hasExpired() && m_psql.state() == QProcess::Running) {
            m_psql.waitForReadyRead(1000);
            output += m_psql.readAllStandardOutput();
        }
        m_held = output.contains("held");
        m_error = QString::fromUtf8(output + m_psql.readAllStandardError());
    }

    ~TableHold() { release(); }

    bool isHeld() const { return m_held; }

    // Waits until `count` statements of other sessions wait for the table
    // (or another lock); false when they did not within a minute.
    bool waitForWaiters(int count)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_psql.state() == QProcess::Running) {
            m_psql.write(
                "SELECT 'waiting:' || count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock';\n");
            QByteArray output;
            while (!output.contains('\n') && !deadline.hasExpired()) {
                m_psql.waitForReadyRead(1000);
                output += m_psql.readAllStandardOutput();
            }
            if (output.startsWith("waiting:") && output.mid(8).trimmed().toInt() >= count)
                return true;
        }
        return false;
    }
    QString error() const { return m_error; }

    void release()
    {
        if (m_psql.state() == QProcess::NotRunning)
            return;
        m_psql.write("COMMIT;\n");
        m_psql.closeWriteChannel();
        if (!m_psql.waitForFinished(30000))
            m_psql.kill();
    }

private:
    QProcess m_psql;
    bool m_held = false;
    QString m_error;
};

// Finds with subqueries take turns: one runs at a time and 32 wait, and any
// further one is refused at once (429) while a signed-in user's plain find
// is served. A client that hangs up keeps its find's place while the server
// is at it. None is lost: once the database answers, every one that waited
// is answered in full.
TEST(BackendCrowdTest, FindsWithSubqueriesTakeTurnsAndTheRestAreRefused)
{
    constexpr int kAtOnce = 1;
    constexpr int kWaiting = 32;
    constexpr int kBeyond = 6;
    // Clients on 127.0.0.1 are left out of the limits per client address.
    const std::unique_ptr<ParseBackend> backend
        = ParseBackend::startPrivate({ QStringLiteral("PINLORE_BACKEND_LIMIT_127_0_0_1=0") });
    ASSERT_TRUE(backend->isRunning()) << backend->error().toStdString();
    const HttpResponse club = callAside(*backend, QStringLiteral("POST"),
        QStringLiteral("/classes/golf_clubs"), R"({"full_official_name":"Golfclub Crowd, sample"})", true);
    ASSERT_EQ(club.status, 201) << club.body.toStdString();
    const QByteArray clubId
        = QJsonDocument::fromJson(club.body).object().value(QStringLiteral("objectId")).toString().toUtf8();
    const HttpResponse course = callAside(*backend, QStringLiteral("POST"),
        QStringLiteral("/classes/golf_courses"),
        R"({"name":"Old course","golf_clubs_id":{"__type":"Pointer","className":"golf_clubs","objectId":")"
            + clubId + "\"}}",
        true);
    ASSERT_EQ(course.status, 201) << course.body.toStdString();
    const HttpResponse user = signUp(*backend, ParseBackend::uniqueAddress(QStringLiteral("crowded")));
    ASSERT_EQ(user.status, 201) << user.body.toStdString();

    // Released before the finds are waited for, whatever fails.
    std::vector<std::future<HttpResponse>> finds;
    TableHold hold(*backend, QStringLiteral("golf_clubs"));
    ASSERT_TRUE(hold.isHeld()) << hold.error().toStdString();
    // Each from a connection of its own; the database makes them all wait.
    const QByteArray costly
        = R"({"_method":"GET","where":{"golf_clubs_id":{"$inQuery":)"
          R"({"className":"golf_clubs","where":{"full_official_name":{"$exists":true}}}}}})";
    // The first ones come from clients that hang up once their finds wait in
    // the database.
    std::vector<std::unique_ptr<QTcpSocket>> hangingUp;
    for (int i = 0; i < kAtOnce; ++i) {
        auto &socket = hangingUp.emplace_back(std::make_unique<QTcpSocket>());
        socket->connectToHost(QHostAddress::LocalHost, quint16(QUrl(backend->serverUrl()).port()));
        ASSERT_TRUE(socket->waitForConnected(30000)) << socket->errorString().toStdString();
        socket->write(
            "POST /parse/classes/golf_courses HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Parse-Application-Id: "
            + backend->applicationId().toUtf8() + "\r\nX-Parse-Client-Key: " + backend->clientKey().toUtf8()
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(costly.size())
            + "\r\n\r\n" + costly);
        ASSERT_TRUE(socket->waitForBytesWritten(30000));
    }
    ASSERT_TRUE(hold.waitForWaiters(kAtOnce)) << "the finds did not reach the database";
    for (const auto &socket : hangingUp)
        socket->abort();
    for (int i = 0; i < kWaiting + kBeyond; ++i) {
        finds.push_back(std::async(std::launch::async, [&] {
            return call(*backend, QStringLiteral("POST"), QStringLiteral("/classes/golf_courses"), costly);
        }));
    }
    // The refused ones are answered while the rest wait.
    int refused = 0;
    std::vector<bool> answered(finds.size(), false);
    const QDeadlineTimer deadline(30000);
    while (refused < kBeyond && !deadline.hasExpired()) {
        for (size_t i = 0; i < finds.size(); ++i) {
            if (answered[i] || finds[i].wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                continue;
            answered[i] = true;
            const HttpResponse answer = finds[i].get();
            EXPECT_EQ(answer.status, 429) << answer.body.toStdString();
            EXPECT_NE(errorCode(answer), 0) << answer.body.toStdString();
            ++refused;
        }
    }
    ASSERT_EQ(refused, kBeyond) << "the finds beyond the turns were not refused";
    // A signed-in user's find meets no gate.
    const QByteArray session = QJsonDocument::fromJson(user.body)
                                   .object()
                                   .value(QStringLiteral("sessionToken"))
                                   .toString()
                                   .toUtf8();
    const HttpResponse own = std::async(std::launch::async, [&] {
        HttpRequest request;
        request.url
            = QUrl(backend->serverUrl() + QStringLiteral("/classes/User_Favorites_Players?limit=100"));
        request.headers = { { "X-Parse-Application-Id", backend->applicationId().toUtf8() },
            { "X-Parse-Client-Key", backend->clientKey().toUtf8() }, { "X-Parse-Session-Token", session } };
        request.timeoutSeconds = 60;
        return HttpClient::request(request);
    }).get();
    EXPECT_EQ(own.status, 200) << own.body.toStdString();

    hold.release();
    for (size_t i = 0; i < finds.size(); ++i) {
        if (answered[i])
            continue;
        const HttpResponse answer = finds[i].get();
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(
            QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("results")).toArray().size(),
            1);
    }
}

// A find from `source` (a loopback address of its own), over HTTP/1.0.
HttpResponse findFrom(
    const ParseBackend &backend, const QHostAddress &source, const QString &className, const QByteArray &body)
{
    // A find may wait for the database as long as the test holds its table.
    return rawExchangeFrom(source, quint16(QUrl(backend.serverUrl()).port()),
        "POST /parse/classes/" + className.toLatin1() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n"
            + "X-Parse-Application-Id: " + backend.applicationId().toLatin1() + "\r\nX-Parse-Client-Key: "
            + backend.clientKey().toLatin1() + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body,
        std::chrono::minutes(3));
}

// Waits until `count` of `answers` are ready, and gives those that are.
std::vector<HttpResponse> waitForAnswers(std::vector<std::future<HttpResponse>> &answers, size_t count)
{
    std::vector<HttpResponse> ready;
    std::vector<bool> taken(answers.size(), false);
    const QDeadlineTimer deadline(120000);
    while (ready.size() < count && !deadline.hasExpired()) {
        for (size_t i = 0; i < answers.size(); ++i) {
            if (!taken[i]
                && answers[i].wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) {
                taken[i] = true;
                ready.push_back(answers[i].get());
            }
        }
    }
    // The rest stay in `answers`, still to be had.
    std::vector<std::future<HttpResponse>> rest;
    for (size_t i = 0; i < answers.size(); ++i)
        if (!taken[i])
            rest.push_back(std::move(answers[i]));
    answers = std::move(rest);
    return ready;
}

// How many of `answers` are ready now, without waiting.
size_t answeredNow(const std::vector<std::future<HttpResponse>> &answers)
{
    return size_t(std::count_if(answers.cbegin(), answers.cend(), [](const auto &answer) {
        return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
}

// The places of the gate are shared out by client address: many
// connections from one address hold one place, running or waiting, and
// their further finds wait behind it; another address's find (the app's
// own find of a club's holes) is let on, and runs after at most one of
// theirs. Before, their finds filled every waiting place, and the app's was
// refused. The flood touches the clubs, the app's find the holes: each
// table is held in turn, so that the database shows whose find runs.
TEST(BackendCrowdTest, ManyConnectionsFromOneAddressHoldOnePlaceOfTheGate)
{
    constexpr int kWaiting = 32;
    constexpr int kBeyond = 6;
    const std::unique_ptr<ParseBackend> backend
        = ParseBackend::startPrivate({ QStringLiteral("PINLORE_BACKEND_LIMIT_127_0_0_1=0") });
    ASSERT_TRUE(backend->isRunning()) << backend->error().toStdString();
    const auto seed = [&](const QString &className, const QByteArray &body) {
        const HttpResponse made = callAside(
            *backend, QStringLiteral("POST"), QStringLiteral("/classes/") + className, body, true);
        EXPECT_EQ(made.status, 201) << made.body.toStdString();
        return QJsonDocument::fromJson(made.body)
            .object()
            .value(QStringLiteral("objectId"))
            .toString()
            .toUtf8();
    };
    const auto to = [](const char *className, const QByteArray &id) {
        return R"({"__type":"Pointer","className":")" + QByteArray(className) + R"(","objectId":")" + id
            + "\"}";
    };
    const QByteArray club
        = seed(QStringLiteral("golf_clubs"), R"({"full_official_name":"Golfclub Share, sample"})");
    const QByteArray course = seed(QStringLiteral("golf_courses"),
        R"({"name":"Old course","golf_clubs_id":)" + to("golf_clubs", club) + "}");
    const QByteArray tee = seed(QStringLiteral("golf_courses_data"),
        R"({"active":1,"golf_courses_id":)" + to("golf_courses", course) + "}");
    seed(QStringLiteral("golf_courses_holes"),
        R"({"number":1,"par":4,"hcp":1,"meter":350,"golf_courses_data_id":)" + to("golf_courses_data", tee)
            + "}");
    ASSERT_FALSE(HasFailure());

    // Let go before the finds are waited for, whatever fails.
    std::vector<std::future<HttpResponse>> flood;
    std::vector<std::future<HttpResponse>> own;
    // The flood's finds wait for the clubs, the app's for the holes.
    TableHold clubs(*backend, QStringLiteral("golf_clubs"));
    ASSERT_TRUE(clubs.isHeld()) << clubs.error().toStdString();
    TableHold holes(*backend, QStringLiteral("golf_courses_holes"));
    ASSERT_TRUE(holes.isHeld()) << holes.error().toStdString();

    const QHostAddress flooder(QStringLiteral("127.0.0.5"));
    const QByteArray costly
        = R"({"_method":"GET","where":{"golf_clubs_id":{"$inQuery":)"
          R"({"className":"golf_clubs","where":{"full_official_name":{"$exists":true}}}}}})";
    const auto sendFlood = [&](int count) {
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::async(std::launch::async,
                [&] { return findFrom(*backend, flooder, QStringLiteral("golf_courses"), costly); }));
        }
    };
    // One runs; as many as wait for a place wait behind it, the rest are
    // refused.
    sendFlood(1);
    ASSERT_TRUE(clubs.waitForWaiters(1)) << "the flood's first find did not reach the database";
    sendFlood(kWaiting + kBeyond);
    std::vector<HttpResponse> floodAnswered = waitForAnswers(flood, kBeyond);
    ASSERT_EQ(floodAnswered.size(), size_t(kBeyond))
        << "the flood's finds beyond its places were not refused";
    for (const HttpResponse &answer : floodAnswered)
        EXPECT_EQ(answer.status, 429) << answer.body.toStdString();

    // The app's find of the club's holes, from another address; several of
    // them, so that the refusal of the last shows all reached the gate.
    const QByteArray ownFind
        = R"({"_method":"GET","where":{"golf_courses_data_id":{"$inQuery":{)"
          R"("className":"golf_courses_data","where":{"active":1,"golf_courses_id":{"$inQuery":{)"
          R"("className":"golf_courses","where":{"golf_clubs_id":)"
        + to("golf_clubs", club) + "}}}}}}}}";
    const QHostAddress app(QStringLiteral("127.0.0.9"));
    for (int i = 0; i < 1 + kWaiting + 1; ++i) {
        own.push_back(std::async(std::launch::async,
            [&] { return findFrom(*backend, app, QStringLiteral("golf_courses_holes"), ownFind); }));
    }
    const std::vector<HttpResponse> ownRefused = waitForAnswers(own, 1);
    ASSERT_EQ(ownRefused.size(), 1u);
    ASSERT_EQ(ownRefused.front().status, 429) << ownRefused.front().body.toStdString();

    // The flood's running find ends; the next turn is the app's, whose
    // find then waits for the holes, while no other find of the flood runs.
    clubs.release();
    ASSERT_TRUE(holes.waitForWaiters(1)) << "the app's find did not run next";
    floodAnswered = waitForAnswers(flood, 1);
    ASSERT_EQ(floodAnswered.size(), 1u);
    EXPECT_EQ(floodAnswered.front().status, 200) << floodAnswered.front().body.toStdString();
    // The app's find holds the one running place until the holes are let go.
    EXPECT_EQ(answeredNow(flood), 0u) << "a second find of the flood ran before the app's";

    // None is lost: every one that waited is answered in full.
    holes.release();
    for (auto &answer : own) {
        const HttpResponse found = answer.get();
        ASSERT_EQ(found.status, 200) << found.body.toStdString();
        EXPECT_EQ(
            QJsonDocument::fromJson(found.body).object().value(QStringLiteral("results")).toArray().size(),
            1);
    }
    for (auto &answer : flood) {
        const HttpResponse found = answer.get();
        ASSERT_EQ(found.status, 200) << found.body.toStdString();
    }
}

HttpResponse requestReset(const ParseBackend &backend, const QString &address)
{
    return callAside(backend, QStringLiteral("POST"), QStringLiteral("/requestPasswordReset"),
        QJsonDocument(QJsonObject { { QStringLiteral("email"), address } }).toJson(QJsonDocument::Compact));
}

// Only an address that gets a reset mail takes a place in the table of
// addresses mailed within the hour: a flood of made-up addresses, more than
// the table holds, keeps no golfer's mail back (before, each took a place
// before it was looked up, and the next golfer to ask got none). No flood of
// other addresses lifts an address's limit within its hour: the table keeps
// each for its hour, and once mailed addresses fill it a further address
// gets no mail (answered alike).
TEST(BackendCrowdTest, OnlyMailedAddressesFillTheTableOfResetsAndEachKeepsItsLimit)
{
    constexpr int kAddresses = 10;
    const std::unique_ptr<ParseBackend> backend
        = ParseBackend::startPrivate({ QStringLiteral("PINLORE_BACKEND_LIMIT_127_0_0_1=0"),
            QStringLiteral("PINLORE_BACKEND_RESET_ADDRESSES=%1").arg(kAddresses) });
    ASSERT_TRUE(backend->isRunning()) << backend->error().toStdString();
    const QString owner = ParseBackend::uniqueAddress(QStringLiteral("owner"));
    const QString early = ParseBackend::uniqueAddress(QStringLiteral("early"));
    const QString golfer = ParseBackend::uniqueAddress(QStringLiteral("golfer"));
    const QString late = ParseBackend::uniqueAddress(QStringLiteral("late"));
    QStringList others;
    for (int i = 0; i < kAddresses; ++i)
        others << ParseBackend::uniqueAddress(QStringLiteral("other"));
    for (const QString &address : QStringList { owner, early, golfer, late } + others) {
        const HttpResponse made = signUp(*backend, address);
        ASSERT_EQ(made.status, 201) << made.body.toStdString();
    }

    QStringList asked;
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << early;
    // More made-up addresses than the table holds, then a golfer who never
    // asked before.
    for (int i = 0; i < kAddresses + 5; ++i)
        asked << ParseBackend::uniqueAddress(QStringLiteral("made-up"));
    asked << golfer;
    // More registered addresses than places are left, then: the owner's
    // limit holds; a new address finds the table full; an address already
    // in it gets its next mail.
    asked << others;
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << late << early;
    for (const QString &address : asked) {
        const HttpResponse answer = requestReset(*backend, address);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        ASSERT_EQ(answer.body.trimmed(), "{}");
    }
    // The resets are decided in the order asked: by the early address's
    // second mail, every other one is decided.
    const QDeadlineTimer deadline(60000);
    while (backend->mailsTo(early, QStringLiteral("passwordReset")) < 2 && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(backend->mailsTo(early, QStringLiteral("passwordReset")), 2);
    EXPECT_EQ(backend->mailsTo(golfer, QStringLiteral("passwordReset")), 1);
    EXPECT_EQ(backend->mailsTo(owner, QStringLiteral("passwordReset")), 3);
    EXPECT_EQ(backend->mailsTo(late, QStringLiteral("passwordReset")), 0);
    // Places for all but three of the others (owner, early and the golfer
    // hold theirs), in the order asked.
    for (int i = 0; i < others.size(); ++i) {
        EXPECT_EQ(backend->mailsTo(others[i], QStringLiteral("passwordReset")), i < kAddresses - 3 ? 1 : 0)
            << "other address " << i;
    }
}

} // namespace
