// A first synchronisation of a large archive killed with SIGKILL again and
// again, then run to its end: every round is on the backend once, with its
// four files, and once in the archive. The synchronisation runs in a child
// process (the helper program) against the real backend, through a proxy
// that kills the child as chosen requests arrive: a round's creation, a
// file's upload, a file object's creation. The server still acts on that
// request and on every other one the child had sent; their answers are
// lost.
#include "SyncDevices.h"

#include "DelayingProxy.h"
#include "SCArchiveFiles.h"
#include "Sandbox.h"
#include "SyncBackend.h"
#include "SyncObjects.h"
#include "ZRDataItem.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

namespace {

const QStringList kTypes { "data", "csv", "png", "html" };
constexpr int kRounds = 500;
constexpr int kKills = 10;
// A first synchronisation sends about nine requests a round (the round,
// four files and their four objects).
constexpr int kRequestsPerRound = 9;

class ArchiveSyncKillTest : public SyncDevices
{
protected:
    // What a round's file holds: its own title, type and scores.
    static QByteArray contentsOf(int round, const QString &type)
    {
        QByteArray scores;
        for (int hole = 0; hole < 18; ++hole)
            scores += ' ' + QByteArray::number(3 + (round + hole * 7) % 5);
        return QStringLiteral("Round %1 %2:").arg(round).arg(type).toUtf8() + scores;
    }

    // The archive of a golfer who never synchronised: kRounds rounds, each
    // with its four files; the list saved once. The archive ids, by round.
    static QStringList seedArchive(int rounds = kRounds)
    {
        const QDateTime start = QDateTime::fromString("2020-03-01T10:00:00Z", Qt::ISODate);
        QDir().mkpath(SCArchiveFiles::folderPath());
        QStringList ids;
        auto archive = ZRDataItem::create();
        for (int round = 0; round < rounds; ++round) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            for (const QString &type : kTypes) {
                QFile file(SCArchiveFiles::path(id, "." + type));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(contentsOf(round, type));
            }
            archive->addChild(
                newArchiveRecord(QStringLiteral("Round %1").arg(round), id, start.addDays(round)), 0);
            ids << id;
        }
        EXPECT_TRUE(archive->save("gameArchive"));
        return ids;
    }
};

} // namespace

TEST_F(ArchiveSyncKillTest, AFirstSynchronisationKilledAtAnyMomentCreatesEachRoundOnce)
{
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const ParseUser user = *client->currentUser();
    const QStringList ids = seedArchive();
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));

    // Each killed run gets about an eleventh of the way; the kills fall in
    // turn on a round's creation, a file's upload and a file object's
    // creation, and each leaves up to six rounds on their way.
    const QList<QByteArray> kinds { "classes/User_Archive_Data", "/files/", "classes/User_Archive_Files" };
    for (int kill = 0; kill < kKills; ++kill) {
        const QByteArray kind = kinds.at(kill % kinds.size());
        const int after = kRounds * kRequestsPerRound / (kKills + 2) + 13 * kill;
        SCOPED_TRACE(testing::Message() << "kill " << kill + 1 << ", at " << kind.constData());
        const Run run = runHelper(proxy, user, [&](const QByteArray &line, int number) {
            return number > after && line.startsWith("POST") && line.contains(kind);
        });
        ASSERT_TRUE(run.killed) << "the synchronisation ended before its kill: " << run.said.constData();
    }
    const Run last = runHelper(proxy, user);
    ASSERT_FALSE(last.killed);
    EXPECT_EQ(last.said.trimmed(), "synchronised 1");

    // On the backend: each round once, carrying its archive id, with one
    // file of each type, stored under its own archive id, holding its own
    // scores.
    const QJsonArray rounds = visible(*client, SyncObjects::kArchiveClass);
    EXPECT_EQ(rounds.size(), kRounds);
    QHash<QString, QString> idOnBackend; // archive id -> backend id
    for (const QJsonValue &value : rounds) {
        const QJsonObject round = value.toObject();
        const QString archiveId = round.value("scorecardImageId").toString();
        EXPECT_FALSE(idOnBackend.contains(archiveId)) << archiveId.toStdString() << " twice";
        idOnBackend.insert(archiveId, round.value("objectId").toString());
    }
    EXPECT_EQ(
        QSet<QString>(ids.cbegin(), ids.cend()), QSet<QString>(idOnBackend.keyBegin(), idOnBackend.keyEnd()));
    QHash<QString, QHash<QString, QJsonObject>> filesOf; // backend id -> type -> file
    const QJsonArray files = visible(*client, SyncObjects::kArchiveFilesClass);
    EXPECT_EQ(files.size(), kRounds * 4);
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        const QString round = file.value("archive_id").toObject().value("objectId").toString();
        const QString type = file.value("file_type").toString();
        EXPECT_FALSE(filesOf[round].contains(type))
            << round.toStdString() << " has two " << type.toStdString();
        filesOf[round].insert(type, file.value("file_name").toObject());
    }
    for (int round = 0; round < kRounds; ++round) {
        const QString &archiveId = ids.at(round);
        const QHash<QString, QJsonObject> stored = filesOf.value(idOnBackend.value(archiveId));
        ASSERT_EQ(stored.size(), 4) << "round " << round;
        for (const QString &type : kTypes) {
            EXPECT_TRUE(stored.value(type).value("name").toString().endsWith(
                SyncObjects::storedNameFor(archiveId, type)))
                << "round " << round << " " << type.toStdString();
        }
        const std::optional<QByteArray> scores
            = SyncBackend::download(stored.value("data").value("url").toString());
        EXPECT_EQ(scores.value_or(QByteArray()), contentsOf(round, "data")) << "round " << round;
    }

    // In the archive: each round once, under its own archive id (no copy
    // came down), with its backend id, nothing left to send.
    const ZRDataItem::Ptr archive = stored("gameArchive");
    EXPECT_EQ(archive->numberOfChilds(), kRounds);
    QSet<QString> listed;
    for (const ZRDataItem::Ptr &record : archive->children()) {
        const QString archiveId = record->stringProperty("$scorecardImageId$");
        EXPECT_FALSE(listed.contains(archiveId)) << archiveId.toStdString() << " listed twice";
        listed.insert(archiveId);
        EXPECT_EQ(record->stringProperty("ObjectId"), idOnBackend.value(archiveId))
            << archiveId.toStdString();
        EXPECT_FALSE(record->booleanProperty("isEdited")) << archiveId.toStdString();
    }
    EXPECT_EQ(listed, QSet<QString>(ids.cbegin(), ids.cend()));
    EXPECT_EQ(QDir(SCArchiveFiles::folderPath()).entryList(QDir::Files).size(), kRounds * 4);
}

// A home carried to a second computer before its first synchronisation (or
// a backup restored there): both launch at once, both are killed on the way,
// twice, then both run to their end. Every round is on the backend once
// with its four files, and once on each computer with its files.
TEST_F(ArchiveSyncKillTest, TwoComputersOfOneCopiedHomeSyncingAtOnceLoseAndDoubleNothing)
{
    constexpr int kHomeRounds = 150;
    const Account alice = newAccount("alice");
    const auto clientA = clientFor(alice);
    const auto clientB = clientFor(alice);
    const QStringList ids = seedArchive(kHomeRounds);
    QTemporaryDir homeA;
    QTemporaryDir homeB;
    for (QTemporaryDir *home : { &homeA, &homeB }) {
        ASSERT_EQ(QProcess::execute("cp", { "-a", root() + "/.", home->path() }), 0);
    }
    DelayingProxy proxyA(backendPort(), std::chrono::milliseconds(0));
    DelayingProxy proxyB(backendPort(), std::chrono::milliseconds(0));
    // A computer's `killAfter` > 0 kills its helper as the first POST after
    // that many requests arrives.
    const auto killAfter = [](int after) -> std::function<bool(const QByteArray &, int)> {
        if (after <= 0)
            return {};
        return
            [after](const QByteArray &line, int number) { return number > after && line.startsWith("POST"); };
    };
    const auto homes = [&](int killA, int killB) {
        return std::vector<Launch> { { homeA.path(), &proxyA, *clientA->currentUser(), killAfter(killA) },
            { homeB.path(), &proxyB, *clientB->currentUser(), killAfter(killB) } };
    };
    // Kills at different moments of each computer's first and second launch.
    const std::pair<int, int> kills[] = { { 400, 250 }, { 150, 300 } };
    for (const auto &[killA, killB] : kills) {
        SCOPED_TRACE(testing::Message() << "kills after " << killA << " and " << killB << " requests");
        for (const Run &run : runAtOnce(homes(killA, killB)))
            EXPECT_TRUE(run.killed) << "a synchronisation ended before its kill: " << run.said.constData();
    }
    for (const Run &run : runAtOnce(homes(0, 0))) {
        EXPECT_FALSE(run.killed);
        EXPECT_EQ(run.said.trimmed(), "synchronised 1");
    }

    // The backend: each round once, with one file object of each type.
    const QJsonArray rounds = visible(*clientA, SyncObjects::kArchiveClass);
    EXPECT_EQ(rounds.size(), kHomeRounds);
    QHash<QString, QString> idOnBackend; // archive id -> backend id
    for (const QJsonValue &value : rounds) {
        const QString archiveId = value.toObject().value("scorecardImageId").toString();
        EXPECT_FALSE(idOnBackend.contains(archiveId)) << archiveId.toStdString() << " twice";
        idOnBackend.insert(archiveId, value.toObject().value("objectId").toString());
    }
    EXPECT_EQ(
        QSet<QString>(ids.cbegin(), ids.cend()), QSet<QString>(idOnBackend.keyBegin(), idOnBackend.keyEnd()));
    QHash<QString, QSet<QString>> typesOf; // backend id -> file types
    const QJsonArray files = visible(*clientA, SyncObjects::kArchiveFilesClass);
    EXPECT_EQ(files.size(), kHomeRounds * 4);
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        typesOf[file.value("archive_id").toObject().value("objectId").toString()].insert(
            file.value("file_type").toString());
    }
    for (const QString &objectId : std::as_const(idOnBackend))
        EXPECT_EQ(typesOf.value(objectId).size(), 4) << objectId.toStdString();

    // Each computer: each round once, holding its backend id, its files there.
    for (QTemporaryDir *home : { &homeA, &homeB }) {
        SCOPED_TRACE(home == &homeA ? "first computer" : "second computer");
        Sandbox::setRoot(home->path());
        const ZRDataItem::Ptr archive = stored("gameArchive");
        EXPECT_EQ(archive->numberOfChilds(), kHomeRounds);
        QSet<QString> held;
        for (const ZRDataItem::Ptr &record : archive->children()) {
            const QString objectId = record->stringProperty("ObjectId");
            EXPECT_FALSE(held.contains(objectId)) << objectId.toStdString() << " listed twice";
            held.insert(objectId);
            EXPECT_TRUE(typesOf.contains(objectId)) << objectId.toStdString() << " is not on the backend";
            const QString archiveId = record->stringProperty("$scorecardImageId$");
            for (const QString &type : kTypes)
                EXPECT_TRUE(QFileInfo::exists(SCArchiveFiles::path(archiveId, "." + type)))
                    << archiveId.toStdString() << " " << type.toStdString();
        }
    }
    Sandbox::setRoot(root());
}
