// A first synchronisation of many favourite players and clubs killed with
// SIGKILL again and again, then run to its end: every player and every club
// is a favourite on the backend once, and listed once here, each club with
// its backend course in place of the directory's. The synchronisation runs
// in a child process (the helper program) against the real backend, through
// a proxy that kills the child as chosen requests arrive: a favourite's
// creation, or any request at all (between a creation and the noting of its
// id, while a club's files are read). The server still acts on that request
// and on every other one the child had sent; their answers are lost.
#include "SyncDevices.h"

#include "DelayingProxy.h"
#include "SyncObjects.h"
#include "ZRDataItem.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>

namespace {

constexpr int kPlayers = 150;
constexpr int kClubs = 24;

class FavouritesSyncKillTest : public SyncDevices
{
protected:
    static QString playerName(int n) { return QStringLiteral("Player %1").arg(n, 3, 10, QLatin1Char('0')); }
    static double handicapOf(int n) { return 0.5 * (n % 60); }
    // The directory's id of the one course each club had when it was made
    // a favourite.
    static QString directoryCourseId(const Club &club) { return club.webtoolId + QStringLiteral("7"); }

    // The favourites the backend holds, each found there once (a player
    // with its own handicap): backend ids by player name, and favourite ids
    // by backend club id.
    static std::pair<QHash<QString, QString>, QHash<QString, QString>> favouritesOnBackend(
        ParseClient &client)
    {
        QHash<QString, QString> playerIds;
        for (const QJsonValue &value : visible(client, SyncObjects::kPlayersClass)) {
            const QString name = value["player_name"].toString();
            EXPECT_FALSE(playerIds.contains(name)) << name.toStdString() << " twice";
            playerIds.insert(name, value["objectId"].toString());
            EXPECT_EQ(value["handicap"].toDouble(), handicapOf(name.mid(7).toInt())) << name.toStdString();
        }
        QHash<QString, QString> favouriteIds;
        for (const QJsonValue &value : visible(client, SyncObjects::kClubsClass)) {
            const QString clubId = value["club_id"]["objectId"].toString();
            EXPECT_FALSE(favouriteIds.contains(clubId)) << clubId.toStdString() << " twice";
            favouriteIds.insert(clubId, value["objectId"].toString());
        }
        return { playerIds, favouriteIds };
    }

    // The favourites of a golfer who never synchronised: kPlayers players,
    // and kClubs clubs from the directory with a course each.
    static void seedFavourites(const std::vector<Club> &clubs)
    {
        auto players = ZRDataItem::create();
        for (int n = 0; n < kPlayers; ++n) {
            auto record = ZRDataItem::create();
            record->addStringProperty("name", playerName(n));
            record->addDoubleProperty("$handicap$", handicapOf(n));
            record->addIntegerProperty("$handicapIndex1$", n % 18 + 1);
            players->addChild(record);
        }
        ASSERT_TRUE(players->save("favoredPeoples"));
        auto favourites = ZRDataItem::create();
        auto places = ZRDataItem::create();
        for (const Club &club : clubs) {
            auto record = ZRDataItem::create();
            record->addStringProperty("id", club.webtoolId);
            record->addStringProperty("full_official_name", "Club " + club.webtoolId);
            favourites->addChild(record);
            auto course = ZRDataItem::create();
            course->addStringProperty("id", directoryCourseId(club));
            course->addStringProperty("$clubid$", club.webtoolId);
            course->addStringProperty("name", "Directory course of " + club.webtoolId);
            places->addChild(course);
        }
        ASSERT_TRUE(favourites->save("favoredClubs"));
        ASSERT_TRUE(places->save("favoredPlaces"));
    }
};

} // namespace

TEST_F(FavouritesSyncKillTest, AFirstSynchronisationKilledAtAnyMomentMakesEachFavouriteOnce)
{
    std::vector<Club> clubs;
    // Web-service ids of their own, so that no other test's club shares one.
    const qint64 firstWebId = QRandomGenerator::global()->bounded(100000, 900000) * 1000LL;
    for (int n = 0; n < kClubs; ++n)
        clubs.push_back(seedClub(QStringLiteral("Kill Club %1").arg(n), QString::number(firstWebId + n)));
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const ParseUser user = *client->currentUser();
    ASSERT_NO_FATAL_FAILURE(seedFavourites(clubs));
    DelayingProxy proxy(backendPort(), std::chrono::milliseconds(0));

    // Each killed run makes a few favourites more than the last: it is
    // killed as it sends its n-th creation, or a few requests after it
    // (while the ids of the players made wait to be noted with their batch,
    // while a club's files are read, while the next favourite is adopted or
    // made). The first kills fall among the players, the last among the
    // clubs.
    struct Kill
    {
        QByteArray className;
        int creations;
        int requestsLater;
    };
    const QByteArray playerClass = "classes/" + SyncObjects::kPlayersClass.toUtf8();
    const QByteArray clubClass = "classes/" + SyncObjects::kClubsClass.toUtf8();
    // Every creation that reached the server (each made an object there).
    QHash<QByteArray, int> creations;
    const auto countCreation = [&](const QByteArray &line) {
        // Arrivals are told one at a time.
        const bool creation = line.startsWith("POST") && line.contains("classes/User_Favorites_");
        if (creation)
            ++creations[line.contains(playerClass) ? playerClass : clubClass];
        return creation;
    };
    const Kill kills[] { { playerClass, 30, 0 }, { playerClass, 30, 2 }, { playerClass, 30, 0 },
        { playerClass, 30, 5 }, { clubClass, 5, 0 }, { clubClass, 5, 3 }, { clubClass, 5, 0 },
        { clubClass, 5, 9 } };
    for (const Kill &kill : kills) {
        SCOPED_TRACE(testing::Message()
            << "killed at creation " << kill.creations << " of " << kill.className.constData() << " and "
            << kill.requestsLater << " requests");
        int made = 0;
        int madeAt = 0;
        const Run run = runHelper(proxy, user, [&](const QByteArray &line, int number) {
            const bool creation = countCreation(line);
            if (madeAt == 0 && creation && line.contains(kill.className) && ++made == kill.creations)
                madeAt = number;
            return madeAt > 0 && number >= madeAt + kill.requestsLater;
        });
        ASSERT_TRUE(run.killed) << "the synchronisation ended before its kill: " << run.said.constData();
    }
    const Run last = runHelper(proxy, user, [&](const QByteArray &line, int) {
        countCreation(line);
        return false;
    });
    ASSERT_FALSE(last.killed);
    EXPECT_EQ(last.said.trimmed(), "synchronised 1");

    // Each favourite was created once: never again by a later run, never
    // as a copy to be deleted.
    EXPECT_EQ(creations.value(playerClass), kPlayers);
    EXPECT_EQ(creations.value(clubClass), kClubs);
    // On the backend: each player once with its own handicap, each club a
    // favourite once.
    const auto [playerIds, favouriteIds] = favouritesOnBackend(*client);
    EXPECT_EQ(playerIds.size(), kPlayers);
    EXPECT_EQ(favouriteIds.size(), kClubs);

    // Here: each player once, with its backend id, nothing left to send.
    const ZRDataItem::Ptr players = stored("favoredPeoples");
    EXPECT_EQ(players->numberOfChilds(), kPlayers);
    for (int n = 0; n < kPlayers; ++n) {
        const ZRDataItem::Ptr record = players->childrenWithProperty("name", playerName(n));
        ASSERT_TRUE(record) << playerName(n).toStdString();
        EXPECT_EQ(record->stringProperty("ObjectId"), playerIds.value(playerName(n))) << n;
        EXPECT_FALSE(record->booleanProperty("isEdited")) << n;
    }
    // Each club once, linked to its favourite, with its club file and its
    // backend course listed once in place of the directory's.
    const ZRDataItem::Ptr favourites = stored("favoredClubs");
    const ZRDataItem::Ptr places = stored("favoredPlaces");
    EXPECT_EQ(favourites->numberOfChilds(), kClubs);
    EXPECT_EQ(places->numberOfChilds(), kClubs) << places->toXML().toStdString();
    for (const Club &club : clubs) {
        SCOPED_TRACE(club.webtoolId.toStdString());
        QStringList listed;
        for (const ZRDataItem::Ptr &record : favourites->children()) {
            if (record->stringProperty("id") == club.id)
                listed << record->stringProperty("ObjectId");
        }
        EXPECT_EQ(listed, QStringList { favouriteIds.value(club.id) });
        EXPECT_TRUE(QFileInfo::exists(Sandbox::documents() + "/data/club-" + club.id + ".data"));
        const ZRDataItem::Ptr course = places->childrenWithProperty("id", club.courseId);
        ASSERT_TRUE(course);
        EXPECT_EQ(course->stringProperty("$clubid$"), club.id);
        EXPECT_TRUE(QFileInfo::exists(Sandbox::documents() + "/data/scorecard-" + club.courseId + ".data"));
        EXPECT_FALSE(places->childrenWithProperty("id", directoryCourseId(club)));
    }
}

// A home copied to a second computer before its first synchronisation (a
// home carried over, or a backup restored there), both launched at once
// again and again, each killed at its own moments, then run to their ends
// at once: each favourite is made once - the backend refuses the second
// device's create and that device adopts the first's - so no favourite is
// ever held twice and nothing is ever deleted; both devices list each
// favourite once, with the same id.
TEST_F(FavouritesSyncKillTest, TwoDevicesFromOneCopiedHomeSynchronisingAtOnceMakeEachFavouriteOnce)
{
    std::vector<Club> clubs;
    const qint64 firstWebId = QRandomGenerator::global()->bounded(100000, 900000) * 1000LL;
    for (int n = 0; n < kClubs / 3; ++n)
        clubs.push_back(seedClub(QStringLiteral("Twin Club %1").arg(n), QString::number(firstWebId + n)));
    const Account alice = newAccount("alice");
    const auto client = clientFor(alice);
    const ParseUser user = *client->currentUser();
    ASSERT_NO_FATAL_FAILURE(seedFavourites(clubs));
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    QProcess copying;
    copying.start("cp", { "-a", root() + "/.", copy.path() });
    ASSERT_TRUE(copying.waitForFinished(60000));
    ASSERT_EQ(copying.exitCode(), 0) << copying.readAllStandardError().toStdString();

    DelayingProxy proxyA(backendPort(), std::chrono::milliseconds(0));
    DelayingProxy proxyB(backendPort(), std::chrono::milliseconds(0));
    // Every deletion of a favourite either device sent: none is the golfer's.
    std::atomic<int> deletions = 0;
    const auto countDeletion = [&](const QByteArray &line) {
        if (line.startsWith("DELETE") && line.contains("classes/User_Favorites_"))
            ++deletions;
    };
    // Killed as the device sends its n-th creation of a class, or a few
    // requests after it; 0: not killed.
    struct Kill
    {
        const char *className;
        int creations;
        int requestsLater;
    };
    const auto killer = [&](Kill kill) {
        return [&countDeletion, kill, made = std::make_shared<int>(0), madeAt = std::make_shared<int>(0)](
                   const QByteArray &line, int number) {
            countDeletion(line);
            if (kill.creations == 0)
                return false;
            if (*madeAt == 0 && line.startsWith("POST") && line.contains(kill.className)
                && ++*made == kill.creations)
                *madeAt = number;
            return *madeAt > 0 && number >= *madeAt + kill.requestsLater;
        };
    };
    const std::pair<Kill, Kill> kills[] {
        { { "User_Favorites_Players", 20, 0 }, { "User_Favorites_Players", 25, 3 } },
        { { "User_Favorites_Players", 30, 2 }, { "User_Favorites_Club", 2, 0 } },
        { { "User_Favorites_Club", 3, 5 }, { "User_Favorites_Club", 1, 9 } },
        { { "", 0, 0 }, { "", 0, 0 } },
    };
    for (const auto &[killA, killB] : kills) {
        SCOPED_TRACE(testing::Message()
            << "A killed at creation " << killA.creations << " of " << killA.className << ", B at creation "
            << killB.creations << " of " << killB.className);
        const std::vector<Run> runs = runAtOnce(
            { { root(), &proxyA, user, killer(killA) }, { copy.path(), &proxyB, user, killer(killB) } });
        if (killA.creations == 0) {
            for (const Run &run : runs) {
                EXPECT_FALSE(run.killed);
                EXPECT_EQ(run.said.trimmed(), "synchronised 1");
            }
        } else {
            // Which device gets to a creation first varies; one of them does.
            EXPECT_TRUE(runs[0].killed || runs[1].killed) << "both ended before their kills";
        }
    }
    EXPECT_EQ(deletions, 0) << "a favourite was held twice, or one deleted the golfer did not delete";

    // On the backend: each player and each club a favourite once.
    const auto [playerIds, favouriteIds] = favouritesOnBackend(*client);
    EXPECT_EQ(playerIds.size(), kPlayers);
    EXPECT_EQ(favouriteIds.size(), qsizetype(clubs.size()));

    // On each device: each player and each club once, with the backend's ids.
    for (const QString &home : { root(), copy.path() }) {
        SCOPED_TRACE(home.toStdString());
        Sandbox::setRoot(home);
        const ZRDataItem::Ptr players = stored("favoredPeoples");
        EXPECT_EQ(players->numberOfChilds(), kPlayers);
        for (int n = 0; n < kPlayers; ++n) {
            const ZRDataItem::Ptr record = players->childrenWithProperty("name", playerName(n));
            ASSERT_TRUE(record) << playerName(n).toStdString();
            EXPECT_EQ(record->stringProperty("ObjectId"), playerIds.value(playerName(n))) << n;
        }
        const ZRDataItem::Ptr favourites = stored("favoredClubs");
        const ZRDataItem::Ptr places = stored("favoredPlaces");
        EXPECT_EQ(favourites->numberOfChilds(), qsizetype(clubs.size()));
        EXPECT_EQ(places->numberOfChilds(), qsizetype(clubs.size()));
        for (const Club &club : clubs) {
            SCOPED_TRACE(club.webtoolId.toStdString());
            const ZRDataItem::Ptr record = favourites->childrenWithProperty("id", club.id);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->stringProperty("ObjectId"), favouriteIds.value(club.id));
            EXPECT_TRUE(QFileInfo::exists(Sandbox::documents() + "/data/club-" + club.id + ".data"));
            EXPECT_TRUE(places->childrenWithProperty("id", club.courseId));
        }
    }
    Sandbox::setRoot(root());
}
