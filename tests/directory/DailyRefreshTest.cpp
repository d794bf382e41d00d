#include "Clock.h"
#include "DirectoryTestSupport.h"
#include "Executor.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"
#include "ServerRequest.h"
#include "ZRSettings.h"

#include <QElapsedTimer>

namespace {

QStringList values(const ZRDataItem::Ptr &root, const QString &key)
{
    QStringList list;
    for (const ZRDataItem::Ptr &child : root->children())
        list << child->stringProperty(key);
    return list;
}

} // namespace

class DailyRefreshTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        m_clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC));
        Clock::setCurrent(m_clock);
    }
    void TearDown() override
    {
        DirectoryServiceTest::TearDown();
        Clock::setCurrent(nullptr);
    }

    // Adds the club as the club screen does after a download: the record
    // of the keyword search, marked incomplete.
    void addFavouriteClub(const QString &clubId)
    {
        const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getListOfClubsByID(clubId, 1);
        ASSERT_TRUE(reply && reply->numberOfChilds() == 1);
        const ZRDataItem::Ptr club = reply->childrenAtIndex(0);
        club->addBooleanProperty("isIncompleteDownload", true);
        ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(club));
    }

    void refresh()
    {
        SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
        ASSERT_EQ(waitForSync(), 1);
        EXPECT_FALSE(SCPlaceFavoritesDC::sharedInstanceOf().isUpdating());
    }

    // Starts a refresh against a directory that never answers and returns
    // once its first request has arrived.
    bool startSilentRefresh(SCPlaceFavoritesDC &store)
    {
        AppConfig::shared().setOverride(DirectorySettings::kTimeout, "60");
        if (!server().reset() || !server().setFault(suite(), "silent", 0, 60000))
            return false;
        store.updateAll();
        // The refresh asks the main thread for the clubs first.
        QDeadlineTimer arrived(10000);
        while (endpointRequests().isEmpty() && !arrived.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !endpointRequests().isEmpty();
    }

    std::shared_ptr<ManualClock> m_clock;
};

TEST_F(DailyRefreshTest, RefreshWritesClubAndCourseFilesThatLoadBackAsRecords)
{
    addFavouriteClub("1042");
    ASSERT_TRUE(server().reset());
    refresh();

    const ZRDataItem::Ptr club = ZRDataItem::load("club-1042");
    ASSERT_TRUE(club);
    EXPECT_EQ(club->stringProperty("full_official_name"), "Example Golf Club Alder Heath");
    EXPECT_EQ(club->stringProperty("childIds"), "2001,2002,2003");
    EXPECT_TRUE(club->hasProperty("isIncompleteDownload"));
    EXPECT_FALSE(club->booleanProperty("isIncompleteDownload"));
    EXPECT_EQ(club->stringProperty("latitude"), "52.375900");

    const ZRDataItem::Ptr favourite = SCClubFavoritesDC::sharedInstanceOf().getClubData("1042");
    EXPECT_EQ(favourite->stringProperty("childIds"), "2001,2002,2003");
    EXPECT_FALSE(favourite->booleanProperty("isIncompleteDownload"));
    const ZRDataItem::Ptr storedClubs = ZRDataItem::load("favoredClubs");
    ASSERT_TRUE(storedClubs);
    EXPECT_EQ(storedClubs->childrenAtIndex(0)->stringProperty("childIds"), "2001,2002,2003");

    // Courses sorted by name without regard to case, each with its club, and
    // on disk when the refresh ends.
    const ZRDataItem::Ptr places = SCPlaceFavoritesDC::sharedInstanceOf().allRecords();
    EXPECT_EQ(values(places, "name"), (QStringList { "Alder", "birch", "Heath Loop" }));
    EXPECT_EQ(values(places, "$clubid$"), (QStringList { "1042", "1042", "1042" }));
    EXPECT_EQ(places->childrenAtIndex(1)->stringProperty("measured_in"), "yard");
    const ZRDataItem::Ptr storedPlaces = ZRDataItem::load("favoredPlaces");
    ASSERT_TRUE(storedPlaces);
    EXPECT_EQ(values(storedPlaces, "id"), (QStringList { "2001", "2002", "2003" }));

    // Tees with their holes, as in the sample data of course 2001.
    const ZRDataItem::Ptr scorecard = ZRDataItem::load("scorecard-2001");
    ASSERT_TRUE(scorecard);
    EXPECT_EQ(values(scorecard, "colour"), (QStringList { "White", "Yellow", "Red" }));
    const ZRDataItem::Ptr white = scorecard->childrenAtIndex(0);
    EXPECT_EQ(white->stringProperty("property"), "HINTERE_ABSCHLAEGE_HERREN");
    EXPECT_EQ(white->stringProperty("course_rating"), "72.1");
    EXPECT_EQ(white->stringProperty("slope_rating"), "131");
    ASSERT_EQ(white->numberOfChilds(), 18);
    const ZRDataItem::Ptr first = white->childrenAtIndex(0);
    EXPECT_EQ(first->stringProperty("number"), "1");
    EXPECT_EQ(first->stringProperty("par"), "4");
    EXPECT_EQ(first->stringProperty("hcp"), "7");
    EXPECT_EQ(first->stringProperty("meter"), "391");
    EXPECT_EQ(white->childrenAtIndex(17)->stringProperty("hcp"), "14");

    // Green positions: hole 5 has no back point, hole 7 a front of 0.
    const ZRDataItem::Ptr xdata = ZRDataItem::load("xdata-2001");
    ASSERT_TRUE(xdata);
    const ZRDataItem::Ptr holes = xdata->childrenAtIndex(0);
    ASSERT_TRUE(holes);
    ASSERT_EQ(holes->numberOfChilds(), 18);
    EXPECT_EQ(holes->childrenAtIndex(0)->stringProperty("lat_gps_center"), "52.375900");
    EXPECT_FALSE(holes->childrenAtIndex(4)->hasProperty("lat_gps_back"));
    EXPECT_EQ(holes->childrenAtIndex(6)->doubleProperty("lat_gps_front"), 0.0);

    // Course 2002 has no green positions, course 2003 no tees.
    EXPECT_TRUE(ZRDataItem::load("scorecard-2002"));
    EXPECT_FALSE(QFile::exists(dataPath("xdata-2002.data")));
    EXPECT_FALSE(QFile::exists(dataPath("scorecard-2003.data")));
    EXPECT_TRUE(QFile::exists(dataPath("xdata-2003.data")));

    EXPECT_EQ(ZRSettings::sharedInstanceOf()->dateProperty("lastServerSync"), m_clock->currentDateTime());
}

TEST_F(DailyRefreshTest, TheRoundOfTheScorecardPlaysTheDownloadedCourses)
{
    addFavouriteClub("1042");
    refresh();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const ZRDataItem::Ptr places = SCPlaceFavoritesDC::sharedInstanceOf().allRecords();

    round.addCourse(places->childrenWithProperty("id", "2001"));
    EXPECT_EQ(round.numberOfHoles(), 18);
    EXPECT_EQ(round.availableDeductionColors(), (QStringList { "White", "Yellow", "Red" }));
    ASSERT_TRUE(round.club());
    EXPECT_EQ(round.club()->stringProperty("id"), "1042");
    EXPECT_TRUE(round.gpsInfoForHole(1));

    // Nine holes with a length, nine listed without.
    round.addCourse(places->childrenWithProperty("id", "2002"));
    EXPECT_EQ(round.numberOfHoles(), 9);
}

TEST_F(DailyRefreshTest, RefreshCostsThreeRequestsPerClubAndTwoPerCourseInOrder)
{
    addFavouriteClub("1042");
    addFavouriteClub("1049");
    ASSERT_TRUE(server().reset());
    refresh();
    const QString s = suite();
    const QStringList expected {
        // The clubs' own update first.
        s + "ws/getGolfClubById.php", s + "ws/getGolfClubById.php",
        // Then club by club, sorted by name: Alder Heath, De Duinen.
        s + "ws/getGolfClubById.php", s + "ws/golfCourses.php", s + "ws/golfCourses-Meter-Par-HC.php",
        s + "ws/golfCoursesHolesGPS.php", // 2001
        s + "ws/golfCourses-Meter-Par-HC.php", s + "ws/golfCoursesHolesGPS.php", // 2002
        s + "ws/golfCourses-Meter-Par-HC.php", s + "ws/golfCoursesHolesGPS.php", // 2003
        s + "ws/getGolfClubById.php", s + "ws/golfCourses.php", s + "ws/golfCourses-Meter-Par-HC.php",
        s + "ws/golfCoursesHolesGPS.php", // 2011
    };
    EXPECT_EQ(endpointRequests(), expected);
    EXPECT_EQ(expected.size(), 3 * 2 + 2 * 4);
    const QStringList raw = rawRequests();
    EXPECT_TRUE(raw.contains(s + "ws/golfCourses.php?golf_clubs_id=1049&module=1"));
    EXPECT_TRUE(raw.contains(s + "ws/golfCoursesHolesGPS.php?golf_courses_id=2011"));
}

TEST_F(DailyRefreshTest, AutomaticRefreshRunsOnWifiOnlyAndOnlyAfterADay)
{
    struct Case
    {
        const char *label;
        int level;
        std::optional<double> lastSyncAgo; // seconds before now; none: never
        bool runs;
    };
    const Case cases[] = {
        { "mobile network, never synced", NetworkState::OtherConnection, std::nullopt, false },
        { "no network, never synced", NetworkState::Unreachable, std::nullopt, false },
        { "Wi-Fi, 23 hours ago", NetworkState::WiFi, 23 * 3600.0, false },
        { "Wi-Fi, exactly a day ago", NetworkState::WiFi, 86400.0, false },
        { "Wi-Fi, 25 hours ago", NetworkState::WiFi, 25 * 3600.0, true },
        { "Wi-Fi, 25 hours ahead", NetworkState::WiFi, -25 * 3600.0, true },
        { "Wi-Fi, never synced", NetworkState::WiFi, std::nullopt, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        NetworkState::setForcedLevel(c.level);
        const std::shared_ptr<ZRSettings> settings = ZRSettings::sharedInstanceOf();
        if (c.lastSyncAgo)
            settings->addDateProperty(
                "lastServerSync", m_clock->currentDateTime().addMSecs(qint64(-*c.lastSyncAgo * 1000)));
        else
            settings->removeProperty("lastServerSync");
        SCPlaceFavoritesDC::sharedInstanceOf().autoUpdateAll();
        EXPECT_EQ(SCPlaceFavoritesDC::sharedInstanceOf().isUpdating(), c.runs);
        if (c.runs) {
            EXPECT_EQ(waitForSync(), 1);
        }
        // With no favourite club, a refresh asks the service nothing.
        EXPECT_TRUE(endpointRequests().isEmpty());
        EXPECT_EQ(settings->dateProperty("lastServerSync") == m_clock->currentDateTime(), c.runs);
    }
    NetworkState::setForcedLevel(NetworkState::WiFi);
}

TEST_F(DailyRefreshTest, AskingAgainWhileARefreshRunsJoinsIt)
{
    addFavouriteClub("1048");
    ASSERT_TRUE(server().reset());
    // The first request is slow, so the second ask finds the refresh running.
    ASSERT_TRUE(server().setFault(suite(), "slow", 0, 500, 1));
    int first = 0;
    int second = 0;
    NotificationCenter::defaultCenter().addObserver(
        &first, DirectoryKeys::kServerSyncDoneNotification, [&](const Notification &) { ++first; });
    NotificationCenter::defaultCenter().addObserver(
        &second, DirectoryKeys::kServerSyncDoneNotification, [&](const Notification &) { ++second; });
    SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
    SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
    EXPECT_EQ(waitForSync(), 1);
    NotificationCenter::defaultCenter().removeObserver(&first);
    NotificationCenter::defaultCenter().removeObserver(&second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(endpointRequests().size(), 3 + 2);

    // Once it has ended, asking again starts a new one.
    refresh();
    EXPECT_EQ(endpointRequests().size(), 2 * (3 + 2));
}

TEST_F(DailyRefreshTest, EveryFailureLeavesThePreviousFilesAsTheyWere)
{
    addFavouriteClub("1048");
    refresh();
    const QMap<QString, QByteArray> good = documentFiles();
    ASSERT_TRUE(good.contains(dataPath("club-1048.data")));
    ASSERT_TRUE(good.contains(dataPath("scorecard-2010.data")));
    ASSERT_TRUE(good.contains(dataPath("xdata-2010.data")));
    const QStringList filesToKeep { dataPath("club-1048.data"), dataPath("scorecard-2010.data"),
        dataPath("xdata-2010.data"), dataPath("favoredPlaces.data") };

    struct Case
    {
        const char *label;
        std::function<bool()> arm;
        // Some request got a usable answer: the refresh reached the service.
        bool reached;
    };
    const QString all = suite();
    const Case cases[] = {
        { "status 500", [&] { return server().setFault(all, "status", 500); }, false },
        { "500 with an XML body", [&] { return control("errorWithXml"); }, false },
        { "empty body", [&] { return server().setFault(all, "empty"); }, false },
        { "truncated XML", [&] { return control("truncatedXml"); }, false },
        { "transfer cut short", [&] { return server().setFault(all, "truncate", 0, 0, 2); }, true },
        { "wrong content", [&] { return control("wrongContent"); }, false },
        { "empty container", [&] { return control("emptyContainer"); }, true },
        { "slower than the time-out", [&] { return server().setFault(all, "slow", 0, 2500, 2); }, true },
        { "no answer at all", [&] { return server().setFault(all, "silent", 0, 3000); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(server().reset());
        ASSERT_TRUE(control("reset"));
        ASSERT_TRUE(c.arm());
        const QDateTime before = ZRSettings::sharedInstanceOf()->dateProperty("lastServerSync");
        m_clock->advance(3600);
        ConsoleCapture quiet;
        refresh();
        const QMap<QString, QByteArray> now = documentFiles();
        for (const QString &path : filesToKeep)
            EXPECT_EQ(now.value(path), good.value(path)) << path.toStdString();
        // The favourite keeps its course ids.
        EXPECT_EQ(
            SCClubFavoritesDC::sharedInstanceOf().getClubData("1048")->stringProperty("childIds"), "2010");
        // Only a refresh that reached the service counts as done; one in
        // which every request failed is tried again without waiting a day.
        EXPECT_EQ(ZRSettings::sharedInstanceOf()->dateProperty("lastServerSync"),
            c.reached ? m_clock->currentDateTime() : before);
    }
}

TEST_F(DailyRefreshTest, HostileIdsInRepliesTouchNoFile)
{
    addFavouriteClub("1048");
    refresh();
    const QMap<QString, QByteArray> before = documentFiles();

    ASSERT_TRUE(control("hostileIds"));
    ConsoleCapture console;
    m_clock->advance(60);
    refresh();
    EXPECT_TRUE(console.contains("not a plain number: '../x'"));
    const QMap<QString, QByteArray> after = documentFiles();
    // Only the settings record and the lists may have been written again;
    // no file appeared and none went.
    EXPECT_EQ(after.keys(), before.keys());
    for (const QString &path :
        { dataPath("club-1048.data"), dataPath("scorecard-2010.data"), dataPath("xdata-2010.data") })
        EXPECT_EQ(after.value(path), before.value(path)) << path.toStdString();
    EXPECT_EQ(values(SCPlaceFavoritesDC::sharedInstanceOf().allRecords(), "id"), (QStringList { "2010" }));
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().getClubData("1048")->stringProperty("childIds"), "2010");
}

TEST_F(DailyRefreshTest, CoursesPerClubAreCappedAndTheListIsSavedOnce)
{
    addFavouriteClub("1042");
    ASSERT_TRUE(server().reset());
    AppConfig::shared().setOverride(DirectorySettings::kMaxCoursesPerClub, "2");
    int changes = 0;
    struct Counter : ZRDataConsumer
    {
        int *changes;
        explicit Counter(int *count)
            : changes(count)
        { }
        void setDataController(ZRDataController *) override { }
        void dataWasUpdated() override { ++*changes; }
    } counter(&changes);
    SCPlaceFavoritesDC::sharedInstanceOf().setConsumer(&counter);
    ConsoleCapture console;
    refresh();
    SCPlaceFavoritesDC::sharedInstanceOf().setConsumer(nullptr);

    // The club lists three courses: two are kept, two requests each.
    EXPECT_EQ(
        values(SCPlaceFavoritesDC::sharedInstanceOf().allRecords(), "id"), (QStringList { "2001", "2002" }));
    EXPECT_EQ(endpointRequests().filter("golfCourses-Meter-Par-HC.php").size(), 2);
    EXPECT_EQ(endpointRequests().filter("golfCoursesHolesGPS.php").size(), 2);
    EXPECT_FALSE(QFile::exists(dataPath("xdata-2003.data")));
    EXPECT_TRUE(console.contains("keeps the first 2 of the 3 courses of club '1042'"));
    // The whole refresh changed the list once.
    EXPECT_EQ(changes, 1);
}

// Quitting while the refresh waits on a service that never answers: the
// app's quit step (the main queue shut, then the executor stopped) ends the
// refresh at once, with nothing of it left running.
TEST_F(DailyRefreshTest, QuitDuringARefreshEndsItAtOnce)
{
    addFavouriteClub("1042");
    ASSERT_TRUE(startSilentRefresh(SCPlaceFavoritesDC::sharedInstanceOf()));

    QElapsedTimer clock;
    clock.start();
    MainQueue::shutdown();
    // Room for a busy machine; the silent service would hold it for minutes.
    EXPECT_TRUE(Executor::shared().stop(std::chrono::milliseconds(10000)));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Executor::shared().activeCount(), 0);
    // Stopped is not done: the next start tries again.
    EXPECT_FALSE(ZRSettings::sharedInstanceOf()->hasProperty("lastServerSync"));
}

// A store destroyed while its refresh runs ends the refresh: the worker
// stops within a second, and what it left queued for the main thread does
// not touch the freed store (an ASan run would report it).
TEST_F(DailyRefreshTest, AStoreGoneDuringItsRefreshEndsIt)
{
    addFavouriteClub("1042");
    auto store = std::make_unique<SCPlaceFavoritesDC>();
    ASSERT_TRUE(startSilentRefresh(*store));
    store.reset();
    EXPECT_TRUE(Executor::shared().waitForIdle(std::chrono::milliseconds(1000)));
    int done = 0;
    NotificationCenter::defaultCenter().addObserver(
        &done, DirectoryKeys::kServerSyncDoneNotification, [&](const Notification &) { ++done; });
    MainQueue::drain();
    NotificationCenter::defaultCenter().removeObserver(&done);
    EXPECT_EQ(done, 0);
}
