/*
 * Exercises the shared course and club favourites stores, each keeping its records as children of
 * one root item that is saved as favoredPlaces or favoredClubs under Documents/data. Small helpers
 * build course and club records, read one property from each child, and plant files. A counting
 * consumer records which controller it was handed and how many update calls arrive. The tests
 * cover refusing duplicate ids, name order versus a user order held in the root's sortOrder
 * property, replacing and deleting records together with their scorecard and xdata files, and a
 * club deletion taking its courses with it.
 */
#include "DirectoryKeys.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "Sandbox.h"
#include "TestSandbox.h"
#include "ZRDataConsumer.h"

#include <QDir>
#include <QFile>

namespace {

// A course names its club through the "$clubid$" property, which defaults to "1042"; club deletion
// matches courses on it.
ZRDataItem::Ptr course(const QString &id, const QString &name, const QString &clubId = "1042")
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", id);
    record->addStringProperty("name", name);
    record->addStringProperty("$clubid$", clubId);
    return record;
}

// Clubs keep their display name in full_official_name rather than in name.
ZRDataItem::Ptr club(const QString &id, const QString &name)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", id);
    record->addStringProperty("full_official_name", name);
    return record;
}

// Gives one entry per child, in the order the store holds them.
QStringList values(const ZRDataItem::Ptr &root, const QString &key)
{
    QStringList list;
    for (const ZRDataItem::Ptr &child : root->children())
        list << child->stringProperty(key);
    return list;
}

QString dataPath(const QString &name)
{
    return Sandbox::documents() + "/data/" + name;
}

// Parent folders are made first so files can be planted anywhere; the ASSERT inside this void
// helper only returns from the helper, it does not stop the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
}

// Stands in for a screen: it keeps the controller passed through setDataController and counts
// dataWasUpdated calls.
struct CountingConsumer : ZRDataConsumer
{
    ZRDataController *controller = nullptr;
    int updates = 0;
    void setDataController(ZRDataController *c) override { controller = c; }
    void dataWasUpdated() override { ++updates; }
};

} // namespace

class FavoritesStoresTest : public TestSandbox
{
};

TEST_F(FavoritesStoresTest, CoursesStayUniqueAndSortedByNameUntilTheUserOrdersThem)
{
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    CountingConsumer consumer;
    // setConsumer hands the store back to the consumer through setDataController, as the next line
    // checks.
    places.setConsumer(&consumer);
    EXPECT_EQ(consumer.controller, &places);

    EXPECT_TRUE(places.addRecord(course("11", "beta")));
    EXPECT_TRUE(places.addRecord(course("12", "Alpha")));
    EXPECT_EQ(values(places.allRecords(), "name"), (QStringList { "Alpha", "beta" }));
    // Each successful add notifies the consumer once, so two adds give 2.
    EXPECT_EQ(consumer.updates, 2);

    // A listed id is refused and nothing is written.
    ASSERT_TRUE(QFile::remove(dataPath("favoredPlaces.data")));
    // Deleting the file first shows that the refused duplicate triggers no save at all.
    EXPECT_FALSE(places.addRecord(course("11", "another beta")));
    EXPECT_FALSE(QFile::exists(dataPath("favoredPlaces.data")));
    EXPECT_EQ(places.numberOfRecords(), 2);

    // Moving index 1 to 0 gives beta, Alpha and sets sortOrder to 1; from then on a new course
    // goes to the end instead of into name order, so "Aardvark" lands last.
    places.orderFavorites(1, 0);
    EXPECT_EQ(places.allRecords()->integerProperty("sortOrder"), 1);
    EXPECT_TRUE(places.addRecord(course("13", "Aardvark")));
    EXPECT_EQ(values(places.allRecords(), "name"), (QStringList { "beta", "Alpha", "Aardvark" }));

    // The file holds the same list.
    const ZRDataItem::Ptr stored = ZRDataItem::load("favoredPlaces");
    ASSERT_TRUE(stored);
    // The saved ids follow the user order: beta is 11, Alpha is 12, Aardvark is 13.
    EXPECT_EQ(values(stored, "id"), (QStringList { "11", "12", "13" }));
    // Detached so the shared store keeps no pointer to this stack object once the test ends.
    places.setConsumer(nullptr);
}

TEST_F(FavoritesStoresTest, ReplacingByIdMovesTheCourseToTheEndWithoutSaving)
{
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    places.addRecord(course("11", "A"));
    places.addRecord(course("12", "B"));
    const QByteArray before = [] {
        QFile f(dataPath("favoredPlaces.data"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const ZRDataItem::Ptr fresh = course("11", "A renamed");
    // Replacing removes the record with the same id and appends the new one, so 11 moves behind
    // 12; the file bytes compared below show that no save happens.
    places.replaceEntryWithId(fresh);
    EXPECT_EQ(values(places.allRecords(), "id"), (QStringList { "12", "11" }));
    // EXPECT_EQ compares the Ptr values, so the store must hold the very item that was passed in.
    EXPECT_EQ(places.recordAtIndex(1), fresh);
    QFile f(dataPath("favoredPlaces.data"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(FavoritesStoresTest, DeletingACourseDeletesItsFilesAndResetsTheOrderWhenEmpty)
{
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    places.addRecord(course("11", "A"));
    places.addRecord(course("12", "B"));
    places.orderFavorites(0, 1);
    for (const char *name : { "scorecard-11.data", "xdata-11.data", "scorecard-12.data", "xdata-12.data" })
        touch(dataPath(name));

    // A record equal by id stands for the stored one.
    EXPECT_TRUE(places.deleteRecord(course("11", "A")));
    EXPECT_FALSE(QFile::exists(dataPath("scorecard-11.data")));
    EXPECT_FALSE(QFile::exists(dataPath("xdata-11.data")));
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-12.data")));
    // The user order survives while a record remains and drops back to 0 only once the list is
    // empty.
    EXPECT_EQ(places.allRecords()->integerProperty("sortOrder"), 1);

    EXPECT_TRUE(places.deleteRecord(places.recordAtIndex(0)));
    EXPECT_EQ(places.numberOfRecords(), 0);
    EXPECT_EQ(places.allRecords()->integerProperty("sortOrder"), 0);
    EXPECT_FALSE(QFile::exists(dataPath("xdata-12.data")));
    const ZRDataItem::Ptr stored = ZRDataItem::load("favoredPlaces");
    ASSERT_TRUE(stored);
    // The emptied list is still saved, as a root with no children.
    EXPECT_EQ(stored->numberOfChilds(), 0);
}

TEST_F(FavoritesStoresTest, HostileIdsTouchNoFile)
{
    // Files that the ids would reach if they were pasted into names.
    const QStringList planted { Sandbox::documents() + "/x.data", dataPath("scorecard-../x.data"),
        dataPath("scorecard-1/2.data"), dataPath("xdata-1/2.data"), dataPath("scorecard-.data"),
        dataPath("xdata-.data"), dataPath("club-.data"), dataPath("thumbnail-.jpg") };
    for (const QString &path : planted)
        touch(path);

    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    // Each id would reach a planted file if it were concatenated into a name; the empty id, for
    // example, would give "scorecard-.data". All planted files must survive the adds and deletes.
    for (const char *id : { "../x", "1/2", "" }) {
        places.addRecord(course(id, QString("C") + id, id));
        clubs.addRecord(club(id, QString("Club ") + id));
    }
    while (clubs.numberOfRecords() > 0)
        clubs.deleteRecord(clubs.recordAtIndex(0));
    while (places.numberOfRecords() > 0)
        places.deleteRecord(places.recordAtIndex(0));
    for (const QString &path : planted)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(FavoritesStoresTest, ClubsSortByNameOrGoFirstInAUserOrder)
{
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    EXPECT_TRUE(clubs.addRecord(club("3", "golfclub Charlie")));
    EXPECT_TRUE(clubs.addRecord(club("1", "Alpha Golf")));
    // The duplicate id 3 is refused even though its name differs.
    EXPECT_FALSE(clubs.addRecord(club("3", "Charlie again")));
    EXPECT_EQ(values(clubs.allRecords(), "id"), (QStringList { "1", "3" }));

    // Unlike courses, a new club goes first once a user order is set: [1, 3] becomes [3, 1], then
    // adding 2 gives [2, 3, 1] although "Zulu" would sort last by name.
    clubs.orderFavorites(0, 1);
    EXPECT_TRUE(clubs.addRecord(club("2", "Zulu")));
    EXPECT_EQ(values(clubs.allRecords(), "id"), (QStringList { "2", "3", "1" }));
}

TEST_F(FavoritesStoresTest, ClubsMarkedDeletedStayOutOfTheLoadedList)
{
    // The file is written by hand with sortOrder 1 and club 6 flagged isDeleted.
    const ZRDataItem::Ptr root = ZRDataItem::create();
    root->addIntegerProperty("sortOrder", 1);
    for (const auto &[id, deleted] : { std::pair { "5", false }, { "6", true }, { "7", false } }) {
        const ZRDataItem::Ptr record = club(id, id);
        if (deleted)
            record->addBooleanProperty("isDeleted", true);
        root->addChild(record);
    }
    ASSERT_TRUE(root->save("favoredClubs"));
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    EXPECT_EQ(values(clubs.allRecords(), "id"), (QStringList { "5", "7" }));
    EXPECT_EQ(clubs.allRecords()->integerProperty("sortOrder"), 1);
}

TEST_F(FavoritesStoresTest, ClubDataIsReplacedInPlaceByIdOnly)
{
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    clubs.addRecord(club("1", "A"));
    clubs.addRecord(club("2", "B"));
    clubs.addRecord(club("3", "C"));

    // An unknown id yields an empty item rather than a null pointer.
    const ZRDataItem::Ptr unknown = clubs.getClubData("99");
    EXPECT_EQ(unknown->numberofElements(), 0);
    const QByteArray before = [] {
        QFile f(dataPath("favoredClubs.data"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    unknown->addStringProperty("childIds", "1,2");
    // The item has no id property, so it matches no club and the file stays byte for byte the
    // same.
    clubs.updateClubData(unknown);
    QFile f(dataPath("favoredClubs.data"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    const ZRDataItem::Ptr renamed = club("2", "B renamed");
    // A matching id is replaced in place, staying at index 1 instead of moving to the end as
    // courses do, and the list is saved.
    clubs.updateClubData(renamed);
    EXPECT_EQ(clubs.recordAtIndex(1), renamed);
    EXPECT_EQ(clubs.getClubData("2"), renamed);
    const ZRDataItem::Ptr stored = ZRDataItem::load("favoredClubs");
    ASSERT_TRUE(stored);
    EXPECT_EQ(values(stored, "full_official_name"), (QStringList { "A", "B renamed", "C" }));
}

TEST_F(FavoritesStoresTest, DeletingAClubDeletesItsCoursesAndTheirFilesOnly)
{
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    clubs.addRecord(club("1042", "Alder"));
    clubs.addRecord(club("1043", "Birch"));
    places.addRecord(course("2001", "a", "1042"));
    places.addRecord(course("2002", "b", "1042"));
    places.addRecord(course("2004", "c", "1043"));
    for (const char *id : { "2001", "2002", "2004" }) {
        touch(dataPath(QString("scorecard-%1.data").arg(id)));
        touch(dataPath(QString("xdata-%1.data").arg(id)));
    }

    // Deleting club 1042 removes courses 2001 and 2002 and their files, keeps course 2004 of club
    // 1043, and saves favoredPlaces.
    EXPECT_TRUE(clubs.deleteRecord(clubs.getClubData("1042")));
    EXPECT_EQ(values(clubs.allRecords(), "id"), (QStringList { "1043" }));
    EXPECT_EQ(values(places.allRecords(), "id"), (QStringList { "2004" }));
    for (const char *id : { "2001", "2002" }) {
        EXPECT_FALSE(QFile::exists(dataPath(QString("scorecard-%1.data").arg(id))));
        EXPECT_FALSE(QFile::exists(dataPath(QString("xdata-%1.data").arg(id))));
    }
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-2004.data")));
    EXPECT_TRUE(QFile::exists(dataPath("xdata-2004.data")));
    const ZRDataItem::Ptr storedPlaces = ZRDataItem::load("favoredPlaces");
    ASSERT_TRUE(storedPlaces);
    EXPECT_EQ(values(storedPlaces, "id"), (QStringList { "2004" }));

    EXPECT_TRUE(clubs.deleteRecord(clubs.getClubData("1043")));
    // Once the last club is removed, the club list's sortOrder reads 0.
    EXPECT_EQ(clubs.allRecords()->integerProperty("sortOrder"), 0);
}
