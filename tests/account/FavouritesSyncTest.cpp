#include "SyncDevices.h"
#include "TestPaths.h"

#include "ContentReaders.h"
#include "CourseFilesService.h"
#include "DelayingProxy.h"
#include "FavouritesSync.h"
#include "FileOpenCount.h"
#include "LoopbackServer.h"
#include "ParseBackend.h"
#include "SCArchiveFiles.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlayerFavoritesDC.h"
#include "SyncObjects.h"
#include "ZRFileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

class FavouritesSyncTest : public SyncDevices
{
protected:
    static ZRDataItem::Ptr player(const QString &name, double handicap, int index1)
    {
        auto record = ZRDataItem::create();
        record->addStringProperty("name", name);
        record->addDoubleProperty("$handicap$", handicap);
        record->addIntegerProperty("$handicapIndex1$", index1);
        record->addIntegerProperty("$handicapIndex2$", index1 + 1);
        record->addIntegerProperty("$deductionIndex$", 2);
        record->addIntegerProperty("$playingHCP_UserPref$", 999);
        record->addDoubleProperty("$playingHCP_Calculated$", handicap + 1.5);
        return record;
    }

    static QStringList names()
    {
        QStringList list;
        for (const ZRDataItem::Ptr &record : stored("favoredPeoples")->children())
            list << record->stringProperty("name");
        return list;
    }

    static ZRDataItem::Ptr storedPlayer(const QString &name)
    {
        return stored("favoredPeoples")->childrenWithProperty("name", name);
    }

    static void changePlayer(const QString &name, const std::function<void(const ZRDataItem::Ptr &)> &change)
    {
        const ZRDataItem::Ptr list = stored("favoredPeoples");
        const ZRDataItem::Ptr record = list->childrenWithProperty("name", name);
        ASSERT_TRUE(record);
        change(record);
        ASSERT_TRUE(list->save("favoredPeoples"));
        SCPlayerFavoritesDC::sharedInstanceOf().load();
    }

    static QString dataPath(const QString &name) { return Sandbox::documents() + "/data/" + name; }

    // A favourite as an earlier version (or another device) stored it for
    // the user: its id and creation time.
    struct Stored
    {
        QString id;
        QDateTime createdAt;
    };
    static Stored storedFavourite(const QString &userId, const QString &className, QJsonObject fields)
    {
        fields.insert("user_id", SyncObjects::userPointer(userId));
        fields.insert("ACL", SyncObjects::ownerOnly(userId));
        const ParseReply made = administrator().request("POST", "classes/" + className, {}, fields, false);
        EXPECT_TRUE(made.ok()) << made.error.message.toStdString();
        return { made.object.value("objectId").toString(),
            SyncObjects::dateOf(made.object.value("createdAt")) };
    }
    static QJsonObject playerFields(const QString &name, double handicap)
    {
        return { { "player_name", name }, { "playingHCP_UserPref", 999 }, { "handicapIndex1", 3 },
            { "handicapIndex2", 4 }, { "deductionIndex", 2 }, { "handicap", handicap },
            { "playingHCP_Calculated", handicap + 1.5 } };
    }
    static QJsonObject clubFields(const Club &club)
    {
        return { { "club_id", SyncObjects::pointer("golf_clubs", club.id) } };
    }
    // Of two copies of one favourite, the one that stays: the one created
    // last, the larger id when both were created at the same moment.
    static QString createdLast(const Stored &a, const Stored &b)
    {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt ? a.id : b.id;
        return std::max(a.id, b.id);
    }
    // A record here that holds the backend copy `id`.
    static ZRDataItem::Ptr holding(const ZRDataItem::Ptr &record, const QString &id)
    {
        record->addStringProperty("ObjectId", id);
        record->addDateProperty("UpdateDate", QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate));
        return record;
    }
    // The record of a club linked to its backend club.
    static ZRDataItem::Ptr linkedClub(const Club &club, const QString &favouriteId)
    {
        auto record = ZRDataItem::create();
        record->addStringProperty("id", club.id);
        record->addStringProperty("webtool_club_id", club.webtoolId);
        record->addStringProperty("full_official_name", "Club " + club.webtoolId);
        return holding(record, favouriteId);
    }
    static void saveList(const QString &name, const std::vector<ZRDataItem::Ptr> &records)
    {
        auto list = ZRDataItem::create();
        for (const ZRDataItem::Ptr &record : records)
            list->addChild(record);
        ASSERT_TRUE(list->save(name));
    }
    // The objects of the user's favourites on the backend, by a field.
    static QStringList onBackend(ParseClient &client, const QString &className, const QString &field)
    {
        QStringList values;
        for (const QJsonValue &value : visible(client, className)) {
            const QJsonValue fieldValue = value.toObject().value(field);
            values
                << (fieldValue.isObject() ? fieldValue.toObject().value("objectId") : fieldValue).toString();
        }
        values.sort();
        return values;
    }
    static QStringList sorted(QStringList values)
    {
        values.sort();
        return values;
    }
    static QStringList listed(const QString &list, const QString &key)
    {
        QStringList values;
        for (const ZRDataItem::Ptr &record : stored(list)->children())
            values << record->stringProperty(key);
        values.sort();
        return values;
    }

    // A course as the club screen shows it.
    struct Shown
    {
        QString id;
        QString name;
        QString longName;
        QString gps;
        QString scorecard;
        bool operator<(const Shown &other) const { return longName < other.longName; }
        // The id is left out: the backend's copy has ids of its own.
        bool operator==(const Shown &other) const
        {
            return name == other.name && longName == other.longName && gps == other.gps
                && scorecard == other.scorecard;
        }
        friend void PrintTo(const Shown &shown, std::ostream *out)
        {
            *out << QStringLiteral("%1 \"%2\" (%3) gps %4 scorecard %5")
                        .arg(shown.id, shown.longName, shown.name, shown.gps, shown.scorecard)
                        .toStdString();
        }
    };
};

TEST_F(FavouritesSyncTest, PlayersTravelBetweenDevicesWithoutDoublesAndSurviveAServerError)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Anna", 12.4, 3));
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Ben", 20.1, 7));
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Cleo", 30.0, 9));
    const auto clientA = clientFor(alice);
    FavouritesSync syncA(*clientA);
    ASSERT_TRUE(syncA.playersUploadPass());
    ASSERT_TRUE(syncA.playersDownloadPass());
    EXPECT_EQ(syncA.tally().playersCreated, 3);
    const QString benId = storedPlayer("Ben")->stringProperty("ObjectId");
    EXPECT_TRUE(SyncObjects::isObjectId(benId));
    const QJsonArray onBackend = visible(*clientA, SyncObjects::kPlayersClass);
    ASSERT_EQ(onBackend.size(), 3);
    for (const QJsonValue &value : onBackend) {
        const QJsonObject object = value.toObject();
        if (object.value("player_name") == "Anna") {
            EXPECT_EQ(object.value("handicap").toDouble(), 12.4);
            EXPECT_EQ(object.value("handicapIndex1").toInt(), 3);
            EXPECT_EQ(object.value("playingHCP_UserPref").toInt(), 999);
            EXPECT_EQ(object.value("playingHCP_Calculated").toDouble(), 13.9);
        }
    }

    // Device B knew Ben already, under the same name: he becomes the
    // backend's Ben, not a second one.
    const QUrl backend(liveConfiguration().serverUrl);
    DelayingProxy proxy(quint16(backend.port()), std::chrono::milliseconds(0));
    useDevice(m_deviceB);
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Ben", 18.0, 5));
    const auto clientB
        = clientFor(alice, QStringLiteral("http://127.0.0.1:%1%2").arg(proxy.port()).arg(backend.path()));
    FavouritesSync syncB(*clientB);
    ASSERT_TRUE(syncB.playersUploadPass());
    ASSERT_TRUE(syncB.playersDownloadPass());
    EXPECT_EQ(names(), (QStringList { "Anna", "Ben", "Cleo" }));
    EXPECT_EQ(storedPlayer("Ben")->stringProperty("ObjectId"), benId);
    EXPECT_EQ(storedPlayer("Anna")->doubleProperty("$handicap$"), 12.4);
    EXPECT_EQ(storedPlayer("Anna")->integerProperty("$handicapIndex2$"), 4);
    EXPECT_EQ(visible(*clientB, SyncObjects::kPlayersClass).size(), 3);

    // Renamed on B, the new name reaches A.
    syncB.updatePlayerName(storedPlayer("Ben"), "Benjamin");
    SCPlayerFavoritesDC::sharedInstanceOf().updatePlayerName(storedPlayer("Ben"), "Benjamin");

    useDevice(m_deviceA);
    ASSERT_TRUE(syncA.playersDownloadPass());
    EXPECT_EQ(names(), (QStringList { "Anna", "Benjamin", "Cleo" }));
    EXPECT_EQ(storedPlayer("Benjamin")->doubleProperty("$handicap$"), 18.0);
    // Deleted on A, one marked in the list, one from the favourites screen:
    // gone from the backend and from A's list, and not brought back ...
    changePlayer(
        "Anna", [](const ZRDataItem::Ptr &record) { record->addBooleanProperty("isDeleted", true); });
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(store.deleteRecord(store.allRecords()->childrenWithProperty("name", "Cleo")));
    ASSERT_TRUE(syncA.playersUploadPass());
    ASSERT_TRUE(syncA.playersDownloadPass());
    EXPECT_EQ(names(), QStringList { "Benjamin" });
    EXPECT_EQ(visible(*clientA, SyncObjects::kPlayersClass).size(), 1);

    // ... and from B's, but not while the server fails.
    useDevice(m_deviceB);
    proxy.setFailWhen([](const QByteArray &line, int) { return line.contains("User_Favorites_Players"); });
    EXPECT_FALSE(syncB.playersDownloadPass());
    EXPECT_FALSE(syncB.playersUploadPass());
    EXPECT_EQ(names(), (QStringList { "Anna", "Benjamin", "Cleo" }));
    proxy.setFailWhen({});
    ASSERT_TRUE(syncB.playersDownloadPass());
    EXPECT_EQ(names(), QStringList { "Benjamin" });
    EXPECT_EQ(SCPlayerFavoritesDC::sharedInstanceOf().numberOfRecords(), 1);
}

TEST_F(FavouritesSyncTest, ClubsAreLinkedToTheBackendAndBringTheirFilesToTheOtherDevice)
{
    const Club club = seedClub("Seaside Golf Club");
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    // As the directory downloaded it: the web service's id.
    auto downloaded = ZRDataItem::create();
    downloaded->addStringProperty("id", club.webtoolId);
    downloaded->addStringProperty("full_official_name", "Seaside Golf Club");
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(downloaded));
    const auto clientA = clientFor(alice);
    FavouritesSync syncA(*clientA);
    ASSERT_TRUE(syncA.clubsUploadPass());

    const ZRDataItem::Ptr linked = stored("favoredClubs")->childrenAtIndex(0);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->stringProperty("id"), club.id);
    EXPECT_EQ(linked->stringProperty("webtool_club_id"), club.webtoolId);
    EXPECT_TRUE(SyncObjects::isObjectId(linked->stringProperty("ObjectId")));
    EXPECT_EQ(visible(*clientA, SyncObjects::kClubsClass).size(), 1);

    const auto expectClubFiles = [&] {
        const ZRDataItem::Ptr clubFile = ZRDataItem::load("club-" + club.id, "data");
        ASSERT_TRUE(clubFile);
        EXPECT_EQ(clubFile->stringProperty("city_town"), "Brighton");
        EXPECT_FALSE(clubFile->stringProperty("ObjectId").isEmpty());
        QFile picture(dataPath("thumbnail-" + club.id + ".jpg"));
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        EXPECT_EQ(picture.readAll(), club.picture);
        const ZRDataItem::Ptr course = stored("favoredPlaces")->childrenWithProperty("id", club.courseId);
        ASSERT_TRUE(course);
        EXPECT_EQ(course->stringProperty("$clubid$"), club.id);
        EXPECT_EQ(course->integerProperty("Index"), 0);
        const ZRDataItem::Ptr scorecard = ZRDataItem::load("scorecard-" + club.courseId, "data");
        ASSERT_TRUE(scorecard);
        ASSERT_EQ(scorecard->numberOfChilds(), 1);
        const ZRDataItem::Ptr tee = scorecard->childrenAtIndex(0);
        EXPECT_EQ(tee->stringProperty("colour"), "yellow");
        ASSERT_EQ(tee->numberOfChilds(), 2);
        EXPECT_EQ(tee->childrenAtIndex(0)->stringProperty("number"), "1");
        const ZRDataItem::Ptr gps = ZRDataItem::load("xdata-" + club.courseId, "data");
        ASSERT_TRUE(gps);
        ASSERT_EQ(gps->numberOfChilds(), 1);
        ASSERT_EQ(gps->childrenAtIndex(0)->numberOfChilds(), 1) << gps->toXML().toStdString();
        EXPECT_EQ(gps->childrenAtIndex(0)->childrenAtIndex(0)->stringProperty("lat_gps_center"), "50.820000");
    };
    expectClubFiles();

    useDevice(m_deviceB);
    const auto clientB = clientFor(alice);
    FavouritesSync syncB(*clientB);
    ASSERT_TRUE(syncB.clubsDownloadPass());
    ASSERT_EQ(SCClubFavoritesDC::sharedInstanceOf().numberOfRecords(), 1);
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().recordAtIndex(0)->stringProperty("ObjectId"),
        linked->stringProperty("ObjectId"));
    expectClubFiles();
    // Nothing new on a second download.
    ASSERT_TRUE(syncB.clubsDownloadPass());
    EXPECT_EQ(syncB.tally().clubsDownloaded, 1);

    // Removed on A: the backend favourite goes, and with it the club's
    // courses and their files here; the club file stays.
    useDevice(m_deviceA);
    const ZRDataItem::Ptr list = stored("favoredClubs");
    list->childrenAtIndex(0)->addBooleanProperty("isDeleted", true);
    ASSERT_TRUE(list->save("favoredClubs"));
    EXPECT_TRUE(syncA.clubsUploadPass());
    EXPECT_TRUE(visible(*clientA, SyncObjects::kClubsClass).isEmpty());
    EXPECT_EQ(stored("favoredClubs")->numberOfChilds(), 0);
    EXPECT_FALSE(stored("favoredPlaces")->childrenWithProperty("id", club.courseId));
    EXPECT_FALSE(QFileInfo::exists(dataPath("scorecard-" + club.courseId + ".data")));
    EXPECT_FALSE(QFileInfo::exists(dataPath("xdata-" + club.courseId + ".data")));
    EXPECT_TRUE(QFileInfo::exists(dataPath("club-" + club.id + ".data")));

    // Another user sees none of it.
    const Account bob = newAccount("bob");
    const auto bobClient = clientFor(bob);
    EXPECT_TRUE(visible(*bobClient, SyncObjects::kClubsClass).isEmpty());
    EXPECT_TRUE(visible(*bobClient, SyncObjects::kPlayersClass).isEmpty());
}

// A hostile or broken answer to the list of favourite players: nothing
// here changes, not even a change waiting to be sent.
TEST_F(FavouritesSyncTest, AnAnswerThatCannotBeReadWholeChangesNothingHere)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const std::vector<std::pair<QString, double>> players { { "Anna", 12.4 }, { "Ben", 20.1 },
        { "Cleo", 30.0 } };
    for (const auto &[name, handicap] : players)
        SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player(name, handicap, 3));
    const auto client = clientFor(alice);
    FavouritesSync direct(*client);
    ASSERT_TRUE(direct.playersUploadPass());
    changePlayer("Ben", [](const ZRDataItem::Ptr &record) {
        record->addDoubleProperty("$handicap$", 18.5);
        record->addBooleanProperty("isEdited", true);
    });
    QStringList ids;
    for (const QString name : { "Anna", "Ben", "Cleo" })
        ids << storedPlayer(name)->stringProperty("ObjectId");

    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    FavouritesSync syncHere(*proxied);
    for (const auto &[label, body] : unreadableLists(ids)) {
        SCOPED_TRACE(label);
        answerFinds(proxy, SyncObjects::kPlayersClass, body);
        EXPECT_FALSE(syncHere.playersDownloadPass());
        EXPECT_FALSE(syncHere.playersUploadPass());
        ASSERT_EQ(names(), (QStringList { "Anna", "Ben", "Cleo" }));
        EXPECT_TRUE(storedPlayer("Ben")->booleanProperty("isEdited"));
    }
    EXPECT_EQ(syncHere.tally().recordsRemoved, 0);
    // The warning names the entry and the field that failed.
    {
        ConsoleCapture console;
        answerFinds(proxy, SyncObjects::kPlayersClass, everyEntry(ids, { { "handicap", "12.4" } }));
        EXPECT_FALSE(syncHere.playersDownloadPass());
        EXPECT_TRUE(console.contains("entry 1 (" + ids.first() + "): \"handicap\" is not a number"))
            << console.lines().join('\n').toStdString();
    }
    proxy.setAnswer({});
    ASSERT_TRUE(syncHere.playersUploadPass());
    EXPECT_EQ(names(), (QStringList { "Anna", "Ben", "Cleo" }));
    EXPECT_FALSE(storedPlayer("Ben")->booleanProperty("isEdited"));
}

// The same for the list of favourite clubs: the linked club keeps its record
// and files whatever the answer, and a new device takes nothing from it.
TEST_F(FavouritesSyncTest, AClubListThatCannotBeReadWholeChangesNothingHere)
{
    const Club club = seedClub("Harbour Golf Club");
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    auto downloaded = ZRDataItem::create();
    downloaded->addStringProperty("id", club.webtoolId);
    downloaded->addStringProperty("full_official_name", "Harbour Golf Club");
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(downloaded));
    const auto client = clientFor(alice);
    FavouritesSync direct(*client);
    ASSERT_TRUE(direct.clubsUploadPass());
    const QString clubs = stored("favoredClubs")->toXML();
    const QString places = stored("favoredPlaces")->toXML();
    const QString favourite = stored("favoredClubs")->childrenAtIndex(0)->stringProperty("ObjectId");
    ASSERT_TRUE(SyncObjects::isObjectId(favourite));

    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    FavouritesSync syncHere(*proxied);
    QTemporaryDir deviceC;
    for (const auto &[label, body] : unreadableLists({ favourite })) {
        SCOPED_TRACE(label);
        answerFinds(proxy, SyncObjects::kClubsClass, body);
        useDevice(m_deviceA);
        EXPECT_FALSE(syncHere.clubsUploadPass());
        EXPECT_FALSE(syncHere.clubsDownloadPass());
        EXPECT_EQ(stored("favoredClubs")->toXML(), clubs);
        EXPECT_EQ(stored("favoredPlaces")->toXML(), places);
        EXPECT_TRUE(QFileInfo::exists(dataPath("scorecard-" + club.courseId + ".data")));
        useDevice(deviceC);
        EXPECT_FALSE(syncHere.clubsDownloadPass());
        EXPECT_EQ(stored("favoredClubs")->numberOfChilds(), 0);
    }
    proxy.setAnswer({});
    useDevice(m_deviceA);
    ASSERT_TRUE(syncHere.clubsUploadPass());
    EXPECT_EQ(stored("favoredClubs")->toXML(), clubs);
}

// The run command's backend holds the clubs of the loopback directory
// (scripts/backend.sh seeds them), so a favourite club chosen there brings
// its courses to a second device; a club the backend lacks is named in the
// log.
TEST_F(FavouritesSyncTest, SampleDirectoryClubsBringTheirCoursesToASecondDevice)
{
    const QString directory = sampleDirectory();
    // Seeding twice adds each club once.
    for (int run = 0; run < 2; ++run)
        ASSERT_NO_FATAL_FAILURE(seedSampleDirectory());
    EXPECT_EQ(ContentReaders::findAll(administrator(), "golf_clubs", { { "webtool_club_id", "1042" } })
                  .objects.size(),
        1);
    QFile sampleFile(directory + "/clubs/1042.json");
    ASSERT_TRUE(sampleFile.open(QIODevice::ReadOnly));
    const QJsonObject sample = QJsonDocument::fromJson(sampleFile.readAll()).object();

    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    // As the directory downloaded them: the web service's ids.
    const std::vector<std::pair<QString, QString>> favourites {
        { sample.value("id").toString(), sample.value("full_official_name").toString() },
        { "777777", "Nowhere Golf Club" }
    };
    for (const auto &[id, name] : favourites) {
        auto club = ZRDataItem::create();
        club->addStringProperty("id", id);
        club->addStringProperty("full_official_name", name);
        ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(club));
    }
    const auto clientA = clientFor(alice);
    FavouritesSync syncA(*clientA);
    ConsoleCapture console;
    ASSERT_TRUE(syncA.clubsUploadPass());
    EXPECT_TRUE(console.contains("\"Nowhere Golf Club\" (id 777777)"))
        << console.lines().join('\n').toStdString();
    EXPECT_EQ(syncA.tally().clubsLinked, 1);

    useDevice(m_deviceB);
    const auto clientB = clientFor(alice);
    FavouritesSync syncB(*clientB);
    ASSERT_TRUE(syncB.clubsDownloadPass());
    const ZRDataItem::Ptr club = stored("favoredClubs")->childrenAtIndex(0);
    ASSERT_TRUE(club);
    EXPECT_EQ(club->stringProperty("full_official_name"), sample.value("full_official_name").toString());
    EXPECT_EQ(club->stringProperty("webtool_club_id"), sample.value("id").toString());
    const ZRDataItem::Ptr places = stored("favoredPlaces");
    const QJsonArray courses = sample.value("courses").toArray();
    EXPECT_EQ(places->numberOfChilds(), courses.size());
    for (const QJsonValue &value : courses) {
        const QJsonObject course = value.toObject();
        SCOPED_TRACE(course.value("name").toString().toStdString());
        const ZRDataItem::Ptr place = places->childrenWithProperty("name", course.value("name").toString());
        ASSERT_TRUE(place);
        EXPECT_EQ(place->stringProperty("$clubid$"), club->stringProperty("id"));
        const ZRDataItem::Ptr scorecard
            = ZRDataItem::load("scorecard-" + place->stringProperty("id"), "data");
        ASSERT_TRUE(scorecard);
        const QJsonArray tees = course.value("tees").toArray();
        ASSERT_EQ(scorecard->numberOfChilds(), tees.size());
        for (const ZRDataItem::Ptr &tee : scorecard->children())
            EXPECT_EQ(tee->numberOfChilds(), tees.first().toObject().value("lengths").toArray().size());
    }
}

// A club downloaded from the loopback directory, with its courses chosen on
// the club screen, and the backend's copy of the same club (same web-service
// id): after any number of synchronisations every home lists each course
// once, under the linked club, with the names the club screen showed, and
// the directory's copy leaves no files behind.
TEST_F(FavouritesSyncTest, AClubFromTheDirectoryIsLinkedToItsTwinAndEachHomeListsEachCourseOnce)
{
    ASSERT_NO_FATAL_FAILURE(seedSampleDirectory());
    const QString webId = QStringLiteral("1042");
    const ContentReaders::Found twins
        = ContentReaders::findAll(administrator(), "golf_clubs", { { "webtool_club_id", webId } });
    ASSERT_EQ(twins.objects.size(), 1);
    const QString twinId = twins.objects.first().toObject().value("objectId").toString();
    LoopbackServer directory;
    ASSERT_TRUE(directory.start());

    // As the club screen does it: the club, then the course choice that
    // fetches each course's files. The names it shows are the directory's.
    const auto shownOf = [](const ZRDataItem::Ptr &courses) {
        std::vector<Shown> shown;
        for (const ZRDataItem::Ptr &course : courses->children())
            shown.push_back({ course->stringProperty("id"), course->stringProperty("name"),
                course->stringProperty("long_name"), course->stringProperty("gps_active"),
                course->stringProperty("scorecard_active") });
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    std::vector<Shown> clubScreen;
    const auto downloadFromDirectory = [&] {
        const ZRDataItem::Ptr courses = SyncDevices::downloadFromDirectory(directory, webId);
        ASSERT_TRUE(courses);
        clubScreen = shownOf(courses);
        ASSERT_EQ(clubScreen.size(), 3u);
        ASSERT_TRUE(QFileInfo::exists(dataPath("scorecard-" + clubScreen.front().id + ".data")));
    };
    // What every home shows after a synchronisation.
    const auto expectEachCourseOnce = [&] {
        const ZRDataItem::Ptr clubs = stored("favoredClubs");
        ASSERT_EQ(clubs->numberOfChilds(), 1) << clubs->toXML().toStdString();
        const ZRDataItem::Ptr club = clubs->childrenAtIndex(0);
        EXPECT_EQ(club->stringProperty("id"), twinId);
        EXPECT_EQ(club->stringProperty("webtool_club_id"), webId);
        const ZRDataItem::Ptr places = stored("favoredPlaces");
        EXPECT_EQ(shownOf(places), clubScreen) << places->toXML().toStdString();
        for (const ZRDataItem::Ptr &course : places->children()) {
            SCOPED_TRACE(course->stringProperty("long_name").toStdString());
            EXPECT_EQ(course->stringProperty("$clubid$"), twinId);
            EXPECT_TRUE(CourseFilesService::isDataFileDownloaded(places, course->stringProperty("id")));
        }
        EXPECT_EQ(SCPlaceFavoritesDC::sharedInstanceOf().numberOfRecords(), 3);
        EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().numberOfRecords(), 1);
        // The directory's copy is gone with its files.
        EXPECT_FALSE(QFileInfo::exists(dataPath("club-" + webId + ".data")));
        for (const Shown &course : clubScreen) {
            EXPECT_FALSE(QFileInfo::exists(dataPath("scorecard-" + course.id + ".data")));
            EXPECT_FALSE(QFileInfo::exists(dataPath("xdata-" + course.id + ".data")));
        }
        EXPECT_TRUE(QFileInfo::exists(dataPath("club-" + twinId + ".data")));
    };

    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    ASSERT_NO_FATAL_FAILURE(downloadFromDirectory());
    ASSERT_EQ(stored("favoredPlaces")->numberOfChilds(), 3);
    const auto clientA = clientFor(alice);
    FavouritesSync syncA(*clientA);
    ASSERT_TRUE(syncA.clubsUploadPass());
    {
        SCOPED_TRACE("home A, first sync");
        expectEachCourseOnce();
    }

    useDevice(m_deviceB);
    const auto clientB = clientFor(alice);
    FavouritesSync syncB(*clientB);
    ASSERT_TRUE(syncB.clubsUploadPass());
    {
        SCOPED_TRACE("home B");
        expectEachCourseOnce();
    }
    // Downloaded from the directory once more there: listed beside its twin
    // until the next sync, which makes it the twin again.
    ASSERT_NO_FATAL_FAILURE(downloadFromDirectory());
    ASSERT_TRUE(syncB.clubsUploadPass());
    {
        SCOPED_TRACE("home B, club downloaded again");
        expectEachCourseOnce();
    }

    useDevice(m_deviceA);
    ASSERT_TRUE(syncA.clubsUploadPass());
    {
        SCOPED_TRACE("home A, second sync");
        expectEachCourseOnce();
    }

    // A third home that downloaded the same club from the directory before
    // its first sync takes the user's favourite of it, not a second one.
    QTemporaryDir deviceC;
    useDevice(deviceC);
    ASSERT_NO_FATAL_FAILURE(downloadFromDirectory());
    const auto clientC = clientFor(alice);
    FavouritesSync syncC(*clientC);
    ASSERT_TRUE(syncC.clubsUploadPass());
    ASSERT_TRUE(syncC.clubsUploadPass());
    {
        SCOPED_TRACE("home C");
        expectEachCourseOnce();
    }
    EXPECT_EQ(visible(*clientC, SyncObjects::kClubsClass).size(), 1);
}

// A favourite's creation the server acted on whose answer was lost (the
// connection broke after the server made it): the download in between lists
// nothing twice, and the next pass adopts what the server made, so each
// favourite is on the backend once. One the user deleted here before its id
// was noted loses the copy the server made, and comes back nowhere.
TEST_F(FavouritesSyncTest, AnAnswerLostAfterTheServerActedMakesNoFavouriteTwice)
{
    const Club kept = seedClub("Answer Lost Club");
    const Club dropped = seedClub("Dropped Answer Club");
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    const auto loseCreationsOf = [&](const QString &className) {
        proxy.setLoseAnswerWhen([path = ("classes/" + className).toUtf8()](const QByteArray &line, int) {
            return line.startsWith("POST") && line.contains(path);
        });
    };

    SCPlayerFavoritesDC &players = SCPlayerFavoritesDC::sharedInstanceOf();
    const auto loseAPass = [&](const QStringList &newNames) {
        for (const QString &name : newNames)
            ASSERT_TRUE(players.addRecord(player(name, 12.4, 3)));
        loseCreationsOf(SyncObjects::kPlayersClass);
        FavouritesSync lost(*proxied);
        EXPECT_FALSE(lost.playersUploadPass());
        proxy.setLoseAnswerWhen({});
    };
    const auto expectOnce = [&](const QStringList &expected) {
        QHash<QString, QString> ids; // name -> backend id
        for (const QJsonValue &value : visible(*client, SyncObjects::kPlayersClass))
            ids.insert(value["player_name"].toString(), value["objectId"].toString());
        EXPECT_EQ(sorted(ids.keys()), expected);
        EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).size(), expected.size());
        EXPECT_EQ(names(), expected);
        for (const QString &name : expected)
            EXPECT_EQ(storedPlayer(name)->stringProperty("ObjectId"), ids.value(name)) << name.toStdString();
    };
    {
        SCOPED_TRACE("the next upload comes first");
        ASSERT_NO_FATAL_FAILURE(loseAPass({ "Anna" }));
        FavouritesSync next(*proxied);
        ASSERT_TRUE(next.playersUploadPass());
        ASSERT_TRUE(next.playersDownloadPass());
        EXPECT_EQ(next.tally().playersCreated, 0);
        expectOnce({ "Anna" });
    }
    {
        SCOPED_TRACE("a download comes first; one player is deleted before");
        ASSERT_NO_FATAL_FAILURE(loseAPass({ "Bea", "Dora" }));
        ASSERT_TRUE(players.deleteRecord(players.allRecords()->childrenWithProperty("name", "Dora")));
        // The launch's synchronisation runs the download after a failed upload.
        FavouritesSync next(*proxied);
        ASSERT_TRUE(next.playersDownloadPass());
        EXPECT_EQ(names(), (QStringList { "Anna", "Bea" }));
        ASSERT_TRUE(next.playersUploadPass());
        ASSERT_TRUE(next.playersDownloadPass());
        EXPECT_EQ(next.tally().playersCreated, 0);
        expectOnce({ "Anna", "Bea" });
    }
    {
        SCOPED_TRACE("the next pass loses its answer too; the player is deleted after");
        ASSERT_NO_FATAL_FAILURE(loseAPass({ "Eve" }));
        proxy.setLoseAnswerWhen([](const QByteArray &line, int) {
            return line.startsWith("PUT") && line.contains("classes/User_Favorites_Players");
        });
        FavouritesSync adopting(*proxied);
        EXPECT_FALSE(adopting.playersUploadPass());
        proxy.setLoseAnswerWhen({});
        ASSERT_TRUE(players.deleteRecord(players.allRecords()->childrenWithProperty("name", "Eve")));
        FavouritesSync next(*proxied);
        ASSERT_TRUE(next.playersUploadPass());
        ASSERT_TRUE(next.playersDownloadPass());
        expectOnce({ "Anna", "Bea" });
    }

    // The same for clubs; the download of that pass fails too (after the
    // upload's look), so that the records are not linked by it.
    for (const Club &club : { kept, dropped }) {
        auto record = ZRDataItem::create();
        record->addStringProperty("id", club.webtoolId);
        record->addStringProperty("full_official_name", "Club " + club.webtoolId);
        ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(record));
    }
    loseCreationsOf(SyncObjects::kClubsClass);
    std::atomic<int> clubLooks = 0;
    proxy.setFailWhen([&](const QByteArray &line, int) {
        return line.startsWith("GET") && line.contains("classes/User_Favorites_Club") && ++clubLooks > 1;
    });
    FavouritesSync lost(*proxied);
    EXPECT_FALSE(lost.clubsUploadPass());
    ASSERT_EQ(onBackend(*client, SyncObjects::kClubsClass, "club_id"), sorted({ kept.id, dropped.id }));
    EXPECT_EQ(listed("favoredClubs", "id"), sorted({ kept.webtoolId, dropped.webtoolId }));
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(clubs.deleteRecord(clubs.allRecords()->childrenWithProperty("id", dropped.webtoolId)));
    proxy.setLoseAnswerWhen({});
    proxy.setFailWhen({});
    FavouritesSync next(*proxied);
    ASSERT_TRUE(next.clubsUploadPass());
    const QJsonArray favourites = visible(*client, SyncObjects::kClubsClass);
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.first()["club_id"]["objectId"].toString(), kept.id);
    EXPECT_EQ(listed("favoredClubs", "id"), QStringList { kept.id });
    EXPECT_EQ(listed("favoredClubs", "ObjectId"), QStringList { favourites.first()["objectId"].toString() });
    EXPECT_TRUE(stored("favoredPlaces")->childrenWithProperty("id", kept.courseId));

    // Another device takes each once.
    useDevice(m_deviceB);
    FavouritesSync syncB(*client);
    ASSERT_TRUE(syncB.playersDownloadPass());
    ASSERT_TRUE(syncB.clubsDownloadPass());
    EXPECT_EQ(names(), (QStringList { "Anna", "Bea" }));
    EXPECT_EQ(listed("favoredClubs", "id"), QStringList { kept.id });
}

// Favourites an earlier version made twice: it made a favourite again when
// a run ended between its creation and the noting of its id (the copy made
// last is the one its device noted), and another device took both copies.
// The backend has since merged them into the copy made last (its start does
// so before it keeps the favourites' keys unique). Each shows once on every
// device, the records take the copy that stays; one deleted on a device
// goes and comes back nowhere, and deleting one of the two records a device
// shows keeps the favourite.
TEST_F(FavouritesSyncTest, AFavouriteTheBackendHoldsTwiceShowsOnce)
{
    const Club links = seedClub("Twice Links Club");
    const Club heath = seedClub("Twice Heath Club");
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const QString aliceId = client->currentUser()->objectId;
    const auto twice = [&](const QString &className, const QJsonObject &fields) {
        const Stored first = storedFavourite(aliceId, className, fields);
        // The backend refuses a second copy now ...
        QJsonObject again = fields;
        again.insert("user_id", SyncObjects::userPointer(aliceId));
        EXPECT_EQ(administrator().request("POST", "classes/" + className, {}, again, false).error.code,
            ParseError::kDuplicateValue);
        // ... and the one made first went when the doubles were merged.
        EXPECT_TRUE(
            administrator().request("DELETE", "classes/" + className + "/" + first.id, {}, {}, false).ok());
        return std::pair(first, storedFavourite(aliceId, className, fields));
    };
    const auto ben = twice(SyncObjects::kPlayersClass, playerFields("Ben", 20.0));
    const auto cleo = twice(SyncObjects::kPlayersClass, playerFields("Cleo", 30.0));
    const auto dan = twice(SyncObjects::kPlayersClass, playerFields("Dan", 5.0));
    const auto linksTwice = twice(SyncObjects::kClubsClass, clubFields(links));
    const auto heathTwice = twice(SyncObjects::kClubsClass, clubFields(heath));
    const auto kept
        = [](const std::pair<Stored, Stored> &copies) { return createdLast(copies.first, copies.second); };
    const auto other = [](const std::pair<Stored, Stored> &copies) {
        const QString last = createdLast(copies.first, copies.second);
        return last == copies.first.id ? copies.second.id : copies.first.id;
    };

    // The device that made them noted the copies made last; it deletes Cleo
    // and the heath club.
    useDevice(m_deviceA);
    ASSERT_NO_FATAL_FAILURE(saveList("favoredPeoples",
        { holding(player("Ben", 20.0, 3), kept(ben)), holding(player("Cleo", 30.0, 3), kept(cleo)),
            holding(player("Dan", 5.0, 3), kept(dan)) }));
    ASSERT_NO_FATAL_FAILURE(saveList(
        "favoredClubs", { linkedClub(links, kept(linksTwice)), linkedClub(heath, kept(heathTwice)) }));
    SCPlayerFavoritesDC &playersA = SCPlayerFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(playersA.deleteRecord(playersA.allRecords()->childrenWithProperty("name", "Cleo")));
    SCClubFavoritesDC &clubsA = SCClubFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(clubsA.deleteRecord(clubsA.allRecords()->childrenWithProperty("id", heath.id)));

    // A device that took both copies of each player (and the other copy of
    // each club): the user deletes one of the two Dans it shows, the copy
    // that stays.
    useDevice(m_deviceB);
    ASSERT_NO_FATAL_FAILURE(saveList("favoredPeoples",
        { holding(player("Ben", 20.0, 3), ben.first.id), holding(player("Ben", 20.0, 3), ben.second.id),
            holding(player("Cleo", 30.0, 3), cleo.first.id), holding(player("Cleo", 30.0, 3), cleo.second.id),
            holding(player("Dan", 5.0, 3), dan.first.id), holding(player("Dan", 5.0, 3), dan.second.id) }));
    ASSERT_NO_FATAL_FAILURE(saveList(
        "favoredClubs", { linkedClub(links, other(linksTwice)), linkedClub(heath, other(heathTwice)) }));
    SCPlayerFavoritesDC &playersB = SCPlayerFavoritesDC::sharedInstanceOf();
    for (const ZRDataItem::Ptr &record : playersB.allRecords()->children()) {
        if (record->stringProperty("ObjectId") == kept(dan)) {
            ASSERT_TRUE(playersB.deleteRecord(record));
        }
    }
    FavouritesSync syncB(*client);
    ASSERT_TRUE(syncB.playersDownloadPass());
    ASSERT_TRUE(syncB.clubsDownloadPass());
    EXPECT_EQ(names(), (QStringList { "Ben", "Cleo", "Dan" }));
    for (const auto &[name, copies] :
        { std::pair("Ben", ben), std::pair("Cleo", cleo), std::pair("Dan", dan) })
        EXPECT_EQ(storedPlayer(name)->stringProperty("ObjectId"), kept(copies)) << name;
    EXPECT_EQ(listed("favoredClubs", "ObjectId"), sorted({ kept(linksTwice), kept(heathTwice) }));
    EXPECT_EQ(syncB.tally().clubsDownloaded, 0);

    // A device that never synchronised takes each once.
    QTemporaryDir deviceC;
    useDevice(deviceC);
    FavouritesSync syncC(*client);
    ASSERT_TRUE(syncC.playersDownloadPass());
    ASSERT_TRUE(syncC.clubsDownloadPass());
    EXPECT_EQ(names(), (QStringList { "Ben", "Cleo", "Dan" }));
    EXPECT_EQ(listed("favoredClubs", "id"), sorted({ links.id, heath.id }));

    // The device that made them synchronises: what it deleted goes with both
    // copies, and of the rest one copy stays.
    useDevice(m_deviceA);
    FavouritesSync syncA(*client);
    ASSERT_TRUE(syncA.playersUploadPass());
    ASSERT_TRUE(syncA.playersDownloadPass());
    ASSERT_TRUE(syncA.clubsUploadPass());
    EXPECT_EQ(names(), (QStringList { "Ben", "Dan" }));
    EXPECT_EQ(onBackend(*client, SyncObjects::kPlayersClass, "objectId"), sorted({ kept(ben), kept(dan) }));
    EXPECT_EQ(onBackend(*client, SyncObjects::kClubsClass, "objectId"), QStringList { kept(linksTwice) });
    EXPECT_EQ(listed("favoredClubs", "id"), QStringList { links.id });

    // The others lose Cleo and keep the favourite club's copy that stays
    // (a club is not removed by a download: its favourite is made again by
    // a device that still lists it, as the favourites screen shows it).
    for (QTemporaryDir *device : { &m_deviceB, &deviceC }) {
        SCOPED_TRACE(device == &deviceC ? "device C" : "device B");
        useDevice(*device);
        FavouritesSync again(*client);
        ASSERT_TRUE(again.playersUploadPass());
        ASSERT_TRUE(again.playersDownloadPass());
        ASSERT_TRUE(again.clubsDownloadPass());
        EXPECT_EQ(names(), (QStringList { "Ben", "Dan" }));
        EXPECT_EQ(storedPlayer("Dan")->stringProperty("ObjectId"), kept(dan));
        QStringList linksHere;
        for (const ZRDataItem::Ptr &club : stored("favoredClubs")->children()) {
            if (club->stringProperty("id") == links.id)
                linksHere << club->stringProperty("ObjectId");
        }
        EXPECT_EQ(linksHere, QStringList { kept(linksTwice) });
    }
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).size(), 2);
    EXPECT_EQ(visible(*client, SyncObjects::kClubsClass).size(), 1);
}

} // namespace

// Linking several clubs downloaded from the directory reads each archived
// round once, however many clubs the synchronisation retires the directory's
// files of; the clubs the archived rounds name keep their files.
TEST_F(FavouritesSyncTest, LinkingClubsReadsEachArchivedRoundOnce)
{
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const ZRDataItem::Ptr clubs = ZRDataItem::create();
    ZRFileUtility::createFolderInDocuments(SCArchiveFiles::kFolder);
    std::vector<Club> seeded;
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("Read Once Club %1").arg(n);
        seeded.push_back(seedClub(name));
        const QString webId = seeded.back().webtoolId;
        auto club = ZRDataItem::create();
        club->addStringProperty("id", webId);
        club->addStringProperty("full_official_name", name);
        clubs->addChild(club);
        auto clubFile = ZRDataItem::create();
        clubFile->addStringProperty("id", webId);
        ASSERT_TRUE(clubFile->save("club-" + webId));
        // A round archived on a course of each club, two on the first.
        for (int round = 0; round < (n == 0 ? 2 : 1); ++round) {
            auto course = ZRDataItem::create();
            course->addStringProperty("id", QString::number(500 + n));
            course->addStringProperty("$clubid$", webId);
            auto holder = ZRDataItem::create();
            holder->addChild(course);
            auto archived = ZRDataItem::create();
            archived->addChild(holder);
            archived->setFolder(SCArchiveFiles::kFolder);
            ASSERT_TRUE(archived->save(QStringLiteral("R%1-%2").arg(n).arg(round)));
        }
    }
    ASSERT_TRUE(clubs->save("favoredClubs"));

    FileOpenCount opens(SCArchiveFiles::folderPath());
    ASSERT_TRUE(opens.valid());
    const auto client = clientFor(alice);
    FavouritesSync sync(*client);
    ASSERT_TRUE(sync.clubsUploadPass());
    EXPECT_EQ(sync.tally().clubsLinked, 3);
    EXPECT_EQ(opens.take(), 4);
    for (const Club &club : seeded) {
        SCOPED_TRACE(club.webtoolId.toStdString());
        EXPECT_TRUE(QFileInfo::exists(dataPath("club-" + club.webtoolId + ".data")));
        EXPECT_TRUE(QFileInfo::exists(dataPath("club-" + club.id + ".data")));
    }

    // The next synchronisation looks again (the files are still kept for
    // the rounds), and reads each round once again.
    ASSERT_TRUE(sync.clubsUploadPass());
    EXPECT_EQ(opens.take(), 4);
}
