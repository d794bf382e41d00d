// Each favourite player and club is on the backend once, whatever the
// requests meet: the single operations against the real backend, a create
// sent twice (the first answer lost, the request sent again), a list that
// names one favourite twice, and a list that changes between its pages.
// Nothing the golfer did not delete goes, here or on the backend.
#include "SyncDevices.h"

#include "DelayingProxy.h"
#include "FavouritesSync.h"
#include "SCClubFavoritesDC.h"
#include "SCPlayerFavoritesDC.h"
#include "SyncObjects.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

namespace {

class FavouritesOnceTest : public SyncDevices
{
protected:
    static ZRDataItem::Ptr player(const QString &name, double handicap)
    {
        auto record = ZRDataItem::create();
        record->addStringProperty("name", name);
        record->addDoubleProperty("$handicap$", handicap);
        record->addIntegerProperty("$handicapIndex1$", 3);
        record->addIntegerProperty("$handicapIndex2$", 4);
        record->addIntegerProperty("$deductionIndex$", 2);
        record->addIntegerProperty("$playingHCP_UserPref$", 999);
        record->addDoubleProperty("$playingHCP_Calculated$", handicap + 1.5);
        return record;
    }
    static QJsonObject playerFields(const QString &name, double handicap)
    {
        return { { "player_name", name }, { "playingHCP_UserPref", 999 }, { "handicapIndex1", 3 },
            { "handicapIndex2", 4 }, { "deductionIndex", 2 }, { "handicap", handicap },
            { "playingHCP_Calculated", handicap + 1.5 } };
    }
    // A club record of the backend's directory club, as these operations
    // write it (the backend id), not yet a favourite on the backend.
    static ZRDataItem::Ptr clubRecord(const Club &club)
    {
        auto record = ZRDataItem::create();
        record->addStringProperty("id", club.id);
        record->addStringProperty("webtool_club_id", club.webtoolId);
        record->addStringProperty("full_official_name", "Club " + club.webtoolId);
        return record;
    }
    static ZRDataItem::Ptr storedRecord(const QString &list, const QString &key, const QString &value)
    {
        return stored(list)->childrenWithProperty(key, value);
    }

    // The user's favourites on the backend by key (player name, or the
    // club's id): the ids of the objects of each.
    static QHash<QString, QStringList> byKey(ParseClient &client, const QString &className)
    {
        QHash<QString, QStringList> objects;
        for (const QJsonValue &value : visible(client, className)) {
            const QString key = className == SyncObjects::kPlayersClass
                ? value["player_name"].toString()
                : value["club_id"]["objectId"].toString();
            objects[key] << value["objectId"].toString();
        }
        return objects;
    }

    // Makes the session's create of a favourite arrive twice: as the
    // request reaches the proxy, the same object is created first through
    // `direct` - the first sending, whose answer the client never got.
    static void sendCreatesTwice(DelayingProxy &proxy, ParseClient &direct, std::atomic<int> &sentTwice)
    {
        proxy.setOnArrival([&direct, &sentTwice](const QByteArray &line, int) {
            if (!line.startsWith("POST") || !line.contains("classes/User_Favorites_"))
                return;
            const bool players = line.contains("User_Favorites_Players");
            // The proxy shows the request line only: the test knows what the
            // pending create carries from the name it set up.
            const QJsonObject fields = pending(players ? Kind::Player : Kind::Club);
            if (fields.isEmpty())
                return;
            QJsonObject object = fields;
            object.insert("user_id", SyncObjects::userPointer(direct.currentUser()->objectId));
            object.insert("ACL", SyncObjects::ownerOnly(direct.currentUser()->objectId));
            const ParseReply made = direct.request("POST",
                players ? "classes/User_Favorites_Players" : "classes/User_Favorites_Club", {}, object);
            if (made.ok())
                ++sentTwice;
        });
    }

    // Makes the proxy answer every find of the user's favourites with the
    // backend's own answer, its first entry listed twice.
    static void repeatFirstEntries(DelayingProxy &proxy, ParseClient &direct)
    {
        proxy.setAnswer([&direct](const QByteArray &line) -> std::optional<QByteArray> {
            if (!line.startsWith("GET") || !line.contains("classes/User_Favorites_"))
                return std::nullopt;
            const QUrl target(
                QStringLiteral("http://127.0.0.1") + QString::fromUtf8(line.split(' ').value(1)));
            const QString path = target.path();
            const QString className = path.mid(path.indexOf(QLatin1String("classes/")));
            const ParseReply real = direct.request("GET", className, QUrlQuery(target));
            if (!real.ok())
                return std::nullopt;
            QJsonArray results = real.object.value("results").toArray();
            if (!results.isEmpty())
                results.insert(0, results.first());
            return QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact);
        });
    }

    // What the next create of a player or a club carries.
    enum class Kind { Player, Club };
    static void setPending(Kind kind, const QJsonObject &fields)
    {
        std::lock_guard lock(s_pendingMutex);
        (kind == Kind::Player ? s_pendingPlayer : s_pendingClub) = fields;
    }
    static QJsonObject pending(Kind kind)
    {
        std::lock_guard lock(s_pendingMutex);
        return kind == Kind::Player ? s_pendingPlayer : s_pendingClub;
    }

    void TearDown() override
    {
        setPending(Kind::Player, {});
        setPending(Kind::Club, {});
        SyncDevices::TearDown();
    }

private:
    static inline std::mutex s_pendingMutex;
    static inline QJsonObject s_pendingPlayer;
    static inline QJsonObject s_pendingClub;
};

} // namespace

// insertFavoritesPlayer, deleteFavouritePlayerFromParse, insertFavoritesClub
// and deleteFavoriteClub on the real backend: a favourite saved twice is
// one object, brought up to date; a create sent twice makes one object,
// which the record here holds; a deletion takes the backend's object and
// nothing here.
TEST_F(FavouritesOnceTest, TheSingleOperationsKeepEachFavouriteOnceOnTheBackend)
{
    const Club seaside = seedClub("Single Seaside Club");
    const Club heath = seedClub("Single Heath Club");
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    FavouritesSync sync(*proxied);

    // Players.
    SCPlayerFavoritesDC &players = SCPlayerFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(players.addRecord(player("Anna", 12.4)));
    ASSERT_TRUE(sync.insertFavoritesPlayer(storedRecord("favoredPeoples", "name", "Anna")));
    QHash<QString, QStringList> onBackend = byKey(*client, SyncObjects::kPlayersClass);
    ASSERT_EQ(onBackend.value("Anna").size(), 1);
    const QString annaId = onBackend.value("Anna").first();
    EXPECT_EQ(storedRecord("favoredPeoples", "name", "Anna")->stringProperty("ObjectId"), annaId);
    EXPECT_TRUE(storedRecord("favoredPeoples", "name", "Anna")->dateProperty("UpdateDate").isValid());
    // Saved again with another handicap: the same object, brought up to date.
    ZRDataItem::Ptr anna = player("Anna", 8.0);
    ASSERT_TRUE(sync.insertFavoritesPlayer(anna));
    ASSERT_EQ(byKey(*client, SyncObjects::kPlayersClass).value("Anna"), QStringList { annaId });
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).first()["handicap"].toDouble(), 8.0);

    // A create sent twice: one Bea, held here.
    std::atomic<int> sentTwice = 0;
    sendCreatesTwice(proxy, *client, sentTwice);
    setPending(Kind::Player, playerFields("Bea", 20.0));
    ASSERT_TRUE(players.addRecord(player("Bea", 21.0)));
    ASSERT_TRUE(sync.insertFavoritesPlayer(storedRecord("favoredPeoples", "name", "Bea")));
    ASSERT_EQ(sentTwice, 1);
    onBackend = byKey(*client, SyncObjects::kPlayersClass);
    ASSERT_EQ(onBackend.value("Bea").size(), 1) << "a create sent twice made Bea twice";
    EXPECT_EQ(storedRecord("favoredPeoples", "name", "Bea")->stringProperty("ObjectId"),
        onBackend.value("Bea").first());
    // The record's numbers, not those of the first sending's.
    for (const QJsonValue &value : visible(*client, SyncObjects::kPlayersClass)) {
        if (value["player_name"] == "Bea") {
            EXPECT_EQ(value["handicap"].toDouble(), 21.0);
        }
    }
    setPending(Kind::Player, {});

    // Deleted: gone from the backend, still here; a second deletion finds
    // nothing.
    ASSERT_TRUE(sync.deleteFavouritePlayerFromParse(storedRecord("favoredPeoples", "name", "Anna")));
    EXPECT_FALSE(byKey(*client, SyncObjects::kPlayersClass).contains("Anna"));
    EXPECT_TRUE(storedRecord("favoredPeoples", "name", "Anna"));
    EXPECT_FALSE(sync.deleteFavouritePlayerFromParse(storedRecord("favoredPeoples", "name", "Anna")));
    EXPECT_TRUE(byKey(*client, SyncObjects::kPlayersClass).contains("Bea"));

    // Clubs.
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(clubs.addRecord(clubRecord(seaside)));
    ASSERT_TRUE(sync.insertFavoritesClub(storedRecord("favoredClubs", "id", seaside.id)));
    ASSERT_TRUE(sync.insertFavoritesClub(storedRecord("favoredClubs", "id", seaside.id)));
    QHash<QString, QStringList> favourites = byKey(*client, SyncObjects::kClubsClass);
    ASSERT_EQ(favourites.value(seaside.id).size(), 1);
    EXPECT_EQ(storedRecord("favoredClubs", "id", seaside.id)->stringProperty("ObjectId"),
        favourites.value(seaside.id).first());

    setPending(Kind::Club, { { "club_id", SyncObjects::pointer("golf_clubs", heath.id) } });
    ASSERT_TRUE(clubs.addRecord(clubRecord(heath)));
    ASSERT_TRUE(sync.insertFavoritesClub(storedRecord("favoredClubs", "id", heath.id)));
    ASSERT_EQ(sentTwice, 2);
    favourites = byKey(*client, SyncObjects::kClubsClass);
    ASSERT_EQ(favourites.value(heath.id).size(), 1) << "a create sent twice made the club a favourite twice";
    EXPECT_EQ(storedRecord("favoredClubs", "id", heath.id)->stringProperty("ObjectId"),
        favourites.value(heath.id).first());
    setPending(Kind::Club, {});
    proxy.setOnArrival({});

    // Not a club of the backend's directory: no favourite.
    Club nowhere = seaside;
    nowhere.id = "NoSuchClub1";
    ASSERT_TRUE(clubs.addRecord(clubRecord(nowhere)));
    EXPECT_FALSE(sync.insertFavoritesClub(storedRecord("favoredClubs", "id", nowhere.id)));

    // The deletion takes the backend's favourite; the record stays as it is.
    const QString seasideFavourite = favourites.value(seaside.id).first();
    sync.deleteFavoriteClub(storedRecord("favoredClubs", "id", seaside.id));
    EXPECT_FALSE(byKey(*client, SyncObjects::kClubsClass).contains(seaside.id));
    EXPECT_EQ(storedRecord("favoredClubs", "id", seaside.id)->stringProperty("ObjectId"), seasideFavourite);

    // Without a user: the record is marked as still to go up; one that
    // holds its favourite keeps it.
    ParseClient noSession;
    noSession.configure(liveConfiguration());
    FavouritesSync signedOut(noSession);
    EXPECT_FALSE(signedOut.insertFavoritesClub(storedRecord("favoredClubs", "id", nowhere.id)));
    EXPECT_EQ(storedRecord("favoredClubs", "id", nowhere.id)->stringProperty("ObjectId"), "0");
    EXPECT_FALSE(signedOut.insertFavoritesClub(storedRecord("favoredClubs", "id", heath.id)));
    EXPECT_EQ(storedRecord("favoredClubs", "id", heath.id)->stringProperty("ObjectId"),
        favourites.value(heath.id).first());
    EXPECT_EQ(byKey(*client, SyncObjects::kClubsClass).value(heath.id).size(), 1);
}

// The upload passes' creates sent twice (the libcurl retry of a request
// whose answer was lost): each favourite is one object at once, the record
// here holds it, and no pass has a copy to delete.
TEST_F(FavouritesOnceTest, ACreateSentTwiceByAPassMakesOneFavourite)
{
    const Club club = seedClub("Sent Twice Club");
    const Account alice = newAccount("alice");
    useDevice(m_deviceA);
    const auto client = clientFor(alice);
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    const auto proxied = sameSessionVia(*client, proxy.port());
    std::atomic<int> sentTwice = 0;
    sendCreatesTwice(proxy, *client, sentTwice);

    setPending(Kind::Player, playerFields("Cleo", 30.0));
    ASSERT_TRUE(SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Cleo", 31.0)));
    setPending(Kind::Club, { { "club_id", SyncObjects::pointer("golf_clubs", club.id) } });
    auto fromDirectory = ZRDataItem::create();
    fromDirectory->addStringProperty("id", club.webtoolId);
    fromDirectory->addStringProperty("full_official_name", "Sent Twice Club");
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(fromDirectory));

    FavouritesSync sync(*proxied);
    ASSERT_TRUE(sync.playersUploadPass());
    ASSERT_TRUE(sync.clubsUploadPass());
    EXPECT_EQ(sentTwice, 2);
    const QHash<QString, QStringList> players = byKey(*client, SyncObjects::kPlayersClass);
    ASSERT_EQ(players.value("Cleo").size(), 1) << "Cleo made twice";
    EXPECT_EQ(storedRecord("favoredPeoples", "name", "Cleo")->stringProperty("ObjectId"),
        players.value("Cleo").first());
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).first()["handicap"].toDouble(), 31.0);
    const QHash<QString, QStringList> clubs = byKey(*client, SyncObjects::kClubsClass);
    ASSERT_EQ(clubs.value(club.id).size(), 1) << "the club made a favourite twice";
    EXPECT_EQ(storedRecord("favoredClubs", "id", club.id)->stringProperty("ObjectId"),
        clubs.value(club.id).first());
    EXPECT_TRUE(stored("favoredPlaces")->childrenWithProperty("id", club.courseId));
}

// A find whose answer names a favourite twice (a proxy repeats the first
// entry of every list): the favourite is one, nothing is deleted on the
// backend or here, and a device that lacks it takes it once.
TEST_F(FavouritesOnceTest, AListThatNamesAFavouriteTwiceDeletesNothing)
{
    const Club links = seedClub("Repeated Links Club");
    const Club heath = seedClub("Repeated Heath Club");
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);

    // Device A makes Ben and the links club favourites.
    useDevice(m_deviceA);
    ASSERT_TRUE(SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Ben", 20.0)));
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(clubRecord(links)));
    FavouritesSync syncA(*client);
    ASSERT_TRUE(syncA.playersUploadPass());
    ASSERT_TRUE(syncA.clubsUploadPass());
    const QString benId = storedRecord("favoredPeoples", "name", "Ben")->stringProperty("ObjectId");
    const QString linksId = storedRecord("favoredClubs", "id", links.id)->stringProperty("ObjectId");

    // Device B has favourites of its own and reads every list with its
    // first entry (A's) twice.
    useDevice(m_deviceB);
    ASSERT_TRUE(SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player("Anna", 12.0)));
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(clubRecord(heath)));
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    repeatFirstEntries(proxy, *client);
    const auto proxied = sameSessionVia(*client, proxy.port());
    FavouritesSync syncB(*proxied);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        ASSERT_TRUE(syncB.playersUploadPass());
        ASSERT_TRUE(syncB.playersDownloadPass());
        ASSERT_TRUE(syncB.clubsUploadPass());
        EXPECT_EQ(byKey(*client, SyncObjects::kPlayersClass).value("Ben"), QStringList { benId });
        EXPECT_EQ(byKey(*client, SyncObjects::kPlayersClass).value("Anna").size(), 1);
        EXPECT_EQ(byKey(*client, SyncObjects::kClubsClass).value(links.id), QStringList { linksId });
        EXPECT_EQ(byKey(*client, SyncObjects::kClubsClass).value(heath.id).size(), 1);
        EXPECT_EQ(stored("favoredPeoples")->numberOfChilds(), 2);
        EXPECT_EQ(storedRecord("favoredPeoples", "name", "Ben")->stringProperty("ObjectId"), benId);
        EXPECT_EQ(stored("favoredClubs")->numberOfChilds(), 2);
        EXPECT_EQ(storedRecord("favoredClubs", "id", links.id)->stringProperty("ObjectId"), linksId);
    }

    // Device A, through the same proxy, loses nothing either.
    useDevice(m_deviceA);
    FavouritesSync againA(*proxied);
    ASSERT_TRUE(againA.playersUploadPass());
    ASSERT_TRUE(againA.playersDownloadPass());
    ASSERT_TRUE(againA.clubsUploadPass());
    EXPECT_EQ(stored("favoredPeoples")->numberOfChilds(), 2);
    EXPECT_EQ(stored("favoredClubs")->numberOfChilds(), 2);
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).size(), 2);
    EXPECT_EQ(visible(*client, SyncObjects::kClubsClass).size(), 2);
}

// The list of players changes between two of its pages: another device
// deletes a player the first page held. Every other player stays here; the
// one deleted goes at the next pass.
TEST_F(FavouritesOnceTest, AListThatChangesBetweenItsPagesDeletesNothingElse)
{
    constexpr int kPlayers = 150;
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const QString aliceId = client->currentUser()->objectId;
    const auto name = [](int n) { return QStringLiteral("Paged %1").arg(n, 3, 10, QLatin1Char('0')); };
    QHash<QString, QString> ids;
    for (int n = 0; n < kPlayers; ++n) {
        QJsonObject fields = playerFields(name(n), n % 30);
        fields.insert("user_id", SyncObjects::userPointer(aliceId));
        fields.insert("ACL", SyncObjects::ownerOnly(aliceId));
        const ParseReply made
            = administrator().request("POST", "classes/User_Favorites_Players", {}, fields, false);
        ASSERT_TRUE(made.ok()) << made.error.message.toStdString();
        ids.insert(name(n), made.object.value("objectId").toString());
    }
    useDevice(m_deviceB);
    FavouritesSync first(*client);
    ASSERT_TRUE(first.playersDownloadPass());
    ASSERT_EQ(stored("favoredPeoples")->numberOfChilds(), kPlayers);

    // The second page is asked for after another device deleted an early player.
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));
    std::atomic<int> finds = 0;
    const QString deleted = name(10);
    proxy.setOnArrival([&](const QByteArray &line, int) {
        if (line.startsWith("GET") && line.contains("classes/User_Favorites_Players") && ++finds == 2) {
            const ParseReply removed
                = client->request("DELETE", "classes/User_Favorites_Players/" + ids.value(deleted));
            EXPECT_TRUE(removed.ok()) << removed.error.message.toStdString();
        }
    });
    const auto proxied = sameSessionVia(*client, proxy.port());
    FavouritesSync sync(*proxied);
    ASSERT_TRUE(sync.playersDownloadPass());
    ASSERT_GE(finds, 2) << "the list came in one page";
    for (int n = 0; n < kPlayers; ++n) {
        const ZRDataItem::Ptr record = storedRecord("favoredPeoples", "name", name(n));
        if (name(n) != deleted) {
            EXPECT_TRUE(record && record->stringProperty("ObjectId") == ids.value(name(n)))
                << name(n).toStdString() << " lost";
        }
    }
    proxy.setOnArrival({});
    ASSERT_TRUE(sync.playersDownloadPass());
    EXPECT_EQ(stored("favoredPeoples")->numberOfChilds(), kPlayers - 1);
    EXPECT_FALSE(storedRecord("favoredPeoples", "name", deleted));
    EXPECT_EQ(visible(*client, SyncObjects::kPlayersClass).size(), kPlayers - 1);
}
