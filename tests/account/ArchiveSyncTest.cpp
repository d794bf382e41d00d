#include "SyncDevices.h"

#include "ArchiveSync.h"
#include "BackendSync.h"
#include "DelayingProxy.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "QtMessages.h"
#include "SCArchiveFiles.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SyncBackend.h"
#include "SyncObjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <utility>

#include <sys/resource.h>

namespace {

const QStringList kTypes { "data", "csv", "png", "html" };

class ArchiveSyncTest : public SyncDevices
{
protected:
    // Archives a round as the sheet screen does: its four files (and the
    // print document, which stays local) and its record in the store.
    static QString archiveRound(const QString &title, const QDateTime &added)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        for (const QString &type : kTypes + QStringList { "print" })
            writeFile(id, type, (title + " " + type).toUtf8());
        EXPECT_TRUE(SCRoundArchiveDC::sharedInstanceOf().addRecord(newArchiveRecord(title, id, added)));
        return id;
    }

    static QString pathOf(const QString &id, const QString &type)
    {
        return SCArchiveFiles::path(id, type == "print" ? "_Print.html" : "." + type);
    }

    static void writeFile(const QString &id, const QString &type, const QByteArray &bytes)
    {
        QFile file(pathOf(id, type));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray fileOf(const QString &id, const QString &type)
    {
        QFile file(pathOf(id, type));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static ZRDataItem::Ptr archive() { return stored("gameArchive"); }

    static ZRDataItem::Ptr recordOf(const QString &id)
    {
        return archive()->childrenWithProperty("$scorecardImageId$", id);
    }

    // The local id of the round with that title on this device: each device
    // names a round's files itself.
    static QString idHere(const QString &title)
    {
        const ZRDataItem::Ptr record = archive()->childrenWithProperty("title", title);
        return record ? record->stringProperty("$scorecardImageId$") : QString();
    }

    // Changes the stored record of the round as a screen would.
    static void changeRecord(const QString &id, const std::function<void(const ZRDataItem::Ptr &)> &change)
    {
        const ZRDataItem::Ptr list = archive();
        const ZRDataItem::Ptr record = list->childrenWithProperty("$scorecardImageId$", id);
        ASSERT_TRUE(record);
        change(record);
        ASSERT_TRUE(list->save("gameArchive"));
        SCRoundArchiveDC::sharedInstanceOf().load();
    }

    static bool sync(ArchiveSync &sync)
    {
        const bool uploaded = sync.uploadPass();
        const bool downloaded = sync.downloadPass();
        return uploaded && downloaded;
    }

    // A round put on the backend as another device (or an earlier version)
    // stored it, through the administrator; with its four files unless
    // `withFiles` is false. Its id and update time.
    static std::pair<QString, QDateTime> storeRound(const QString &userId, const QString &title,
        const QDateTime &added, const QString &archiveId, bool withFiles = true)
    {
        ParseClient admin;
        admin.configure(liveConfiguration());
        admin.setAdministrativeKey(ParseBackend::shared().masterKey());
        const QJsonObject owner { { "user_id", SyncObjects::userPointer(userId) },
            { "ACL", SyncObjects::ownerOnly(userId) } };
        QJsonObject fields = owner;
        fields.insert("title", title);
        fields.insert("subtitle", "Championship");
        fields.insert("info", added.toString(Qt::ISODate));
        fields.insert("addedDate", SyncObjects::date(added));
        fields.insert("isEdited", false);
        if (!archiveId.isEmpty())
            fields.insert("scorecardImageId", archiveId);
        const ParseReply made = admin.request("POST", "classes/User_Archive_Data", {}, fields, false);
        EXPECT_TRUE(made.ok()) << made.error.message.toStdString();
        const QString objectId = made.object.value("objectId").toString();
        for (const QString &type : withFiles ? kTypes : QStringList()) {
            const ParseReply file = admin.uploadFile(
                SyncObjects::storedNameFor("stored", type), (title + " " + type).toUtf8(), "text/plain");
            EXPECT_TRUE(file.ok()) << file.error.message.toStdString();
            QJsonObject object = owner;
            object.insert("archive_id", SyncObjects::pointer("User_Archive_Data", objectId));
            object.insert("file_type", type);
            object.insert("file_name",
                QJsonObject { { "__type", "File" }, { "name", file.object.value("name").toString() } });
            EXPECT_TRUE(admin.request("POST", "classes/User_Archive_Files", {}, object, false).ok());
        }
        return { objectId, SyncObjects::dateOf(made.object.value("createdAt")) };
    }

    // The number of file objects of each round on the backend.
    static QHash<QString, int> filesPerRound(ParseClient &client)
    {
        QHash<QString, int> count;
        for (const QJsonValue &file : visible(client, SyncObjects::kArchiveFilesClass))
            ++count[file.toObject().value("archive_id").toObject().value("objectId").toString()];
        return count;
    }

    static QStringList titles()
    {
        QStringList list;
        for (const ZRDataItem::Ptr &record : archive()->children())
            list << record->stringProperty("title");
        return list;
    }
};

const QDateTime kMonday = QDateTime::fromString("2026-05-04T09:00:00Z", Qt::ISODate);

TEST_F(ArchiveSyncTest, RoundsReachAnotherDeviceOfTheSameUserAndEachFileGoesUpOnce)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const QString older = archiveRound("Old Course", kMonday);
    const QString newer = archiveRound("New Course", kMonday.addDays(2));
    const auto clientA = clientFor(alice);
    ArchiveSync syncA(*clientA);
    ASSERT_TRUE(sync(syncA));

    EXPECT_EQ(syncA.tally().roundsCreated, 2);
    EXPECT_EQ(syncA.tally().filesUploaded, 8); // the print document stays local
    QStringList objectIds;
    for (const ZRDataItem::Ptr &record : archive()->children()) {
        EXPECT_TRUE(SyncObjects::isObjectId(record->stringProperty("ObjectId")));
        EXPECT_TRUE(record->dateProperty("UpdateDate").isValid());
        EXPECT_FALSE(record->booleanProperty("isEdited"));
        objectIds << record->stringProperty("ObjectId");
    }
    const QString aliceId = clientA->currentUser()->objectId;
    const QJsonArray files = visible(*clientA, SyncObjects::kArchiveFilesClass);
    EXPECT_EQ(files.size(), 8);
    // Only the owner may read or write what the sync made (as the server's
    // administrator sees it).
    const QJsonObject mine { { "user_id", SyncObjects::userPointer(aliceId) } };
    for (const QString &className : { SyncObjects::kArchiveClass, SyncObjects::kArchiveFilesClass }) {
        const ContentReaders::Found all = ContentReaders::findAll(administrator(), className, mine);
        EXPECT_EQ(all.objects.size(), className == SyncObjects::kArchiveClass ? 2 : 8);
        for (const QJsonValue &object : all.objects)
            EXPECT_EQ(object.toObject().value("ACL").toObject().keys(), QStringList { aliceId });
    }

    // Nothing changed: nothing goes up or comes down again.
    ASSERT_TRUE(sync(syncA));
    EXPECT_EQ(syncA.tally().roundsCreated, 2);
    EXPECT_EQ(syncA.tally().filesUploaded, 8);
    EXPECT_EQ(syncA.tally().roundsDownloaded, 0);

    useDevice(m_deviceB);
    const auto clientB = clientFor(alice);
    ArchiveSync syncB(*clientB);
    ASSERT_TRUE(syncB.downloadPass());
    // Newest first, with the same backend ids and every file as it was,
    // under names of this device's own.
    EXPECT_EQ(titles(), (QStringList { "New Course", "Old Course" }));
    for (const QString title : { "Old Course", "New Course" }) {
        const QString id = idHere(title);
        ASSERT_TRUE(recordOf(id)) << title.toStdString();
        EXPECT_FALSE(id == older || id == newer);
        EXPECT_TRUE(objectIds.contains(recordOf(id)->stringProperty("ObjectId")));
        for (const QString &type : kTypes)
            EXPECT_EQ(fileOf(id, type), (title + " " + type).toUtf8());
        EXPECT_FALSE(QFileInfo::exists(pathOf(id, "print")));
    }
    EXPECT_EQ(SCRoundArchiveDC::sharedInstanceOf().numberOfRecords(), 2);
    EXPECT_EQ(syncB.tally().filesDownloaded, 8);
}

TEST_F(ArchiveSyncTest, EditsAndDeletionsReachTheOtherDevice)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const QString edited = archiveRound("Links", kMonday);
    const QString deleted = archiveRound("Heath", kMonday.addDays(1));
    archiveRound("Park", kMonday.addDays(2));
    const QString removed = archiveRound("Moor", kMonday.addDays(3));
    const auto clientA = clientFor(alice);
    ArchiveSync syncA(*clientA);
    ASSERT_TRUE(sync(syncA));
    useDevice(m_deviceB);
    const auto clientB = clientFor(alice);
    ArchiveSync syncB(*clientB);
    ASSERT_TRUE(syncB.downloadPass());
    ASSERT_EQ(archive()->numberOfChilds(), 4);

    useDevice(m_deviceA);
    writeFile(edited, "csv", "Links csv, corrected");
    changeRecord(edited, [](const ZRDataItem::Ptr &record) {
        record->addStringProperty("title", "Links (corrected)");
        record->addBooleanProperty("isEdited", true);
    });
    changeRecord(
        deleted, [](const ZRDataItem::Ptr &record) { record->addBooleanProperty("isDeleted", true); });
    // Deleted from the archive list, as its screen does: record and files go
    // at once; the synchronisation must not bring the round back.
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    SCArchiveFiles::remove(removed);
    ASSERT_TRUE(store.deleteRecord(store.allRecords()->childrenWithProperty("$scorecardImageId$", removed)));
    ASSERT_TRUE(sync(syncA));
    ASSERT_TRUE(sync(syncA));
    EXPECT_FALSE(QFileInfo::exists(pathOf(removed, "png")));
    EXPECT_EQ(titles(), (QStringList { "Park", "Links (corrected)" }));
    EXPECT_FALSE(recordOf(edited)->booleanProperty("isEdited"));
    EXPECT_EQ(visible(*clientA, SyncObjects::kArchiveClass).size(), 2);
    EXPECT_EQ(visible(*clientA, SyncObjects::kArchiveFilesClass).size(), 8);

    useDevice(m_deviceB);
    const QString editedHere = idHere("Links");
    const QString deletedHere = idHere("Heath");
    const QDateTime keptStamp = recordOf(idHere("Park"))->dateProperty("UpdateDate");
    ASSERT_TRUE(syncB.downloadPass());
    EXPECT_EQ(titles(), (QStringList { "Park", "Links (corrected)" }));
    // The changed round keeps its local name.
    EXPECT_EQ(idHere("Links (corrected)"), editedHere);
    EXPECT_EQ(fileOf(editedHere, "csv"), "Links csv, corrected");
    EXPECT_EQ(fileOf(editedHere, "png"), "Links png");
    // The round deleted elsewhere leaves the list; its files stay.
    EXPECT_EQ(fileOf(deletedHere, "png"), "Heath png");
    // The unchanged round was not downloaded again.
    EXPECT_EQ(recordOf(idHere("Park"))->dateProperty("UpdateDate"), keptStamp);
    EXPECT_EQ(syncB.tally().roundsDownloaded, 4 + 1);
    EXPECT_EQ(archive()->numberOfChilds(), 2);
}

TEST_F(ArchiveSyncTest, AnotherUserSeesAndReachesNothing)
{
    const Account alice = newAccount("alice");
    const Account bob = newAccount("bob");
    useDevice(m_deviceA);
    archiveRound("Alice's round", kMonday);
    const auto aliceClient = clientFor(alice);
    ArchiveSync aliceSync(*aliceClient);
    ASSERT_TRUE(sync(aliceSync));
    const QString roundId = archive()->childrenAtIndex(0)->stringProperty("ObjectId");

    useDevice(m_deviceB);
    const auto bobClient = clientFor(bob);
    ArchiveSync bobSync(*bobClient);
    EXPECT_TRUE(bobSync.downloadPass());
    EXPECT_EQ(archive()->numberOfChilds(), 0);
    EXPECT_TRUE(visible(*bobClient, SyncObjects::kArchiveClass).isEmpty());
    EXPECT_TRUE(visible(*bobClient, SyncObjects::kArchiveFilesClass).isEmpty());
    // Reads, changes and deletions by id answer "not found".
    const QString path = "classes/User_Archive_Data/" + roundId;
    for (const QString method : { "GET", "PUT", "DELETE" }) {
        SCOPED_TRACE(method.toStdString());
        const ParseReply reply = bobClient->request(method, path, {}, { { "title", "Bob's now" } });
        EXPECT_EQ(reply.httpStatus, 404);
        EXPECT_EQ(reply.error.code, ParseError::kObjectNotFound);
    }
    // A file object Bob points at Alice's round never reaches her.
    const ParseReply planted = bobClient->request("POST", "classes/User_Archive_Files", {},
        { { "archive_id", SyncObjects::pointer("User_Archive_Data", roundId) }, { "file_type", "csv" },
            { "user_id", SyncObjects::userPointer(bobClient->currentUser()->objectId) } });
    EXPECT_TRUE(planted.ok()) << planted.error.message.toStdString();

    QTemporaryDir deviceC;
    useDevice(deviceC);
    ArchiveSync freshSync(*aliceClient);
    ASSERT_TRUE(freshSync.downloadPass());
    EXPECT_EQ(titles(), QStringList { "Alice's round" });
    EXPECT_EQ(freshSync.tally().filesDownloaded, 4);
}

TEST_F(ArchiveSyncTest, RoundsMadeUnderOneAccountNeverGoToTheNextOneOnTheDevice)
{
    const Account alice = newAccount("alice");
    const Account bob = newAccount("bob");
    useDevice(m_deviceA);
    ASSERT_TRUE(logIn(alice.address, alice.password).success);
    archiveRound("Alice's round", kMonday);
    // Alice leaves without ever synchronising; Bob logs in on the device.
    ParseService::sharedInstance().logout();
    ASSERT_TRUE(logIn(bob.address, bob.password).success);
    ArchiveSync sync(ParseService::sharedInstance().client());
    ConsoleCapture console;
    EXPECT_FALSE(sync.uploadPass());
    EXPECT_FALSE(sync.downloadPass());
    EXPECT_TRUE(console.contains("belong to another account"));
    EXPECT_TRUE(visible(ParseService::sharedInstance().client(), SyncObjects::kArchiveClass).isEmpty());
    EXPECT_EQ(archive()->childrenAtIndex(0)->stringProperty("ObjectId"), "0");

    // Back under Alice's account, the round goes up.
    ParseService::sharedInstance().logout();
    ASSERT_TRUE(logIn(alice.address, alice.password).success);
    EXPECT_TRUE(sync.uploadPass());
    EXPECT_EQ(visible(ParseService::sharedInstance().client(), SyncObjects::kArchiveClass).size(), 1);
}

TEST_F(ArchiveSyncTest, AServerErrorMidSyncLosesNothing)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const QString links = archiveRound("Links", kMonday);
    archiveRound("Park", kMonday.addDays(1));
    const auto clientA = clientFor(alice);
    ArchiveSync syncA(*clientA);
    ASSERT_TRUE(sync(syncA));

    const QUrl backend(liveConfiguration().serverUrl);
    DelayingProxy proxy(quint16(backend.port()), std::chrono::milliseconds(0));
    const QString viaProxy = QStringLiteral("http://127.0.0.1:%1%2").arg(proxy.port()).arg(backend.path());

    useDevice(m_deviceB);
    const auto clientB = clientFor(alice, viaProxy);
    ArchiveSync syncB(*clientB);
    ASSERT_TRUE(syncB.downloadPass());

    useDevice(m_deviceA);
    writeFile(links, "csv", "Links csv, corrected");
    changeRecord(links, [](const ZRDataItem::Ptr &record) {
        record->addStringProperty("title", "Links (corrected)");
        record->addBooleanProperty("isEdited", true);
    });
    archiveRound("Heath", kMonday.addDays(2));
    ASSERT_TRUE(sync(syncA));

    useDevice(m_deviceB);
    const QString linksHere = idHere("Links");
    const QString parkHere = idHere("Park");
    struct Case
    {
        const char *label;
        DelayingProxy::FailWhen fail;
    };
    const Case cases[] = {
        { "every request", [](const QByteArray &, int) { return true; } },
        { "the list of rounds",
            [](const QByteArray &line, int) { return line.contains("User_Archive_Data"); } },
        { "the lists of stored files",
            [](const QByteArray &line, int) { return line.contains("User_Archive_Files"); } },
    };
    const auto unchanged = [&] {
        // The old version of the changed round, with its files, and the
        // other round are all still there; the new round is not yet.
        EXPECT_EQ(titles(), (QStringList { "Park", "Links" }));
        EXPECT_EQ(fileOf(linksHere, "csv"), "Links csv");
        EXPECT_EQ(fileOf(parkHere, "png"), "Park png");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        proxy.setFailWhen(c.fail);
        EXPECT_FALSE(syncB.downloadPass());
        unchanged();
    }
    proxy.setFailWhen({});
    {
        SCOPED_TRACE("reading the stored files");
        // Files larger than allowed are not read.
        AppConfig::shared().setOverride(SyncSettings::kMaxFileBytes, "4");
        EXPECT_FALSE(syncB.downloadPass());
        unchanged();
        AppConfig::shared().setOverride(
            SyncSettings::kMaxFileBytes, SyncSettings::kMaxFileBytes.defaultValue);
    }
    proxy.setFailWhen({});
    ASSERT_TRUE(syncB.downloadPass());
    EXPECT_EQ(titles(), (QStringList { "Heath", "Park", "Links (corrected)" }));
    EXPECT_EQ(fileOf(linksHere, "csv"), "Links csv, corrected");

    // Uploads that fail halfway: the created round keeps its backend id at
    // once, the rest stay marked new, and the next pass finishes the job
    // without making anything twice. (Rounds go up side by side: only the
    // first creation succeeds, and no file gets through.)
    const QString first = archiveRound("First", kMonday.addDays(3));
    const QString second = archiveRound("Second", kMonday.addDays(4));
    std::atomic<int> creations = 0;
    proxy.setFailWhen([&](const QByteArray &line, int) {
        if (line.startsWith("POST") && line.contains("/files/"))
            return true;
        if (line.startsWith("POST") && line.contains("classes/User_Archive_Data"))
            return ++creations > 1;
        return false;
    });
    EXPECT_FALSE(syncB.uploadPass());
    const ZRDataItem::Ptr made = recordOf(first) && recordOf(first)->stringProperty("ObjectId") != "0"
        ? recordOf(first)
        : recordOf(second);
    EXPECT_TRUE(SyncObjects::isObjectId(made->stringProperty("ObjectId")));
    EXPECT_TRUE(made->booleanProperty("isEdited")); // its files are still to go
    proxy.setFailWhen({});
    ASSERT_TRUE(sync(syncB));
    EXPECT_EQ(visible(*clientB, SyncObjects::kArchiveClass).size(), 5);
    EXPECT_EQ(visible(*clientB, SyncObjects::kArchiveFilesClass).size(), 5 * 4);
    for (const QString &id : { first, second })
        EXPECT_FALSE(recordOf(id)->booleanProperty("isEdited"));
}

// A first synchronisation sends its rounds a few at a time, never all at
// once and not one by one.
TEST_F(ArchiveSyncTest, NewRoundsGoUpAFewAtATime)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    for (int day = 0; day < 8; ++day)
        archiveRound(QStringLiteral("Round %1").arg(day), kMonday.addDays(day));
    const auto client = clientFor(alice);
    // Each request is held a while, so requests sent together overlap.
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(100));
    const auto proxied = sameSessionVia(*client, proxy.port());
    ArchiveSync sync(*proxied);
    ASSERT_TRUE(sync.uploadPass());
    EXPECT_EQ(sync.tally().roundsCreated, 8);
    EXPECT_EQ(sync.tally().filesUploaded, 8 * 4);
    EXPECT_GE(proxy.mostAtOnce(), 2);
    EXPECT_LE(proxy.mostAtOnce(), 6);
    for (const ZRDataItem::Ptr &record : archive()->children())
        EXPECT_TRUE(SyncObjects::isObjectId(record->stringProperty("ObjectId")));
}

// Rounds created on the backend while the archive list cannot be saved (a
// full disk, say) are never created again: the next pass lists them with
// their backend ids and sends each round and file once.
TEST_F(ArchiveSyncTest, ACreatedRoundIsNeverCreatedTwiceWhenTheListCannotBeSaved)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    // Long titles: the list outgrows what the process may write below, the
    // few lines of what was created do not.
    const QString title(600, QLatin1Char('T'));
    for (int day = 0; day < 5; ++day)
        archiveRound(title + QString::number(day), kMonday.addDays(day));
    ASSERT_GT(QFileInfo(Sandbox::documents() + "/data/gameArchive.data").size(), 3000);
    const auto client = clientFor(alice);
    ArchiveSync sync(*client);
    {
        // No file of more than 2,000 bytes can be written meanwhile.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small { 2000, limit.rlim_max };
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_FALSE(sync.uploadPass());
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(sync.tally().roundsCreated, 5);
    for (const ZRDataItem::Ptr &record : archive()->children())
        EXPECT_EQ(record->stringProperty("ObjectId"), "0");

    // A download first (the app's own synchronisation runs it after an
    // upload that failed) takes none of them for a new round.
    ArchiveSync next(*client);
    EXPECT_TRUE(next.downloadPass());
    EXPECT_EQ(next.tally().roundsDownloaded, 0);
    EXPECT_EQ(archive()->numberOfChilds(), 5);
    EXPECT_TRUE(next.uploadPass());
    EXPECT_EQ(next.tally().roundsCreated, 0);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), 5);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 5 * 4);
    for (const ZRDataItem::Ptr &record : archive()->children()) {
        EXPECT_TRUE(SyncObjects::isObjectId(record->stringProperty("ObjectId")));
        EXPECT_FALSE(record->booleanProperty("isEdited"));
    }
}

// A request the server acted on whose answer was lost (the connection broke
// after the server made the round, stored the file or made its object):
// the download in between takes nothing for new, and the next pass
// completes what the server made, so each round and file is there once.
TEST_F(ArchiveSyncTest, AnAnswerLostAfterTheServerActedMakesNothingTwice)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    struct Case
    {
        const char *label;
        const char *request;
    };
    const Case cases[] = {
        { "a round's creation", "classes/User_Archive_Data" },
        { "a file's upload", "/files/" },
        { "a file object's creation", "classes/User_Archive_Files" },
    };
    int rounds = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = archiveRound(c.label, kMonday.addDays(rounds++));
        std::atomic<bool> lost = false;
        proxy.setLoseAnswerWhen([&](const QByteArray &line, int) {
            return line.startsWith("POST") && line.contains(c.request) && !lost.exchange(true);
        });
        ArchiveSync pass(*proxied);
        EXPECT_FALSE(pass.uploadPass());
        ASSERT_TRUE(lost);
        pass.downloadPass();
        EXPECT_EQ(pass.tally().roundsDownloaded, 0);
        EXPECT_EQ(archive()->numberOfChilds(), rounds);

        proxy.setLoseAnswerWhen({});
        ArchiveSync next(*proxied);
        ASSERT_TRUE(sync(next));
        EXPECT_EQ(next.tally().roundsCreated, 0);
        EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), rounds);
        EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), rounds * 4);
        EXPECT_EQ(archive()->numberOfChilds(), rounds);
        EXPECT_TRUE(SyncObjects::isObjectId(recordOf(id)->stringProperty("ObjectId")));
        EXPECT_FALSE(recordOf(id)->booleanProperty("isEdited"));
    }
    {
        SCOPED_TRACE("a round deleted here before its id was noted");
        const QString moor = archiveRound("Moor", kMonday.addDays(rounds));
        proxy.setLoseAnswerWhen([](const QByteArray &line, int) {
            return line.startsWith("POST") && line.contains("classes/User_");
        });
        ArchiveSync pass(*proxied);
        EXPECT_FALSE(pass.uploadPass());
        SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
        SCArchiveFiles::remove(moor);
        ASSERT_TRUE(store.deleteRecord(store.allRecords()->childrenWithProperty("$scorecardImageId$", moor)));
        proxy.setLoseAnswerWhen({});
        ArchiveSync next(*proxied);
        ASSERT_TRUE(sync(next));
        // The copy the server made went with it.
        EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), rounds);
        EXPECT_EQ(archive()->numberOfChilds(), rounds);
    }
    // Another device takes each round once, with its four files.
    useDevice(m_deviceB);
    ArchiveSync syncB(*client);
    ASSERT_TRUE(syncB.downloadPass());
    EXPECT_EQ(archive()->numberOfChilds(), rounds);
    EXPECT_EQ(syncB.tally().filesDownloaded, rounds * 4);
}

// Rounds the backend holds twice, made before rounds carried their archive
// id (or before the backend kept an archive id unique): a first synchronisation that ended before it noted a
// round's id made the round again at the next launch (the copy made last is the one that device noted), and
// another device took both. Each shows once on every device, and a round deleted on its device does not come
// back through its other copy.
TEST_F(ArchiveSyncTest, ARoundTheBackendHoldsTwiceShowsOnce)
{
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const QString aliceId = client->currentUser()->objectId;
    // A record here that holds that round.
    const auto holding
        = [&](const std::pair<QString, QDateTime> &round, const QString &title, const QDateTime &added) {
              const QString id = archiveRound(title, added);
              changeRecord(id, [&](const ZRDataItem::Ptr &record) {
                  record->addStringProperty("ObjectId", round.first);
                  record->addDateProperty("UpdateDate", round.second);
              });
              return id;
          };

    useDevice(m_deviceA);
    archiveRound("Park", kMonday.addDays(1));
    const auto lost = storeRound(aliceId, "Links", kMonday, QString());
    const auto noted = storeRound(aliceId, "Links", kMonday, QString());
    const QString links = holding(noted, "Links", kMonday);
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    ASSERT_TRUE(store.deleteRecord(store.allRecords()->childrenWithProperty("$scorecardImageId$", links)));
    // A round that carries its archive id: the backend holds it once and
    // refuses a second one of that id, whoever sends it.
    const QString heathId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const auto heath = storeRound(aliceId, "Heath", kMonday.addDays(2), heathId);
    {
        const ParseReply again = administrator().request("POST", "classes/User_Archive_Data", {},
            { { "user_id", SyncObjects::userPointer(aliceId) }, { "title", "Heath" }, { "subtitle", "x" },
                { "info", "y" }, { "scorecardImageId", heathId } },
            false);
        EXPECT_EQ(again.error.code, ParseError::kDuplicateValue);
    }

    // A device that took both copies of Links, and one that never
    // synchronised, before the device that made them synchronises again.
    useDevice(m_deviceB);
    holding(lost, "Links", kMonday);
    holding(noted, "Links", kMonday);
    ArchiveSync syncB(*client);
    ASSERT_TRUE(syncB.downloadPass());
    EXPECT_EQ(titles(), (QStringList { "Heath", "Links" }));
    EXPECT_EQ(archive()->childrenWithProperty("title", "Links")->stringProperty("ObjectId"), noted.first);
    EXPECT_EQ(archive()->childrenWithProperty("title", "Heath")->stringProperty("ObjectId"), heath.first);
    QTemporaryDir deviceC;
    useDevice(deviceC);
    ArchiveSync syncC(*client);
    ASSERT_TRUE(syncC.downloadPass());
    EXPECT_EQ(titles(), (QStringList { "Heath", "Links" }));
    EXPECT_EQ(syncC.tally().filesDownloaded, 2 * 4);

    // The device that made Links deleted it: both copies go.
    useDevice(m_deviceA);
    ArchiveSync syncA(*client);
    ASSERT_TRUE(sync(syncA));
    EXPECT_EQ(titles(), (QStringList { "Heath", "Park" }));
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), 2);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 2 * 4);
    for (QTemporaryDir *device : { &m_deviceB, &deviceC }) {
        useDevice(*device);
        ArchiveSync again(*client);
        ASSERT_TRUE(again.downloadPass());
        EXPECT_EQ(titles(), (QStringList { "Heath", "Park" }));
    }
}

// A create that reaches the backend twice - sent again after its answer was
// lost, or sent by another device of the same home at the same moment - makes
// one round with one file object of each type: the backend refuses the
// second as a double, and the device takes the one it holds.
TEST_F(ArchiveSyncTest, ACreateSentTwiceMakesOneRoundAndOneFileObjectPerFile)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    const QString aliceId = client->currentUser()->objectId;
    SyncBackend backend(*client, aliceId);
    {
        SCOPED_TRACE("the same create twice");
        const QJsonObject fields { { "title", "Links" }, { "subtitle", "Championship" },
            { "info", "Monday" } };
        const QJsonObject key { { SyncObjects::kArchiveIdField, "TWICE" } };
        const SyncBackend::Made first = backend.createOrAdopt(SyncObjects::kArchiveClass, fields, key);
        const SyncBackend::Made second = backend.createOrAdopt(SyncObjects::kArchiveClass, fields, key);
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_FALSE(first.adopted);
        EXPECT_TRUE(second.adopted);
        EXPECT_EQ(second.objectId(), first.objectId());
        ASSERT_TRUE(SyncBackend::isGone(backend.remove(SyncObjects::kArchiveClass, first.objectId())));
    }

    // Each first create of a kind reaches the backend after the same object
    // got there (as a second device's or a resent create would).
    const QString links = archiveRound("Links", kMonday);
    const QString park = archiveRound("Park", kMonday.addDays(1));
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    std::atomic<bool> roundsThere = false;
    std::atomic<bool> filesThere = false;
    proxy.setOnArrival([&](const QByteArray &line, int) {
        if (!line.startsWith("POST"))
            return;
        if (line.contains("classes/User_Archive_Data") && !roundsThere.exchange(true)) {
            storeRound(aliceId, "Links", kMonday, links, false);
            storeRound(aliceId, "Park", kMonday.addDays(1), park, false);
        }
        if (line.contains("classes/User_Archive_Files") && !filesThere.exchange(true)) {
            ParseClient admin;
            admin.configure(liveConfiguration());
            admin.setAdministrativeKey(ParseBackend::shared().masterKey());
            // Alice's rounds only: the administrator sees every user's, and
            // other tests fill the shared backend with thousands.
            const ContentReaders::Found rounds = ContentReaders::findAll(
                admin, SyncObjects::kArchiveClass, { { "user_id", SyncObjects::userPointer(aliceId) } });
            EXPECT_EQ(rounds.objects.size(), 2);
            for (const QJsonValue &round : rounds.objects) {
                for (const QString &type : kTypes) {
                    admin.request("POST", "classes/User_Archive_Files", {},
                        { { "user_id", SyncObjects::userPointer(aliceId) },
                            { "ACL", SyncObjects::ownerOnly(aliceId) },
                            { "archive_id",
                                SyncObjects::pointer(
                                    "User_Archive_Data", round.toObject().value("objectId").toString()) },
                            { "file_type", type } },
                        false);
                }
            }
        }
    });
    ArchiveSync pass(*proxied);
    EXPECT_TRUE(sync(pass));
    ASSERT_TRUE(roundsThere && filesThere);
    EXPECT_EQ(pass.tally().roundsAdopted, 2);
    EXPECT_EQ(pass.tally().roundsCreated, 0);

    const QJsonArray rounds = visible(*client, SyncObjects::kArchiveClass);
    ASSERT_EQ(rounds.size(), 2);
    const QHash<QString, int> files = filesPerRound(*client);
    for (const QJsonValue &round : rounds)
        EXPECT_EQ(files.value(round.toObject().value("objectId").toString()), 4);
    EXPECT_EQ(archive()->numberOfChilds(), 2);
    for (const QString &id : { links, park }) {
        const QString objectId = recordOf(id)->stringProperty("ObjectId");
        EXPECT_TRUE(files.contains(objectId)) << id.toStdString();
    }
    // The other device of the home takes both, each file with its contents.
    useDevice(m_deviceB);
    ArchiveSync syncB(*client);
    ASSERT_TRUE(syncB.downloadPass());
    EXPECT_EQ(titles(), (QStringList { "Park", "Links" }));
    EXPECT_EQ(syncB.tally().filesDownloaded, 2 * 4);
    EXPECT_EQ(fileOf(idHere("Links"), "csv"), "Links csv");
}

// Lists that are not what the backend holds delete nothing: an entry listed
// twice, and a second entry for a real round (another id, the same archive
// id, created later) that holds none of its files.
TEST_F(ArchiveSyncTest, AListThatNamesARoundTwiceOrMakesOneUpDeletesNothing)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    for (int day = 0; day < 5; ++day)
        archiveRound(QStringLiteral("Round %1").arg(day), kMonday.addDays(day));
    {
        ArchiveSync first(*client);
        ASSERT_TRUE(sync(first));
    }
    const QJsonArray real = visible(*client, SyncObjects::kArchiveClass);
    ASSERT_EQ(real.size(), 5);
    QJsonObject madeUp = real.first().toObject();
    madeUp.insert("objectId", "madeUpCopy1");
    madeUp.insert("createdAt", QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs));
    const auto listWith = [&](const QJsonValue &extra) {
        QJsonArray results { extra };
        for (const QJsonValue &round : real)
            results.append(round);
        return QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact);
    };
    const std::pair<const char *, QByteArray> cases[] = {
        { "the first entry listed twice", listWith(real.first()) },
        { "a made-up copy without files", listWith(madeUp) },
    };
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    for (const auto &[label, body] : cases) {
        SCOPED_TRACE(label);
        answerFinds(proxy, SyncObjects::kArchiveClass, body);
        for (int pass = 0; pass < 2; ++pass) {
            ArchiveSync again(*proxied);
            sync(again);
            EXPECT_EQ(again.tally().roundsDeleted, 0);
            EXPECT_EQ(archive()->numberOfChilds(), 5);
        }
        EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), 5);
        EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 5 * 4);
    }
}

// Another device adds and deletes rounds while this one reads the list page
// by page: no round that stays is missed (and taken for deleted elsewhere).
TEST_F(ArchiveSyncTest, AListChangingBetweenPagesMissesNoRound)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    const QString aliceId = client->currentUser()->objectId;
    // More rounds than one page holds, each held here.
    constexpr int kRounds = 130;
    auto list = ZRDataItem::create();
    std::vector<QString> ids;
    for (int round = 0; round < kRounds; ++round) {
        const QDateTime added = kMonday.addDays(round);
        const QString archiveId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const auto stored
            = storeRound(aliceId, QStringLiteral("Round %1").arg(round), added, archiveId, false);
        auto record = newArchiveRecord(QStringLiteral("Round %1").arg(round), archiveId, added);
        record->addStringProperty("ObjectId", stored.first);
        record->addDateProperty("UpdateDate", stored.second);
        list->addChild(record);
        ids.push_back(stored.first);
    }
    ASSERT_TRUE(list->save("gameArchive"));

    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    // As the second page is asked for, a round of the first page goes.
    std::atomic<int> finds = 0;
    proxy.setOnArrival([&](const QByteArray &line, int) {
        if (line.startsWith("GET") && line.contains("classes/User_Archive_Data") && ++finds == 2) {
            ParseClient admin;
            admin.configure(liveConfiguration());
            admin.setAdministrativeKey(ParseBackend::shared().masterKey());
            EXPECT_TRUE(admin.request("DELETE", "classes/User_Archive_Data/" + ids.front()).ok());
        }
    });
    ArchiveSync pass(*proxied);
    EXPECT_TRUE(pass.downloadPass());
    ASSERT_GE(finds, 2);
    // Only the round deleted elsewhere may leave, and only once a later
    // read lists it no more; every other one is still here.
    QSet<QString> held;
    for (const ZRDataItem::Ptr &record : archive()->children())
        held.insert(record->stringProperty("ObjectId"));
    for (size_t round = 1; round < ids.size(); ++round)
        EXPECT_TRUE(held.contains(ids[round])) << "round " << round;
    ArchiveSync next(*client);
    EXPECT_TRUE(next.downloadPass());
    EXPECT_EQ(archive()->numberOfChilds(), kRounds - 1);
}

// The single operations on one round, as the archive calls them: a create
// (and the same create again, as a retry sends it), an update of the
// record and a file, and a deletion with every file object.
TEST_F(ArchiveSyncTest, TheSingleOperationsCreateUpdateAndDeleteOneRound)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    const QString id = archiveRound("Links", kMonday);
    ArchiveSync sync(*client);

    const ZRDataItem::Ptr unsent = recordOf(id);
    EXPECT_FALSE(sync.updateArchiveData(unsent)) << "a round not on the backend has nothing to update";
    ASSERT_TRUE(sync.insertArchiveData(unsent));
    ASSERT_TRUE(sync.insertArchiveData(unsent)) << "a create sent again";
    EXPECT_EQ(sync.tally().roundsCreated, 1);
    const QJsonArray rounds = visible(*client, SyncObjects::kArchiveClass);
    ASSERT_EQ(rounds.size(), 1);
    const QString objectId = rounds.first().toObject().value("objectId").toString();
    EXPECT_EQ(rounds.first().toObject().value("scorecardImageId").toString(), id);
    EXPECT_EQ(filesPerRound(*client).value(objectId), 4);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 4);
    EXPECT_EQ(recordOf(id)->stringProperty("ObjectId"), objectId);
    EXPECT_FALSE(recordOf(id)->booleanProperty("isEdited"));

    // An update carries the record's fields and its files' new contents.
    changeRecord(
        id, [](const ZRDataItem::Ptr &record) { record->addStringProperty("info", "Monday, corrected"); });
    writeFile(id, "csv", "Links csv, corrected");
    ASSERT_TRUE(sync.updateArchiveData(recordOf(id)));
    const QJsonObject updated = visible(*client, SyncObjects::kArchiveClass).first().toObject();
    EXPECT_EQ(updated.value("info").toString(), "Monday, corrected");
    EXPECT_TRUE(updated.value("isEdited").toBool());
    for (const QJsonValue &value : visible(*client, SyncObjects::kArchiveFilesClass)) {
        const QJsonObject file = value.toObject();
        if (file.value("file_type").toString() == "csv") {
            EXPECT_EQ(SyncBackend::download(file.value("file_name").toObject().value("url").toString()),
                QByteArray("Links csv, corrected"));
        }
    }
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 4);

    // A deletion takes the round and its file objects; nothing here changes.
    sync.deleteArchiveData(recordOf(id));
    EXPECT_TRUE(visible(*client, SyncObjects::kArchiveClass).isEmpty());
    EXPECT_TRUE(visible(*client, SyncObjects::kArchiveFilesClass).isEmpty());
    EXPECT_EQ(titles(), QStringList { "Links" });
    EXPECT_EQ(fileOf(id, "csv"), "Links csv, corrected");
}

TEST_F(ArchiveSyncTest, BackgroundSyncReportsOnTheMainThread)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    archiveRound("Links", kMonday);
    const auto client = clientFor(alice);
    ArchiveSync sync(*client);
    std::optional<bool> uploaded;
    sync.syncUserArchiveData(SCRoundArchiveDC::sharedInstanceOf().allRecords(), [&](bool success) {
        EXPECT_TRUE(MainQueue::isMainThread());
        uploaded = success;
    });
    ASSERT_TRUE(waitUntil([&] { return uploaded.has_value(); }));
    EXPECT_TRUE(*uploaded);
    EXPECT_TRUE(SyncObjects::isObjectId(archive()->childrenAtIndex(0)->stringProperty("ObjectId")));
    // The download pass follows the report; it ends on its own.
    EXPECT_TRUE(waitUntil([] { return Executor::shared().activeCount() == 0; }));
}

// A hostile or broken answer to the list of rounds: nothing here changes,
// not even a change waiting to be sent; the next readable answer goes on.
TEST_F(ArchiveSyncTest, AnAnswerThatCannotBeReadWholeChangesNothingHere)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const QString links = archiveRound("Links", kMonday);
    const QString park = archiveRound("Park", kMonday.addDays(1));
    archiveRound("Heath", kMonday.addDays(2));
    const auto client = clientFor(alice);
    ArchiveSync direct(*client);
    ASSERT_TRUE(sync(direct));
    changeRecord(links, [](const ZRDataItem::Ptr &record) {
        record->addStringProperty("title", "Links (corrected)");
        record->addBooleanProperty("isEdited", true);
    });
    QStringList ids;
    for (const ZRDataItem::Ptr &record : archive()->children())
        ids << record->stringProperty("ObjectId");

    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    ArchiveSync syncHere(*proxied);
    const QStringList before { "Heath", "Park", "Links (corrected)" };
    for (const auto &[label, body] : unreadableLists(ids)) {
        SCOPED_TRACE(label);
        answerFinds(proxy, SyncObjects::kArchiveClass, body);
        EXPECT_FALSE(syncHere.downloadPass());
        EXPECT_FALSE(syncHere.uploadPass());
        ASSERT_EQ(titles(), before);
        EXPECT_TRUE(recordOf(links)->booleanProperty("isEdited"));
        EXPECT_EQ(fileOf(park, "csv"), "Park csv");
    }
    EXPECT_EQ(syncHere.tally().recordsRemoved, 0);
    // The same for the list of a round's stored files.
    answerFinds(
        proxy, SyncObjects::kArchiveFilesClass, R"({"results":[{"objectId":"f1","file_type":"csv"}]})");
    QTemporaryDir deviceC;
    useDevice(deviceC);
    EXPECT_FALSE(syncHere.downloadPass());
    EXPECT_EQ(archive()->numberOfChilds(), 0);

    useDevice(m_deviceA);
    proxy.setAnswer({});
    ASSERT_TRUE(sync(syncHere));
    EXPECT_EQ(titles(), before);
    EXPECT_FALSE(recordOf(links)->booleanProperty("isEdited"));
}

// A round on the backend whose stored file is named after another round
// (planted there, or made by a faulty client): it gets a local name of its
// own, and every round here keeps its files.
TEST_F(ArchiveSyncTest, ARoundFromTheBackendNeverWritesOverAnotherRoundsFiles)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const QString links = archiveRound("Links", kMonday);
    const QString park = archiveRound("Park", kMonday.addDays(1));
    const auto client = clientFor(alice);
    ArchiveSync syncA(*client);
    ASSERT_TRUE(sync(syncA));

    // Written past every rule of the server, with its master key.
    ParseClient &admin = administrator();
    const QString aliceId = client->currentUser()->objectId;
    const QJsonObject owner { { "user_id", SyncObjects::userPointer(aliceId) },
        { "ACL", SyncObjects::ownerOnly(aliceId) } };
    QJsonObject round = owner;
    round.insert("title", "Planted");
    round.insert("subtitle", "Links");
    round.insert("info", "Monday");
    round.insert("isEdited", false);
    const ParseReply made = admin.request("POST", "classes/User_Archive_Data", {}, round, false);
    ASSERT_TRUE(made.ok()) << made.error.message.toStdString();
    for (const QString &name : { links + ".csv", park + ".png" }) {
        const QString type = name.section('.', -1);
        const ParseReply file = admin.uploadFile(name, "planted " + type.toUtf8(), "text/plain");
        ASSERT_TRUE(file.ok()) << file.error.message.toStdString();
        QJsonObject fields = owner;
        fields.insert("archive_id",
            SyncObjects::pointer("User_Archive_Data", made.object.value("objectId").toString()));
        fields.insert("file_type", type);
        fields.insert("file_name",
            QJsonObject { { "__type", "File" }, { "name", file.object.value("name").toString() } });
        ASSERT_TRUE(admin.request("POST", "classes/User_Archive_Files", {}, fields, false).ok());
    }

    ASSERT_TRUE(syncA.downloadPass());
    for (const QString &id : { links, park }) {
        for (const QString &type : kTypes)
            EXPECT_EQ(fileOf(id, type), (recordOf(id)->stringProperty("title") + " " + type).toUtf8())
                << type.toStdString();
    }
    const QString planted = idHere("Planted");
    EXPECT_TRUE(SCArchiveFiles::isValidId(planted));
    EXPECT_FALSE(planted == links || planted == park);
    EXPECT_EQ(fileOf(planted, "csv"), "planted csv");
    EXPECT_EQ(fileOf(planted, "png"), "planted png");
}

} // namespace

// The backend's rate limit (429) in the middle of a launch's
// synchronisation: the run stops at the first refusal, sends nothing more in
// that launch, says so in one console line and tells the screens once; the
// next launch goes on from there. First the archive's upload is refused
// halfway, then, at the next launch, the favourites' upload; the third
// launch finishes the job, each round and player once on the backend.
TEST_F(ArchiveSyncTest, TheBackendsRateLimitStopsTheSynchronisationAtItsFirstRefusal)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto launch = [&] { useAppThroughProxy(proxy, alice); };
    ASSERT_NO_FATAL_FAILURE(launch());
    // The launch's run works on the main thread too (the lists are changed
    // there): the wait turns the event loop.
    const auto launchRunEnded
        = [] { return waitUntil([] { return Executor::shared().activeCount() == 0; }, 120000); };
    for (int n = 0; n < 12; ++n)
        archiveRound(QStringLiteral("Round %1").arg(n), kMonday.addDays(n));
    for (const char *name : { "Anna", "Ben", "Cleo" }) {
        auto player = ZRDataItem::create();
        player->addStringProperty("name", name);
        player->addDoubleProperty("$handicap$", 12.4);
        ASSERT_TRUE(SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player));
    }

    struct Phase
    {
        const char *label;
        // From this request on, every one is refused as one too many.
        std::function<bool(const QByteArray &line, int number)> firstRefused;
    };
    const Phase phases[] = {
        { "the archive's upload",
            [](const QByteArray &line, int number) { return number > 8 && line.startsWith("POST"); } },
        { "the favourites' upload",
            [](const QByteArray &line, int) { return line.contains("User_Favorites_Players"); } },
    };
    for (const Phase &phase : phases) {
        SCOPED_TRACE(phase.label);
        std::atomic<bool> refusing = false;
        proxy.setFailWhen(
            [&](const QByteArray &line, int number) {
                return refusing || (refusing = phase.firstRefused(line, number));
            },
            true);
        int told = 0;
        NotificationCenter::defaultCenter().addObserver(
            &proxy, BackendSync::kDeferredNotification, [&](const Notification &) { ++told; });
        QtMessages messages;
        ConsoleCapture console;
        BackendSync::runAtLaunch();
        ASSERT_TRUE(waitUntil([&] { return BackendSync::wasDeferred(); }));
        ASSERT_TRUE(launchRunEnded());
        NotificationCenter::defaultCenter().removeObserver(&proxy);

        // Only what was on its way when the first refusal came was refused.
        EXPECT_GE(proxy.failed(), 1);
        EXPECT_LE(proxy.failed(), ArchiveSync::kUploadWidth);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
        EXPECT_TRUE(console.lines().value(0).contains("tried again at the next launch"));
        const QStringList warnings = messages.all().filter(QRegularExpression("^W "));
        EXPECT_LE(warnings.size(), 1) << warnings.join('\n').toStdString();

        // Nothing more goes out in this launch.
        const int arrived = proxy.arrived();
        BackendSync::runAtLaunch();
        ASSERT_TRUE(launchRunEnded());
        EXPECT_EQ(proxy.arrived(), arrived);

        // The next launch, the limit lifted for the part before the phase's.
        proxy.setFailWhen({});
        useDevice(m_deviceA);
        ASSERT_NO_FATAL_FAILURE(launch());
        EXPECT_FALSE(BackendSync::wasDeferred());
    }
    BackendSync::runAtLaunch();
    ASSERT_TRUE(launchRunEnded());
    EXPECT_FALSE(BackendSync::wasDeferred());
    const auto client = clientFor(alice);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveClass).size(), 12);
    EXPECT_EQ(visible(*client, SyncObjects::kArchiveFilesClass).size(), 12 * 4);
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).size(), 3);
}

// A refusal of the launch's other requests (before the synchronisation
// began) holds the synchronisation back too: it sends nothing in this
// launch and says so once.
TEST_F(ArchiveSyncTest, ARateLimitBeforeTheLaunchsRunHoldsItBackToo)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(useAppThroughProxy(proxy, alice));
    archiveRound("Links", kMonday);
    proxy.setFailWhen([](const QByteArray &, int) { return true; }, true);
    const std::shared_ptr<ParseClient> client = ParseService::sharedInstance().sharedClient();
    onWorker([&] { EXPECT_TRUE(client->request("GET", "users/me").isRateLimited()); });

    ConsoleCapture console;
    const int arrived = proxy.arrived();
    for (int launchCall = 0; launchCall < 2; ++launchCall) {
        BackendSync::runAtLaunch();
        EXPECT_TRUE(BackendSync::wasDeferred());
    }
    EXPECT_TRUE(waitUntil([] { return Executor::shared().activeCount() == 0; }));
    EXPECT_EQ(proxy.arrived(), arrived);
    EXPECT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
}
