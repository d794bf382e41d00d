/*
 * Tests the two list stores, player favourites and the round archive, through the SCListStore
 * calls they share: how records are sorted, kept unique, ordered by hand, marked deleted and
 * written to their files. A relaunch is modelled by SingletonRegistry::resetAll, after which
 * sharedInstanceOf reads the files again, so each test can compare what is in memory with what the
 * file gives back. CountingConsumer counts the update notices a store sends, and the helpers read
 * one property from every listed record in list order. The last test drives the start-up tidying
 * of the archive folder against the journal of archivings in progress and the archive list.
 */
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"

#include "CourseFixture.h"
#include "SCArchiveFiles.h"
#include "SCRoundDC.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"
#include "ZRDataConsumer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Keeps the controller a store hands over through setConsumer and counts dataWasUpdated calls, so
// a test can check that each change sends one notice.
class CountingConsumer : public ZRDataConsumer
{
public:
    void setDataController(ZRDataController *controller) override { m_controller = controller; }
    void dataWasUpdated() override { ++m_updates; }

    ZRDataController *m_controller = nullptr;
    int m_updates = 0;
};

// Reads the property from row 0 to the last row, so comparing with a QStringList checks both the
// values and their order in the store.
QStringList valuesOf(const SCListStore &store, const QString &key)
{
    QStringList list;
    for (int i = 0; i < store.numberOfRecords(); ++i)
        list.append(store.recordAtIndex(i)->stringProperty(key));
    return list;
}

QStringList names(const SCListStore &store)
{
    return valuesOf(store, QStringLiteral("name"));
}

// A minimal archive record: the id under $scorecardImageId$ and the added date in UTC seconds,
// which the archive sorts by, newest first; ObjectId starts as "0".
ZRDataItem::Ptr archived(const QString &id, qint64 secondsSinceEpoch)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty(QStringLiteral("$scorecardImageId$"), id);
    record->addDateProperty(
        QStringLiteral("$addedDate$"), QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC));
    record->addStringProperty(QStringLiteral("ObjectId"), QStringLiteral("0"));
    return record;
}

QStringList ids(const SCListStore &store)
{
    return valuesOf(store, QStringLiteral("$scorecardImageId$"));
}

using Favorites = TestSandbox;
using Archive = TestSandbox;

} // namespace

TEST_F(Favorites, SortedByNameIgnoringCaseAndUniqueByExactName)
{
    SCPlayerFavoritesDC &favorites = SCPlayerFavoritesDC::sharedInstanceOf();
    CountingConsumer consumer;
    favorites.setConsumer(&consumer);
    // Hooking up a consumer hands it the store through setDataController.
    EXPECT_EQ(consumer.m_controller, &favorites);

    const ZRDataItem::Ptr bea = CourseFixture::player(QStringLiteral("bea"), 0, 20.0);
    favorites.addRecord(bea);
    favorites.addRecord(CourseFixture::player(QStringLiteral("Anna"), 1, 12.0));
    favorites.addRecord(CourseFixture::player(QStringLiteral("Cleo"), 0, 5.0));
    // Sorted ignoring case, "Anna" < "bea" < "Cleo"; sorting by code points would put "Cleo"
    // before "bea".
    EXPECT_EQ(names(favorites),
        (QStringList { QStringLiteral("Anna"), QStringLiteral("bea"), QStringLiteral("Cleo") }));
    // Three adds, three notices.
    EXPECT_EQ(consumer.m_updates, 3);
    EXPECT_EQ(favorites.recordAtIndex(1), bea) << "the very record, not a copy";

    // The same name again refreshes tee and handicap and keeps the place.
    const ZRDataItem::Ptr again = CourseFixture::player(QStringLiteral("bea"), 2, 17.5);
    again->addStringProperty(QStringLiteral("adressbook-id"), QStringLiteral("42"));
    // Matching is by exact name, so the second "bea" counts as the same favourite.
    EXPECT_TRUE(favorites.hasSameName(again));
    favorites.addRecord(again);
    ASSERT_EQ(favorites.numberOfRecords(), 3);
    EXPECT_EQ(favorites.recordAtIndex(1), bea);
    // The record already listed, not the new one, takes tee 2 and handicap 17.5.
    EXPECT_EQ(bea->integerProperty(QStringLiteral("$deductionIndex$")), 2);
    EXPECT_EQ(bea->doubleProperty(QStringLiteral("$handicap$")), 17.5);
    // 21 is the row of 17 on the handicap index wheel, whose row 4 shows "0": 4 + 17.
    EXPECT_EQ(bea->integerProperty(QStringLiteral("$handicapIndex1$")), 21);
    // Other properties of the new record are not carried over to the listed one.
    EXPECT_FALSE(bea->hasProperty(QStringLiteral("adressbook-id")));

    // Letter case makes another favourite; blanks alone are the empty name.
    favorites.addRecord(CourseFixture::player(QStringLiteral("ANNA"), 0, 1.0));
    favorites.addRecord(CourseFixture::player(QStringLiteral(" "), 0, 1.0));
    // Names are trimmed, so an empty name matches the " " favourite just added.
    EXPECT_TRUE(favorites.hasSameName(CourseFixture::player(QString(), 0, 1.0)));
    favorites.addRecord(CourseFixture::player(QStringLiteral("   "), 0, 1.0));
    // Three, plus "ANNA", plus " " stored as the empty name; "   " trims to that same empty name
    // and is not added.
    EXPECT_EQ(favorites.numberOfRecords(), 5);

    // Renaming (signing corrects a name) and the file after a relaunch.
    favorites.updatePlayerName(bea, QStringLiteral("Beatrice"));
    // The consumer is unhooked before the shared instances are dropped.
    favorites.setConsumer(nullptr);
    // Drops the shared instances so the next sharedInstanceOf reads the favourites file again.
    SingletonRegistry::resetAll();
    SCPlayerFavoritesDC &reloaded = SCPlayerFavoritesDC::sharedInstanceOf();
    EXPECT_EQ(reloaded.numberOfRecords(), 5);
    // The rename reached the file.
    EXPECT_TRUE(names(reloaded).contains(QStringLiteral("Beatrice")));
    EXPECT_EQ(names(reloaded).count(QStringLiteral("Anna")), 1);
    EXPECT_EQ(names(reloaded).count(QStringLiteral("ANNA")), 1);
}

TEST_F(Favorites, OrderByHandLastsUntilTheListIsEmpty)
{
    SCPlayerFavoritesDC &favorites = SCPlayerFavoritesDC::sharedInstanceOf();
    for (const char *name : { "Anna", "Bea", "Cleo" })
        favorites.addRecord(CourseFixture::player(QString::fromLatin1(name), 0, 10));
    // Moving row 0 to row 2 turns Anna, Bea, Cleo into Bea, Cleo, Anna and sets sortOrder to 1 on
    // the list record.
    favorites.orderFavorites(0, 2);
    EXPECT_EQ(names(favorites),
        (QStringList { QStringLiteral("Bea"), QStringLiteral("Cleo"), QStringLiteral("Anna") }));
    EXPECT_EQ(favorites.allRecords()->integerProperty(QStringLiteral("sortOrder")), 1);

    favorites.addRecord(CourseFixture::player(QStringLiteral("Dora"), 0, 10));
    EXPECT_EQ(names(favorites).first(), QStringLiteral("Dora")) << "new favourites go on top, unsorted";

    // The filter keeps the order by hand and drops the deleted.
    favorites.recordAtIndex(1)->addBooleanProperty(QStringLiteral("isDeleted"), true);
    // Bea, at row 1, is dropped; the rest keep their places by hand instead of being sorted by
    // name again.
    favorites.applyFiltter();
    EXPECT_EQ(names(favorites),
        (QStringList { QStringLiteral("Dora"), QStringLiteral("Cleo"), QStringLiteral("Anna") }));
    EXPECT_EQ(favorites.allRecords()->integerProperty(QStringLiteral("sortOrder")), 1);

    // Deleting down to none sets sortOrder back to 0 but keeps the property, so the next adds sort
    // by name again: Zoe then Eva give Eva, Zoe.
    while (favorites.numberOfRecords() > 0)
        favorites.deleteRecord(favorites.recordAtIndex(0));
    EXPECT_TRUE(favorites.allRecords()->hasProperty(QStringLiteral("sortOrder")));
    EXPECT_EQ(favorites.allRecords()->integerProperty(QStringLiteral("sortOrder")), 0);
    favorites.addRecord(CourseFixture::player(QStringLiteral("Zoe"), 0, 10));
    favorites.addRecord(CourseFixture::player(QStringLiteral("Eva"), 0, 10));
    EXPECT_EQ(names(favorites), (QStringList { QStringLiteral("Eva"), QStringLiteral("Zoe") }));

    // Soft deletion by name, kept in the file until the next filter.
    favorites.updateFile(CourseFixture::player(QStringLiteral("Zoe"), 0, 10));
    SingletonRegistry::resetAll();
    SCPlayerFavoritesDC &reloaded = SCPlayerFavoritesDC::sharedInstanceOf();
    EXPECT_EQ(reloaded.numberOfRecords(), 2) << "favourites are not filtered on load";
    reloaded.applyFiltter();
    EXPECT_EQ(names(reloaded), QStringList { QStringLiteral("Eva") });
}

TEST_F(Archive, NewestFirstUntilOrderedByHand)
{
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    CountingConsumer consumer;
    archive.setConsumer(&consumer);
    archive.addRecord(archived(QStringLiteral("b"), 2000));
    archive.addRecord(archived(QStringLiteral("c"), 3000));
    archive.addRecord(archived(QStringLiteral("a"), 1000));
    // Added out of date order, listed newest first: c (3000), b (2000), a (1000).
    EXPECT_EQ(ids(archive), (QStringList { QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a") }));
    EXPECT_EQ(consumer.m_updates, 3);

    // Moving row 2 to row 0 gives a, c, b and sends a fourth notice.
    archive.orderFavorites(2, 0);
    EXPECT_EQ(consumer.m_updates, 4);
    archive.addRecord(archived(QStringLiteral("d"), 4000));
    archive.addRecord(archived(QStringLiteral("old"), 500));
    // While ordered by hand each new record goes on top whatever its date, so "old" lands above
    // "d".
    EXPECT_EQ(ids(archive),
        (QStringList { QStringLiteral("old"), QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c"),
            QStringLiteral("b") }));
    archive.setConsumer(nullptr);

    // After a launch the list is read without its order by hand, so the next
    // round sorts the whole list again.
    SingletonRegistry::resetAll();
    SCRoundArchiveDC &reloaded = SCRoundArchiveDC::sharedInstanceOf();
    EXPECT_EQ(ids(reloaded),
        (QStringList { QStringLiteral("old"), QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c"),
            QStringLiteral("b") }));
    EXPECT_FALSE(reloaded.allRecords()->hasProperty(QStringLiteral("sortOrder")));
    // With no sortOrder after the reload, adding e sorts the whole list by date: e 5000 down to
    // old 500.
    reloaded.addRecord(archived(QStringLiteral("e"), 5000));
    EXPECT_EQ(ids(reloaded),
        (QStringList { QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"),
            QStringLiteral("a"), QStringLiteral("old") }));
}

TEST_F(Archive, DeleteThatCannotBeSavedSaysSo)
{
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    ASSERT_TRUE(archive.addRecord(archived(QStringLiteral("a"), 1000)));
    // The archive list file is replaced by a folder of the same name, so every later write of the
    // list fails.
    const QString file = documents() + QStringLiteral("/data/gameArchive.data");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/blocked")));
    ConsoleCapture console;
    // The delete returns false and logs "Not saved: " with the path; the add after it fails the
    // same way.
    EXPECT_FALSE(archive.deleteRecord(archive.recordAtIndex(0)));
    EXPECT_TRUE(console.contains(QStringLiteral("Not saved: ") + file));
    EXPECT_FALSE(archive.addRecord(archived(QStringLiteral("b"), 2000)));
}

TEST_F(Archive, DeletedRecordsAreDroppedOnLoad)
{
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    archive.addRecord(archived(QStringLiteral("a"), 1000));
    const ZRDataItem::Ptr b = archived(QStringLiteral("b"), 2000);
    // Unlike a, b carries an ObjectId other than "0" when updateFile is called with it.
    b->addStringProperty(QStringLiteral("ObjectId"), QStringLiteral("xyz"));
    archive.addRecord(b);
    archive.updateFile(b);
    EXPECT_EQ(archive.numberOfRecords(), 2) << "marked, still listed until filtered";

    SingletonRegistry::resetAll();
    EXPECT_EQ(ids(SCRoundArchiveDC::sharedInstanceOf()), QStringList { QStringLiteral("a") });

    // Deleting the last round leaves an empty list that sorts again.
    SCRoundArchiveDC &reloaded = SCRoundArchiveDC::sharedInstanceOf();
    // Deletion goes by the listed record itself: an equal new record and nullptr both return
    // false.
    EXPECT_FALSE(reloaded.deleteRecord(archived(QStringLiteral("a"), 1000)))
        << "an equal record, not the listed one";
    EXPECT_FALSE(reloaded.deleteRecord(nullptr));
    EXPECT_TRUE(reloaded.deleteRecord(reloaded.recordAtIndex(0)));
    EXPECT_EQ(reloaded.numberOfRecords(), 0);
    // The emptied list has sortOrder 0, so the next record is sorted in.
    EXPECT_EQ(reloaded.allRecords()->integerProperty(QStringLiteral("sortOrder")), 0);
    SingletonRegistry::resetAll();
    // The empty list was written and reads back empty.
    EXPECT_EQ(SCRoundArchiveDC::sharedInstanceOf().numberOfRecords(), 0);
}

// The start-up tidying after an archiving cut short: the archive's files
// that no record names go (temporary files of atomic writes too), whether
// the journal knew of them or not; a recorded round's files stay and its
// round is finished; other files stay; an archive list that does not read,
// or that was set aside as damaged, removes nothing.
TEST_F(Archive, StartRemovesTheFilesNoRecordNames)
{
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    archive.addRecord(archived(QStringLiteral("A1B2"), 1000));
    const QString folder = documents() + QStringLiteral("/archive/");
    QDir().mkpath(folder);
    // A1B2 is named by the record above and notes.txt is one of the other files left alone; the
    // eight in go are what finishInterruptedArchiving later reports as removed.
    const QStringList stay = { "A1B2.png", "A1B2_Print.html", "notes.txt" };
    const QStringList go = { "E5F6.png", "E5F6.html", "E5F6_Print.html", "E5F6.csv", "E5F6.data",
        "E5F6.png.xY12Ab", "C3D4.csv", "C3D4.data" };
    for (const QString &name : stay + go) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Interrupted: E5F6 before its record, A1B2 after it. C3D4 was never
    // in progress (a round the sync downloaded when the app was killed
    // before its record): no record names it either.
    ASSERT_TRUE(SCArchiveFiles::beginArchiving(QStringLiteral("E5F6")));
    ASSERT_TRUE(SCArchiveFiles::beginArchiving(QStringLiteral("A1B2")));
    // A1B2's round was archived but not yet finished: its file is still there.
    const QString roundFile = documents() + QStringLiteral("/data/$game$.data");
    // An active round file, which finishing A1B2's round is expected to remove.
    const ZRDataItem::Ptr game = ZRDataItem::create();
    game->addBooleanProperty(QStringLiteral("$active$"), true);
    ASSERT_TRUE(game->save(QStringLiteral("$game$")));
    // Sorted so the comparison does not depend on the order the folder lists its files in.
    const auto present = [&] {
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    };
    QStringList all = stay + go;
    all.sort();

    // A list that does not read: nothing is touched.
    const QString list = documents() + QStringLiteral("/data/gameArchive.data");
    // The good list is moved aside and replaced by bytes that begin like a binary property list
    // but do not read as one.
    QFile::rename(list, list + QStringLiteral(".good"));
    QFile broken(list);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("bplist00 not a list");
    broken.close();
    // Nothing removed: every file, both journal entries and the round file are still there.
    EXPECT_EQ(SCRoundArchiveDC::finishInterruptedArchiving(), 0);
    EXPECT_EQ(present(), all);
    EXPECT_EQ(SCArchiveFiles::archivingsInProgress().size(), 2);
    EXPECT_TRUE(QFile::exists(roundFile));

    QFile::remove(list);
    QFile::rename(list + QStringLiteral(".good"), list);
    // (The unreadable list was kept beside as damaged; that copy is dealt
    // with below.)
    ASSERT_TRUE(QFile::remove(list + QStringLiteral(".damaged")));
    // With a readable list all eight files in go are removed, the journal is emptied and the
    // interrupted round is finished.
    EXPECT_EQ(SCRoundArchiveDC::finishInterruptedArchiving(), int(go.size()));
    QStringList expected = stay;
    expected.sort();
    EXPECT_EQ(present(), expected);
    EXPECT_TRUE(SCArchiveFiles::archivingsInProgress().isEmpty());
    EXPECT_FALSE(QFile::exists(roundFile)) << "the archived round is finished";
    EXPECT_FALSE(SCRoundDC::sharedInstanceOf().hasActiveRound());

    // Beside a damaged copy of the list nothing goes; without it, it does.
    QFile orphan(folder + QStringLiteral("G7H8.csv"));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    QFile::copy(list, list + QStringLiteral(".damaged"));
    // A .damaged copy beside the list blocks removal even though the list itself reads.
    EXPECT_EQ(SCRoundArchiveDC::finishInterruptedArchiving(), 0);
    EXPECT_TRUE(QFile::exists(orphan.fileName()));
    QFile::remove(list + QStringLiteral(".damaged"));
    // With the copy gone the one orphan is removed and only the three kept files are left.
    EXPECT_EQ(SCRoundArchiveDC::finishInterruptedArchiving(), 1);
    EXPECT_EQ(present(), expected);
}
