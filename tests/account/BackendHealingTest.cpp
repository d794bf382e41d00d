#include "RunCommandBackend.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// The run command's backend heals itself: a database that dies comes back
// by itself, a start mends what is left of a backend, and a full disk ends
// neither the server (not even a file upload it cannot store) nor the
// supervisor's record of what happened.

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject objectOf(const HttpResponse &response)
{
    return QJsonDocument::fromJson(response.body).object();
}

// Polls until `done` holds; false after `ms`. Each poll is a request or a
// file read that waits for the server or the supervisor, never a fixed sleep
// that a test depends on.
template <typename Done> bool eventually(Done done, int ms = 90000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// An account with one favourite player, to see that nothing is lost.
struct Member
{
    QByteArray session;
    QString favourite;
};

Member signUpWithAFavourite(const RunCommandBackend &backend, const QString &address)
{
    const HttpResponse made = backend.call(QStringLiteral("POST"), QStringLiteral("/users"),
        json({ { QStringLiteral("username"), address }, { QStringLiteral("email"), address },
            { QStringLiteral("password"), QStringLiteral("healing-pass") } }));
    EXPECT_EQ(made.status, 201) << made.body.toStdString();
    Member member { objectOf(made).value(QStringLiteral("sessionToken")).toString().toUtf8(), {} };
    const HttpResponse saved = backend.call(QStringLiteral("POST"), QStringLiteral("/classes/User_Favorites_Players"),
        json({ { QStringLiteral("player_name"), QStringLiteral("Anna") } }), member.session);
    EXPECT_EQ(saved.status, 201) << saved.body.toStdString();
    member.favourite = objectOf(saved).value(QStringLiteral("objectId")).toString();
    return member;
}

// The member's favourites as the backend lists them.
QStringList favouritesOf(const RunCommandBackend &backend, const Member &member)
{
    const HttpResponse found = backend.call(
        QStringLiteral("GET"), QStringLiteral("/classes/User_Favorites_Players"), {}, member.session);
    QStringList names;
    for (const QJsonValue &player : objectOf(found).value(QStringLiteral("results")).toArray())
        names << player.toObject().value(QStringLiteral("objectId")).toString()
                + QLatin1Char('=') + player.toObject().value(QStringLiteral("player_name")).toString();
    return names;
}

bool answersOk(const RunCommandBackend &backend)
{
    const HttpResponse health = backend.health();
    return health.status == 200 && health.body.contains("\"ok\"");
}

TEST(BackendHealingTest, ADeadDatabaseComesBackAndAStartMendsWhatIsLeft)
{
    RunCommandBackend backend;
    ASSERT_TRUE(backend.isValid());
    QString errors;
    ASSERT_TRUE(backend.start(&errors)) << errors.toStdString();
    const Member member = signUpWithAFavourite(backend, ParseBackend::uniqueAddress(QStringLiteral("healing")));
    const QStringList favourites { member.favourite + QStringLiteral("=Anna") };
    ASSERT_EQ(favouritesOf(backend, member), favourites);
    // A field of a session, as clients could add them before (today only
    // the master key can): it goes at the server's next start.
    const HttpResponse planted = backend.callAsAdministrator(
        QStringLiteral("POST"), QStringLiteral("/classes/_Session"), R"({"planted_a":"x"})");
    ASSERT_EQ(planted.status, 201) << planted.body.toStdString();

    // The database dies while the supervisor is held, so that what a client
    // meets meanwhile can be seen.
    const auto supervisor = pid_t(backend.pidIn(QStringLiteral("supervisor.pid")));
    const auto database = pid_t(backend.pidIn(QStringLiteral("postgres.pid")));
    ASSERT_GT(supervisor, 0);
    ASSERT_GT(database, 0);
    ASSERT_EQ(::kill(supervisor, SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(supervisor, SIGCONT); });
    ASSERT_EQ(::kill(database, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return backend.health().status == 503; })) << "health never said not ready";
    EXPECT_TRUE(backend.health().body.contains("not ready"));

    // Let go, the supervisor brings the database back and names its new
    // process; nothing is lost. (parse-server may answer before the name
    // is written: the supervisor writes it once the database takes
    // connections, which is when parse-server reconnects too.)
    resume.dismiss();
    ::kill(supervisor, SIGCONT);
    ASSERT_TRUE(eventually([&] { return answersOk(backend); })) << backend.supervisorLog().toStdString();
    EXPECT_EQ(favouritesOf(backend, member), favourites);
    EXPECT_TRUE(backend.supervisorLog().contains(
        QStringLiteral("PostgreSQL (process %1) is not running").arg(database).toUtf8()))
        << backend.supervisorLog().toStdString();
    pid_t restarted = 0;
    ASSERT_TRUE(eventually([&] {
        restarted = pid_t(backend.pidIn(QStringLiteral("postgres.pid")));
        return restarted > 0 && restarted != database && ::kill(restarted, 0) == 0;
    })) << backend.supervisorLog().toStdString();

    // Half dead: the supervisor and the database gone, the server alone. A
    // start of the run command mends it.
    ASSERT_EQ(::kill(supervisor, SIGKILL), 0);
    ASSERT_EQ(::kill(restarted, SIGKILL), 0);
    ASSERT_TRUE(backend.start(&errors)) << errors.toStdString();
    EXPECT_TRUE(answersOk(backend));
    EXPECT_EQ(favouritesOf(backend, member), favourites);
    EXPECT_NE(backend.pidIn(QStringLiteral("supervisor.pid")), supervisor);
    const HttpResponse schema = backend.callAsAdministrator(QStringLiteral("GET"), QStringLiteral("/schemas/_Session"));
    ASSERT_EQ(schema.status, 200) << schema.body.toStdString();
    const QJsonObject fields = objectOf(schema).value(QStringLiteral("fields")).toObject();
    EXPECT_TRUE(fields.contains(QStringLiteral("sessionToken")));
    EXPECT_FALSE(fields.contains(QStringLiteral("planted_a")));
}

// A file system of its own, small enough to fill: a tmpfs mounted for the
// test (root only) and unmounted after it.
class SmallDisk
{
public:
    SmallDisk()
    {
        if (!m_dir.isValid())
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=192m,mode=0711"),
                QStringLiteral("tmpfs"), m_dir.path() });
        m_mounted = mount.waitForFinished(30000) && mount.exitCode() == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
    }

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Writes a file until the disk is full.
    bool fill()
    {
        QFile filler(path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last pages, a little at a time.
        const QByteArray small(512, 'x');
        while (filler.write(small) == small.size() && filler.flush()) {
        }
        return filler.error() != QFileDevice::NoError;
    }
    void free() { QFile::remove(path() + QStringLiteral("/filler")); }

private:
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/pinlore-disk-XXXXXX") };
    bool m_mounted = false;
};

TEST(BackendHealingTest, AFullDiskEndsNeitherTheServerNorTheSupervisorsRecord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    SmallDisk disk;
    ASSERT_TRUE(disk.isMounted()) << "could not mount a tmpfs";
    auto backend = std::make_unique<RunCommandBackend>(disk.path());
    // The backend goes before its disk.
    auto removeBackend = qScopeGuard([&] { backend.reset(); });
    ASSERT_TRUE(backend->isValid());
    QString errors;
    ASSERT_TRUE(backend->start(&errors)) << errors.toStdString();
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("full"));
    const Member member = signUpWithAFavourite(*backend, address);
    const QStringList favourites { member.favourite + QStringLiteral("=Anna") };
    const qint64 server = backend->pidIn(QStringLiteral("server.pid"));

    // The server logs every refused log-in; the reset mail goes to a file.
    // The log's last page is filled first, so that its next line needs a
    // page of its own: a short line would still fit in the page it has.
    QFile serverLogFile(backend->state() + QStringLiteral("/parse-server.log"));
    ASSERT_TRUE(serverLogFile.open(QIODevice::Append));
    ASSERT_TRUE(serverLogFile.write(QByteArray((4096 - serverLogFile.size() % 4096) % 4096, '\n')) >= 0);
    serverLogFile.close();
    ASSERT_TRUE(disk.fill());
    // A round's file that can't be stored is refused, that upload alone.
    const HttpResponse upload = backend->call(QStringLiteral("POST"), QStringLiteral("/files/round.csv"),
        QByteArray(16 * 1024, '4'), member.session);
    EXPECT_GE(upload.status, 400) << upload.error.toStdString();
    EXPECT_LT(upload.status, 600) << upload.error.toStdString();
    const QByteArray wrong = json({ { QStringLiteral("username"), address },
        { QStringLiteral("password"), QStringLiteral("wrong-pass") } });
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(backend->call(QStringLiteral("POST"), QStringLiteral("/login"), wrong).status, 404);
    const HttpResponse reset = backend->call(QStringLiteral("POST"), QStringLiteral("/requestPasswordReset"),
        json({ { QStringLiteral("email"), address } }));
    EXPECT_GT(reset.status, 0) << reset.error.toStdString();
    EXPECT_EQ(backend->pidIn(QStringLiteral("server.pid")), server);
    EXPECT_TRUE(answersOk(*backend));

    // Freed, the same server logs again, and says what it could not write.
    disk.free();
    EXPECT_EQ(backend->call(QStringLiteral("POST"), QStringLiteral("/login"), wrong).status, 404);
    const auto serverLog = [&] {
        QFile log(backend->state() + QStringLiteral("/parse-server.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    ASSERT_TRUE(eventually([&] { return serverLog().contains("log lines could not be written"); }, 30000))
        << serverLog().right(4000).toStdString();
    EXPECT_EQ(backend->pidIn(QStringLiteral("server.pid")), server);
    EXPECT_FALSE(backend->supervisorLog().contains("ended with"));

    // Full again, the server ends: the supervisor writes why, on the full
    // disk, and the backend comes back by itself once there is room. The
    // log's last page is filled first, so that its next line needs a page
    // of its own, as when the disk filled up between two lines; and the
    // server's ready mark goes, so that no file the supervisor removes
    // makes room.
    ASSERT_TRUE(QFile::remove(backend->state() + QStringLiteral("/ready")));
    QFile supervisorLog(backend->state() + QStringLiteral("/supervisor.log"));
    ASSERT_TRUE(supervisorLog.open(QIODevice::Append));
    ASSERT_TRUE(supervisorLog.write(QByteArray((4096 - supervisorLog.size() % 4096) % 4096, '\n')) >= 0);
    supervisorLog.close();
    ASSERT_TRUE(disk.fill());
    ASSERT_EQ(::kill(pid_t(server), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return backend->supervisorLog().contains("ended with signal KILL"); }, 30000));
    disk.free();
    // Its last pause after a failed start is at most 30 s.
    ASSERT_TRUE(eventually([&] {
        return backend->pidIn(QStringLiteral("server.pid")) != server && answersOk(*backend);
    }, 150000)) << backend->supervisorLog().toStdString();
    EXPECT_EQ(favouritesOf(*backend, member), favourites);
}

} // namespace
