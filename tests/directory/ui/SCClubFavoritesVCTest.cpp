/*
 * Exercises the club-favourites list screen against the directory test service. Each test fills
 * the shared favourites, place and round stores and the data directory through their singletons,
 * then calls show() to push the screen above a plain root screen in a new window. It checks what
 * follows: rows and their logos, deletion with its files, the update button, reordering and the
 * empty state. SetUp turns animations off so pushes and alerts finish within one processEvents.
 * waitForLogos keeps the event loop running because logos can appear only after the screen is
 * shown.
 */
#include "SCClubFavoritesVC.h"
#include "../../scorecard/CourseFixture.h"
#include "ActivityIndicator.h"
#include "AlertController.h"
#include "AnalyticsLog.h"
#include "Animations.h"
#include "DirectoryTestSupport.h"
#include "Image.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "SCClubFavoriteCellList.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"
#include "ScreenShot.h"
#include "ServerRequest.h"
#include "TestPaths.h"
#include "Window.h"
#include "ZRTableView.h"

#include <QApplication>
#include <QPointer>

namespace {

// Builds a bare course record with an id, a name "Course <id>" and its club under "$clubid$", so
// course("2001", "1042") gives "Course 2001" at club 1042.
ZRDataItem::Ptr course(const QString &id, const QString &clubId)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", id);
    record->addStringProperty("name", "Course " + id);
    record->addStringProperty("$clubid$", clubId);
    return record;
}

// Creates or truncates the file with one byte, only so a test can later check whether a delete
// removed it. An ASSERT failure here returns from this helper only; the calling test still goes
// on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A null first pixmap never matches, even against a null expectation, so a cell with no logo yet
// fails. Both sides are converted to ARGB32 so equal pixels held in different formats still
// compare equal.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull()
        && a.toImage().convertToFormat(QImage::Format_ARGB32)
        == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class SCClubFavoritesVCTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        Animations::setEnabled(false);
    }
    void TearDown() override
    {
        // m_window is a QPointer, so a window already deleted leaves it null and this delete does
        // nothing; processEvents then runs deferred deletions before the base class tears the
        // service down.
        delete m_window;
        QApplication::processEvents();
        DirectoryServiceTest::TearDown();
    }

    // A favourite club as the service sends it.
    void addClub(const QString &clubId)
    {
        // The service must return exactly one club for the id; the first child is the record
        // stored as a favourite.
        const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getListOfClubsByID(clubId, 1);
        ASSERT_TRUE(reply && reply->numberOfChilds() == 1);
        ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(reply->childrenAtIndex(0)));
    }

    // The screen on a navigation stack above a root screen, in a window.
    SCClubFavoritesVC *show()
    {
        // The favourites screen is pushed above a plain root screen rather than being the root, so
        // a test can see it leave the stack.
        m_window = new Window;
        auto *navigation = new NavigationController(new ViewController);
        m_window->setRootViewController(navigation);
        m_window->makeKeyAndVisible();
        auto *screen = new SCClubFavoritesVC;
        // The calling module ends up in the analytics event that the update button writes.
        screen->setCallingModule(1);
        navigation->pushViewController(screen, false);
        // Lets the push and the first table load run before the caller reads rows.
        QApplication::processEvents();
        return screen;
    }

    // Runs the event loop until every row on screen shows its logo.
    static void waitForLogos(SCClubFavoritesVC *screen)
    {
        // Capped at 20 s. Running out of time returns silently, and the caller's picture
        // comparisons then report the failure.
        const QDeadlineTimer deadline(20000);
        auto allShown = [&] {
            for (int row = 0; row < screen->tableView()->rowCount(); ++row) {
                auto *cell = qobject_cast<SCClubFavoriteCellList *>(screen->tableView()->cellForRow(row));
                // A row only counts once its logo is set and was loaded for the club the cell now
                // shows, so a logo left over from another club does not end the wait.
                if (!cell || cell->clubLogo()->image().isNull() || cell->logoClubId() != cell->clubId())
                    return false;
            }
            return true;
        };
        while (!allShown() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static SCClubFavoriteCellList *cell(SCClubFavoritesVC *screen, int row)
    {
        return qobject_cast<SCClubFavoriteCellList *>(screen->tableView()->cellForRow(row));
    }

    QPointer<Window> m_window;
};

TEST_F(SCClubFavoritesVCTest, ListsTheClubsWithTheirLogosFromFileRecordOrAddress)
{
    addClub("1052"); // a broken logo address
    addClub("1042"); // the logo at its address
    addClub("1043"); // the logo in its file
    // Puts a known picture in club 1043's thumbnail file, so the cell can be compared with that
    // file.
    ASSERT_TRUE(QFile::copy(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/logos/1045.jpg"),
        dataPath("thumbnail-1043.jpg")));
    // The club screen keeps the picture's bytes in the record.
    const QByteArray bytes
        = fileBytes(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/logos/1047.jpg"));
    // The club is added first and its stored record is then fetched, extended with the picture
    // bytes and written back.
    addClub("1047");
    const ZRDataItem::Ptr withBytes = SCClubFavoritesDC::sharedInstanceOf().getClubData("1047");
    withBytes->addObjectProperty("thumbnail", bytes);
    SCClubFavoritesDC::sharedInstanceOf().updateClubData(withBytes);

    SCClubFavoritesVC *screen = show();
    ASSERT_EQ(screen->tableView()->rowCount(), 4);
    EXPECT_FALSE(screen->emptyListInfo()->isVisible());
    EXPECT_EQ(screen->updateButton()->title(), Localization::text("223-ButtonPersonalListUpdate"));
    EXPECT_EQ(screen->updateButton()->property("tag").toInt(), 909);
    waitForLogos(screen);

    // The expected names are in alphabetical order, not the order the clubs were added. Row 0 is
    // therefore 1042, row 1 the broken address 1052, row 2 the file for 1043 and row 3 the record
    // bytes of 1047.
    QStringList names;
    for (int row = 0; row < 4; ++row)
        names << cell(screen, row)->clubName()->text();
    EXPECT_EQ(names,
        (QStringList { "Example Golf Club Alder Heath", "Golf Club Bernese Oberland (Sample)",
            "Golfclub Zürichsee (Sample)", "Golfklub Øresund (Prøve)" }));
    QPixmap fromService;
    ASSERT_TRUE(fromService.loadFromData(
        fileBytes(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/logos/1042.jpg"))));
    EXPECT_TRUE(samePicture(cell(screen, 0)->clubLogo()->image(), fromService));
    // A logo address that fails falls back to the bundled default picture.
    EXPECT_TRUE(samePicture(cell(screen, 1)->clubLogo()->image(), Image::named("thumbnail-default")));
    QPixmap fromRecord;
    ASSERT_TRUE(fromRecord.loadFromData(bytes));
    EXPECT_TRUE(samePicture(cell(screen, 3)->clubLogo()->image(), fromRecord));
    QPixmap fromFile(dataPath("thumbnail-1043.jpg"));
    EXPECT_TRUE(samePicture(cell(screen, 2)->clubLogo()->image(), fromFile));
    // Only checks that a screenshot was written.
    EXPECT_FALSE(ScreenShot::save(m_window, "SCClubFavorites").isEmpty());
}

TEST_F(SCClubFavoritesVCTest, TheClubOfARoundUnderWayIsNotDeleted)
{
    // The round's club id "0042" names club 42.
    const ZRDataItem::Ptr club = ZRDataItem::create();
    // The club is built by hand rather than fetched, so its record holds just an id and a name.
    club->addStringProperty("id", "42");
    club->addStringProperty("full_official_name", "Forty-Two Golf");
    SCClubFavoritesDC::sharedInstanceOf().addRecord(club);
    // Only a course with holes in play can be started.
    CourseFixture::writeScorecard("4201",
        { CourseFixture::tee("HINTERE_ABSCHLAEGE_HERREN", "Yellow", CourseFixture::holes(18, 1, 18)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(course("4201", "0042"));
    round.startRound();
    ASSERT_TRUE(round.hasStartedRound());

    SCClubFavoritesVC *screen = show();
    // Called without a sender; the table must then be in editing mode before the delete.
    screen->toggleEdit(nullptr);
    EXPECT_TRUE(screen->tableView()->isEditing());
    // With a round under way at this club, the delete is refused. An alert appears, editing ends,
    // the store keeps its one record and the round is still started.
    screen->tableView()->commitDelete(0);
    QApplication::processEvents();
    auto *alert = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Localization::text("1873-AlertClubRemoval"));
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().numberOfRecords(), 1);
    EXPECT_TRUE(round.hasStartedRound());
    EXPECT_FALSE(ScreenShot::save(m_window, "SCClubFavoritesRefusal").isEmpty());
    // Tapping the alert's first button dismisses it before teardown.
    alert->tapButton(0);
}

TEST_F(SCClubFavoritesVCTest, DeletingAClubDeletesItsFilesCoursesAndRoundAndTheLastOneClosesTheList)
{
    addClub("1042");
    addClub("1043");
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    places.addRecord(course("2001", "1042"));
    places.addRecord(course("2004", "1043"));
    // Placeholder files for both clubs, their logos and their courses; 2001 also has an xdata
    // file.
    for (const char *name : { "club-1042.data", "thumbnail-1042.jpg", "scorecard-2001.data",
             "xdata-2001.data", "club-1043.data", "thumbnail-1043.jpg", "scorecard-2004.data" })
        touch(dataPath(name));
    // A round chosen at 1042, not started.
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    ASSERT_TRUE(ZRDataItem::load("club-1042") == nullptr); // the placeholder is no record
    // The club's record is saved over the placeholder, and the round's club is then asserted
    // present once the course at 1042 is added.
    const ZRDataItem::Ptr club = SCClubFavoritesDC::sharedInstanceOf().getClubData("1042");
    ASSERT_TRUE(club->save("club-1042"));
    round.addCourse(course("2001", "1042"));
    ASSERT_TRUE(round.club());

    SCClubFavoritesVC *screen = show();
    NavigationController *navigation = screen->navigationController();
    ASSERT_EQ(navigation->topViewController(), screen);
    // Deleting 1042 removes its club, logo, scorecard and xdata files for course 2001 and ends the
    // round chosen there. Club 1043's files stay, one row remains and the screen stays on top.
    screen->tableView()->commitDelete(0); // Alder Heath, 1042
    for (const char *name :
        { "club-1042.data", "thumbnail-1042.jpg", "scorecard-2001.data", "xdata-2001.data" })
        EXPECT_FALSE(QFile::exists(dataPath(name))) << name;
    for (const char *name : { "club-1043.data", "thumbnail-1043.jpg", "scorecard-2004.data" })
        EXPECT_TRUE(QFile::exists(dataPath(name))) << name;
    EXPECT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_FALSE(round.hasActiveRound());
    EXPECT_EQ(navigation->topViewController(), screen);

    // Deleting the last club empties both the favourites and place stores, and the screen is
    // popped.
    screen->tableView()->commitDelete(0);
    QApplication::processEvents();
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().numberOfRecords(), 0);
    EXPECT_EQ(places.numberOfRecords(), 0);
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(SCClubFavoritesVCTest, TheUpdateButtonRefreshesTheListAndShowsItRuns)
{
    addClub("1048");
    SCClubFavoritesVC *screen = show();
    // Clears the service state before the fault is set.
    ASSERT_TRUE(server().reset());
    // Slow enough to see the refresh running.
    ASSERT_TRUE(server().setFault(suite(), "slow", 0, 300, 1));
    screen->updateButton()->click();
    // Reported with the module the list was opened for (1: the scorecard).
    EXPECT_TRUE(fileBytes(AnalyticsLog::path())
                    .contains(R"({"event":"category","parameters":{"action":"Scorecard Module","label":""})"));
    // While the slowed request is pending, the screen reports updating and both the activity
    // indicator and the update image animate.
    EXPECT_TRUE(screen->isUpdating());
    EXPECT_TRUE(screen->activity()->isAnimating());
    EXPECT_TRUE(screen->updateImage()->isAnimating());
    EXPECT_FALSE(ScreenShot::save(m_window, "SCClubFavoritesUpdating").isEmpty());

    EXPECT_EQ(waitForSync(), 1);
    // Once the sync finishes, the flag and both animations are off again, and the refresh has
    // written the club's data and a course scorecard.
    EXPECT_FALSE(screen->isUpdating());
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_FALSE(screen->updateImage()->isAnimating());
    EXPECT_EQ(endpointRequests().size(), 3 + 2);
    EXPECT_TRUE(QFile::exists(dataPath("club-1048.data")));
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-2010.data")));
}

TEST_F(SCClubFavoritesVCTest, MovingARowKeepsTheUsersOrder)
{
    addClub("1042");
    addClub("1043");
    addClub("1044");
    SCClubFavoritesVC *screen = show();
    // The expected result implies row 2 held 1043 before the move: 1042, 1044, 1043 becomes 1043,
    // 1042, 1044.
    screen->moveRow(2, 0);
    QStringList ids;
    for (int row = 0; row < 3; ++row)
        ids << cell(screen, row)->clubId();
    EXPECT_EQ(ids, (QStringList { "1043", "1042", "1044" }));
    // The new order is persisted in the stored favoredClubs record, with 1043 as its first child
    // and sortOrder set to 1.
    const ZRDataItem::Ptr stored = ZRDataItem::load("favoredClubs");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->integerProperty("sortOrder"), 1);
    EXPECT_EQ(stored->childrenAtIndex(0)->stringProperty("id"), "1043");
}

TEST_F(SCClubFavoritesVCTest, AnEmptyListSaysSo)
{
    SCClubFavoritesVC *screen = show();
    // With no favourites, only the localized "no entries" label shows and the table is hidden.
    EXPECT_TRUE(screen->emptyListInfo()->isVisible());
    EXPECT_EQ(screen->emptyListInfo()->text(), Localization::text("281-NoEntries"));
    EXPECT_FALSE(screen->tableView()->isVisible());
    EXPECT_FALSE(ScreenShot::save(m_window, "SCClubFavoritesEmpty").isEmpty());
}
