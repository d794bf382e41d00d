#include "ParseBackend.h"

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

HttpResponse requestReset(const ParseBackend &backend, const QString &address)
{
    return callAside(backend, QStringLiteral("POST"), QStringLiteral("/requestPasswordReset"),
        QJsonDocument(QJsonObject { { QStringLiteral("email"), address } }).toJson(QJsonDocument::Compact));
}

// No flood of other addresses lifts an address's limit of reset mails
// within its hour: the table of addresses keeps each for its hour, and once
// it is full a further address gets no mail (answered alike). Before, the
// addresses asked for longest ago left the table when it was full, and
// their limits with them.
TEST(BackendCrowdTest, AFloodOfOtherAddressesLiftsNoAddressesResetLimit)
{
    constexpr int kAddresses = 20;
    const std::unique_ptr<ParseBackend> backend
        = ParseBackend::startPrivate({ QStringLiteral("PINLORE_BACKEND_LIMIT_127_0_0_1=0"),
            QStringLiteral("PINLORE_BACKEND_RESET_ADDRESSES=%1").arg(kAddresses) });
    ASSERT_TRUE(backend->isRunning()) << backend->error().toStdString();
    const QString owner = ParseBackend::uniqueAddress(QStringLiteral("owner"));
    const QString early = ParseBackend::uniqueAddress(QStringLiteral("early"));
    const QString late = ParseBackend::uniqueAddress(QStringLiteral("late"));
    for (const QString &address : { owner, early, late }) {
        const HttpResponse made = signUp(*backend, address);
        ASSERT_EQ(made.status, 201) << made.body.toStdString();
    }

    QStringList asked;
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << early;
    // More other addresses than the table holds (nobody's: they cost no mail).
    for (int i = 0; i < kAddresses + 5; ++i)
        asked << ParseBackend::uniqueAddress(QStringLiteral("flood"));
    // The owner's limit holds; a new address finds the table full; an address
    // already in it gets its next mail.
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << late << early;
    for (const QString &address : asked) {
        const HttpResponse answer = requestReset(*backend, address);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        ASSERT_EQ(answer.body.trimmed(), "{}");
    }
    // The mails follow the answers in the order asked: by the early
    // address's second, the owner's are all written.
    const QDeadlineTimer deadline(60000);
    while (backend->mailsTo(early, QStringLiteral("passwordReset")) < 2 && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(backend->mailsTo(early, QStringLiteral("passwordReset")), 2);
    EXPECT_EQ(backend->mailsTo(owner, QStringLiteral("passwordReset")), 3);
    EXPECT_EQ(backend->mailsTo(late, QStringLiteral("passwordReset")), 0);
}

} // namespace
