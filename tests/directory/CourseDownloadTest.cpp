/*
 * Tests the club and course download path against a loopback directory service. The helpers build
 * course records and write tee-and-hole ("scorecard-") and GPS ("xdata-") files straight to disk.
 * ClubDownloader and CourseFilesService then read those files, or fetch fresh ones, and the tests
 * check which courses count as present, how courses are grouped by holes, and what is stored.
 * Service calls run on a worker thread through onWorker while the main thread pumps events. State
 * carries across calls inside a test: the data folder, the club and place favourite singletons,
 * and the server's armed faults.
 */
#include "AppConfig.h"
#include "ClubDownloader.h"
#include "ClubPictures.h"
#include "CourseFilesService.h"
#include "DirectoryRecords.h"
#include "DirectoryTestSupport.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "ServerRequest.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>

#include <thread>

namespace {

// Collects each item's "id" in list order, so whole lists, including their order, can be compared
// in one expectation.
QStringList ids(const ZRDataItem::List &list)
{
    QStringList result;
    for (const ZRDataItem::Ptr &item : list)
        result << item->stringProperty("id");
    return result;
}

QStringList ids(const ZRDataItem::Ptr &root)
{
    // A null root gives an empty list, so a download that returned nothing still compares instead
    // of dereferencing null.
    return root ? ids(root->children()) : QStringList();
}

// The flags are strings as the service sends them; the presence rule reads "gps_active" and
// "scorecard_active" by value, and an empty string is a case of its own.
ZRDataItem::Ptr course(const QString &id, const QString &gps, const QString &scorecard)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", id);
    record->addStringProperty("gps_active", gps);
    record->addStringProperty("scorecard_active", scorecard);
    return record;
}

// A tee-and-hole file whose first tee has `withLength` holes with a length
// out of `holes`.
void writeScorecard(const QString &courseId, int holes, int withLength)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    const ZRDataItem::Ptr tee = ZRDataItem::create();
    for (int n = 1; n <= holes; ++n) {
        const ZRDataItem::Ptr hole = ZRDataItem::create();
        hole->addStringProperty("number", QString::number(n));
        // Holes past `withLength` get an empty "meter". For example, 18 holes with 9 gives holes 1
        // to 9 a length of 300 and holes 10 to 18 none.
        hole->addStringProperty("meter", n <= withLength ? QStringLiteral("300") : QString());
        tee->addChild(hole);
    }
    root->addChild(tee);
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on and
    // fails later on its own checks.
    ASSERT_TRUE(DirectoryRecords::saveRecord(root, "scorecard-" + courseId));
}

// With the default of 0 holes the file holds one empty hole list, which still counts as a GPS file
// for the presence rule.
void writeGps(const QString &courseId, int holes = 0)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    const ZRDataItem::Ptr list = ZRDataItem::create();
    for (int n = 0; n < holes; ++n)
        list->addChild(ZRDataItem::create());
    root->addChild(list);
    // Saved as "xdata-<id>", the name the downloads and the presence check use for GPS data.
    ASSERT_TRUE(DirectoryRecords::saveRecord(root, "xdata-" + courseId));
}

} // namespace

class CourseDownloadTest : public DirectoryServiceTest
{
protected:
    // Runs the work on a worker thread while this (main) thread serves the
    // main queue, as the app's executor does.
    static void onWorker(const std::function<void()> &work)
    {
        // Atomic because the worker sets it while the main loop reads it.
        std::atomic<bool> done { false };
        std::thread worker([&] {
            work();
            done = true;
        });
        // A 60-second cap on pumping; join still waits for the worker if the cap expires first.
        const QDeadlineTimer deadline(60000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        // One more pass delivers anything the worker queued for the main thread just before it
        // finished.
        QCoreApplication::processEvents();
    }

    static ZRDataItem::Ptr searchResult(const QString &keyword, const QString &clubId)
    {
        // Runs the club search on the calling thread and picks the record whose "id" matches; a
        // failed search gives null.
        const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getListOfClubs(keyword, 1);
        return reply ? reply->childrenWithProperty("id", clubId) : nullptr;
    }

    // The club downloaded as the club screen does; its courses reply.
    static ZRDataItem::Ptr downloadClub(const ZRDataItem::Ptr &club, int module = 1)
    {
        ZRDataItem::Ptr courses;
        // The StopToken is never stopped, so the download runs to its end.
        onWorker([&] { courses = ClubDownloader::download(club, module, StopToken()); });
        return courses;
    }
};

TEST_F(CourseDownloadTest, PresenceRuleFollowsTheCourseFlags)
{
    const ZRDataItem::Ptr courses = ZRDataItem::create();
    struct Case
    {
        const char *id;
        const char *gps;
        const char *scorecard;
        bool scorecardFile;
        bool gpsFile;
        bool present;
    };
    // The rule shown by the table: flags "1","1" need both files; "1","0" needs the GPS file;
    // "0","1" needs the scorecard file; "0","0" needs none. An empty GPS flag counts as present
    // even with the scorecard flag set and no file.
    const Case cases[] = {
        { "11", "1", "1", true, true, true },
        { "12", "1", "1", true, false, false },
        { "13", "1", "1", false, true, false },
        { "14", "1", "0", false, true, true }, // GPS only: choosable without tees
        { "15", "1", "0", true, false, false },
        { "16", "0", "1", true, false, true },
        { "17", "0", "1", false, true, false },
        { "18", "0", "0", false, false, true },
        { "19", "", "1", false, false, true },
    };
    // Files are written only where a case asks for them, so a missing file is the only thing that
    // changes the outcome.
    for (const Case &c : cases) {
        courses->addChild(course(c.id, c.gps, c.scorecard));
        if (c.scorecardFile)
            writeScorecard(c.id, 18, 18);
        if (c.gpsFile)
            writeGps(c.id);
    }
    for (const Case &c : cases)
        EXPECT_EQ(CourseFilesService::isDataFileDownloaded(courses, c.id), c.present) << c.id;
    // A course that is not in the list counts as present.
    EXPECT_TRUE(CourseFilesService::isDataFileDownloaded(courses, "99"));
    // 11, 14 and 16 are present and 99 is not in the list, so the whole set passes. In the next
    // check, 12 lacks its GPS file and fails it; an empty id list passes.
    EXPECT_TRUE(CourseFilesService::isAllChildsDownloaded(courses, "11,14,16,99"));
    EXPECT_FALSE(CourseFilesService::isAllChildsDownloaded(courses, "11,12"));
    EXPECT_TRUE(CourseFilesService::isAllChildsDownloaded(courses, ""));
}

TEST_F(CourseDownloadTest, ExactlyNineHolesInPlayMakeANineHoleCourse)
{
    const ZRDataItem::Ptr courses = ZRDataItem::create();
    // id, holes listed, holes with a length.
    const QList<std::tuple<QString, int, int>> files { { "21", 9, 9 }, { "22", 18, 9 }, { "23", 18, 18 },
        { "24", 27, 27 }, { "25", 9, 0 } };
    for (const auto &[id, holes, withLength] : files) {
        courses->addChild(course(id, "1", "1"));
        writeScorecard(id, holes, withLength);
    }
    courses->addChild(course("26", "1", "1")); // no file at all
    // GPS only: its GPS file counts the holes.
    courses->addChild(course("27", "1", "0"));
    writeGps("27", 9);
    courses->addChild(course("28", "1", "0"));
    writeGps("28", 18);
    // A tee-and-hole file decides, whatever the GPS file lists.
    writeGps("23", 9);
    // Exactly nine holes with a length put a course in the nine-hole group. 22 lists 18 but only 9
    // have lengths, so it is nine-hole. 25 has 9 listed and none with a length, so it is not. 24
    // with 27 goes with the eighteens, as does 26 with no file.
    const CourseFilesService::Groups groups = CourseFilesService::groupCourses(courses);
    EXPECT_EQ(ids(groups.with9Holes), (QStringList { "21", "22", "27" }));
    EXPECT_EQ(ids(groups.with18Holes), (QStringList { "23", "24", "25", "26", "28" }));
    // Each course knows its position, and stays in its list.
    EXPECT_EQ(groups.with18Holes.back()->integerProperty("Index"), 7);
    EXPECT_EQ(ids(courses), (QStringList { "21", "22", "23", "24", "25", "26", "27", "28" }));
    // Grouping leaves each course a child of its original list; the groups point at the same
    // items.
    EXPECT_EQ(groups.with9Holes.front()->parent(), courses);
}

TEST_F(CourseDownloadTest, ClubDownloadStoresTheClubAndTheCourseDownloadTheFiles)
{
    const ZRDataItem::Ptr club = searchResult("Old", "1054");
    ASSERT_TRUE(club);
    // The club screen keeps the logo's bytes in the record once it showed it.
    const QByteArray logo
        = fileBytes(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/logos/1054.jpg"));
    // The record carries the logo's bytes under "thumbnail"; the download writes them to
    // thumbnail-<id>.jpg.
    club->addObjectProperty("thumbnail", logo);

    const ZRDataItem::Ptr courses = downloadClub(club);
    EXPECT_EQ(ids(courses), (QStringList { "2016", "2017" }));
    // Each downloaded course is tagged with its club's id under "$clubid$".
    EXPECT_EQ(courses->childrenAtIndex(1)->stringProperty("$clubid$"), "1054");
    EXPECT_EQ(fileBytes(dataPath("thumbnail-1054.jpg")), logo);
    const ZRDataItem::Ptr stored = ZRDataItem::load("club-1054");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->stringProperty("childIds"), "2016,2017");
    EXPECT_TRUE(SCClubFavoritesDC::sharedInstanceOf().hasSameId(club));
    // The course list request is the last service call of a club download; the course files come
    // later from downloadPlaces.
    EXPECT_TRUE(endpointRequests().last().endsWith("golfCourses.php"));

    onWorker([&] { CourseFilesService::downloadPlaces(courses, StopToken()); });
    // The place favourites take both courses, in the order this expectation shows.
    EXPECT_EQ(ids(SCPlaceFavoritesDC::sharedInstanceOf().allRecords()), (QStringList { "2017", "2016" }));
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-2016.data")));
    EXPECT_TRUE(QFile::exists(dataPath("xdata-2016.data")));
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-2017.data")));
    // The 9-hole course has no green positions: its GPS reply is empty.
    EXPECT_FALSE(QFile::exists(dataPath("xdata-2017.data")));
    EXPECT_TRUE(CourseFilesService::isAllChildsDownloaded(courses, "2016,2017"));
    // The club record gains an explicit false "isIncompleteDownload" instead of having no such
    // property.
    EXPECT_FALSE(ZRDataItem::load("club-1054")->booleanProperty("isIncompleteDownload"));
    EXPECT_TRUE(ZRDataItem::load("club-1054")->hasProperty("isIncompleteDownload"));
    const CourseFilesService::Groups groups = CourseFilesService::groupCourses(courses);
    EXPECT_EQ(ids(groups.with18Holes), (QStringList { "2016" }));
    EXPECT_EQ(ids(groups.with9Holes), (QStringList { "2017" }));
}

TEST_F(CourseDownloadTest, FailedCourseRequestStillKeepsTheClub)
{
    const ZRDataItem::Ptr club = searchResult("Alder", "1042");
    ASSERT_TRUE(club);
    // The course list request is armed to answer with status 503.
    ASSERT_TRUE(server().setFault(suite() + "ws/golfCourses.php", "status", 503, 0, 1));
    const ZRDataItem::Ptr courses = downloadClub(club);
    EXPECT_FALSE(courses);
    const ZRDataItem::Ptr stored = ZRDataItem::load("club-1042");
    ASSERT_TRUE(stored);
    // With no course list, the stored club gets no "childIds", yet it is still saved and made a
    // favourite.
    EXPECT_FALSE(stored->hasProperty("childIds"));
    EXPECT_TRUE(SCClubFavoritesDC::sharedInstanceOf().hasSameId(club));
    // Without picture bytes in the record no logo file is written.
    EXPECT_FALSE(QFile::exists(dataPath("thumbnail-1042.jpg")));
}

TEST_F(CourseDownloadTest, FailedFileRequestsKeepThePreviousFiles)
{
    const ZRDataItem::Ptr courses = downloadClub(searchResult("Old", "1054"));
    ASSERT_EQ(ids(courses), (QStringList { "2016", "2017" }));
    // The club download fetches no course files, so this writes the only GPS file for 2016, giving
    // a baseline that every failure must leave byte for byte.
    writeGps("2016");
    const QByteArray previousGps = fileBytes(dataPath("xdata-2016.data"));
    // Every way the service can fail, for both file requests.
    const QStringList modes { "status", "truncate", "empty" };
    for (const QString &mode : modes) {
        // Each mode starts from a reset server so faults from the previous mode do not stack.
        ASSERT_TRUE(server().reset());
        ASSERT_TRUE(server().setFault(suite() + "ws/golfCoursesHolesGPS.php", mode, 500, 0, 0));
        ASSERT_TRUE(server().setFault(suite() + "ws/golfCourses-Meter-Par-HC.php", mode, 500, 0, 0));
        onWorker([&] { CourseFilesService::downloadPlaces(courses, StopToken()); });
        EXPECT_EQ(fileBytes(dataPath("xdata-2016.data")), previousGps) << mode.toStdString();
        EXPECT_FALSE(QFile::exists(dataPath("scorecard-2016.data"))) << mode.toStdString();
        // The scorecard never arrives and both flags are "1", so 2016 stays absent.
        EXPECT_FALSE(CourseFilesService::isDataFileDownloaded(courses, "2016"));
    }
    // These modes are armed through the control channel: replies that arrive but carry wrong,
    // empty, error or cut-off content.
    for (const QString &mode : { QStringLiteral("wrongContent"), QStringLiteral("emptyContainer"),
             QStringLiteral("errorWithXml"), QStringLiteral("truncatedXml") }) {
        ASSERT_TRUE(control("reset"));
        ASSERT_TRUE(control(mode, "golfCoursesHolesGPS"));
        ASSERT_TRUE(control(mode, "golfCourses-Meter"));
        onWorker([&] { CourseFilesService::downloadPlaces(courses, StopToken()); });
        EXPECT_EQ(fileBytes(dataPath("xdata-2016.data")), previousGps) << mode.toStdString();
        EXPECT_FALSE(QFile::exists(dataPath("scorecard-2016.data"))) << mode.toStdString();
    }
    // The service answers again: the files arrive.
    ASSERT_TRUE(control("reset"));
    ASSERT_TRUE(server().reset());
    onWorker([&] { CourseFilesService::downloadPlaces(courses, StopToken()); });
    EXPECT_TRUE(CourseFilesService::isAllChildsDownloaded(courses, "2016,2017"));
    // Once the service answers again, the baseline GPS file is overwritten by the real one.
    EXPECT_NE(fileBytes(dataPath("xdata-2016.data")), previousGps);
}

TEST_F(CourseDownloadTest, RefetchOfAFavouriteClubReplacesKnownCoursesAndAddsNewOnes)
{
    // A favourite club that knew only its 9-hole course, without files.
    const ZRDataItem::Ptr club = searchResult("Old", "1054");
    ASSERT_TRUE(club);
    club->addStringProperty("childIds", "2016,2017");
    club->addBooleanProperty("isIncompleteDownload", true);
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(club));
    // Flags "0","1" with no scorecard file make this course absent, which the check below confirms
    // before the refetch.
    const ZRDataItem::Ptr known = course("2017", "0", "1");
    known->addStringProperty("name", "Old Mill");
    known->addStringProperty("$clubid$", "1054");
    ASSERT_TRUE(SCPlaceFavoritesDC::sharedInstanceOf().addRecord(known));
    // A course of another club is kept in the favourites to show that the refetch leaves it in
    // place.
    const ZRDataItem::Ptr other = course("2001", "1", "1");
    other->addStringProperty("name", "Alder");
    other->addStringProperty("$clubid$", "1042");
    ASSERT_TRUE(SCPlaceFavoritesDC::sharedInstanceOf().addRecord(other));
    const ZRDataItem::Ptr courses = ZRDataItem::create();
    courses->addChild(known);
    ASSERT_FALSE(CourseFilesService::isAllChildsDownloaded(courses, "2016,2017"));

    // Module 2 is passed through to the course list request, as the raw request check below shows.
    onWorker([&] { CourseFilesService::performInCompleteDownload(club, courses, 2, StopToken()); });
    EXPECT_TRUE(rawRequests().contains(suite() + "ws/golfCourses.php?golf_clubs_id=1054&module=2"));
    // The new course came in first and the list was sorted by name; then
    // the known one was replaced by the service's record, at the end.
    EXPECT_EQ(ids(courses), (QStringList { "2016", "2017" }));
    // The service's record replaces the stored one, so a different object sits at that position.
    EXPECT_NE(courses->childrenAtIndex(1), known);
    EXPECT_EQ(courses->childrenAtIndex(1)->stringProperty("long_name"), "Old Mill 9");
    EXPECT_EQ(
        ids(SCPlaceFavoritesDC::sharedInstanceOf().allRecords()), (QStringList { "2001", "2017", "2016" }));
    EXPECT_TRUE(CourseFilesService::isAllChildsDownloaded(courses, "2016,2017"));
    // The incomplete flag is cleared both in the in-memory favourite and in the stored club file.
    EXPECT_FALSE(
        SCClubFavoritesDC::sharedInstanceOf().getClubData("1054")->booleanProperty("isIncompleteDownload"));
    EXPECT_FALSE(ZRDataItem::load("club-1054")->booleanProperty("isIncompleteDownload"));
}

// A course file that cannot be saved, or a course list that did not come,
// leaves the club incomplete and names the courses to show red; once all
// arrive and are saved the club is complete.
TEST_F(CourseDownloadTest, FilesThatFailToSaveLeaveTheClubIncomplete)
{
    const ZRDataItem::Ptr club = searchResult("Old", "1054");
    ASSERT_TRUE(club);
    club->addBooleanProperty("isIncompleteDownload", true);
    const ZRDataItem::Ptr courses = downloadClub(club);
    ASSERT_EQ(ids(courses), (QStringList { "2016", "2017" }));
    // Incomplete only if both the favourite in memory and the saved club record say so.
    const auto incomplete = [] {
        return SCClubFavoritesDC::sharedInstanceOf().getClubData("1054")->booleanProperty("isIncompleteDownload")
            && ZRDataItem::load("club-1054")->booleanProperty("isIncompleteDownload");
    };

    // A folder where the tee-and-hole file goes: its save fails.
    ASSERT_TRUE(QDir().mkpath(dataPath("scorecard-2016.data")));
    CourseFilesService::Outcome outcome;
    onWorker([&] { outcome = CourseFilesService::downloadPlaces(courses, StopToken()); });
    EXPECT_FALSE(outcome.complete);
    // Only the course whose save failed is named; 2017 saved normally.
    EXPECT_EQ(outcome.failedCourses, QStringList { "2016" });
    EXPECT_TRUE(incomplete());

    // The course list request fails: still incomplete, 2016 still missing.
    ASSERT_TRUE(QDir(dataPath("scorecard-2016.data")).removeRecursively());
    ASSERT_TRUE(server().setFault(suite() + "ws/golfCourses.php", "status", 503, 0, 1));
    // With no course list the files are not retried, so 2016 is still named as failed even though
    // the folder is gone.
    onWorker([&] { outcome = CourseFilesService::performInCompleteDownload(club, courses, 2, StopToken()); });
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.failedCourses, QStringList { "2016" });
    EXPECT_TRUE(incomplete());

    ASSERT_TRUE(server().reset());
    onWorker([&] { outcome = CourseFilesService::performInCompleteDownload(club, courses, 2, StopToken()); });
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(outcome.failedCourses.isEmpty());
    EXPECT_FALSE(incomplete());
}

TEST_F(CourseDownloadTest, PicturesComeOnlyFromSafeAddressesAndWithinTheCap)
{
    const QString logo = s_server->baseUrl() + "/directory/logos/1042.jpg";
    struct Case
    {
        QString address;
        bool allowed;
    };
    const QList<Case> cases { { logo, true }, { "https://clubs.example/logo.jpg", true },
        { "http://127.0.0.1:9/logo.jpg", true }, { "http://localhost/logo.jpg", true },
        { "http://[::1]/logo.jpg", true }, { "http://clubs.example/logo.jpg", false },
        { "http://127.0.0.1.clubs.example/logo.jpg", false }, { "file:///etc/passwd", false },
        { "ftp://127.0.0.1/logo.jpg", false }, { "logos/1042.jpg", false }, { "", false },
        { "not a picture address", false } };
    for (const Case &c : cases)
        EXPECT_EQ(ClubPictures::isAllowedAddress(c.address), c.allowed) << c.address.toStdString();

    const QByteArray bytes = ClubPictures::fetch(logo, StopToken());
    EXPECT_EQ(
        bytes, fileBytes(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/logos/1042.jpg")));
    // A picture larger than the cap is dropped, and so is what is no picture.
    AppConfig::shared().setOverride(DirectorySettings::kPictureMaxBytes, QString::number(bytes.size() - 1));
    EXPECT_TRUE(ClubPictures::fetch(logo, StopToken()).isEmpty());
    AppConfig::shared().setOverride(DirectorySettings::kPictureMaxBytes, "524288");
    // This address answers, but not with a picture, so the fetch gives nothing.
    EXPECT_TRUE(ClubPictures::fetch(s_server->baseUrl() + "/directory/_log", StopToken()).isEmpty());
    // A stopped fetch gives nothing.
    const StopToken stopped;
    stopped.requestStop();
    EXPECT_TRUE(ClubPictures::fetch(logo, stopped).isEmpty());

    // The search cache: named by the checked id only.
    EXPECT_TRUE(ClubPictures::storeThumbnail("1042", ClubPictures::decode(bytes)));
    EXPECT_FALSE(ClubPictures::cachedThumbnail("1042").isNull());
    // An id with path characters gives no cache path, and storing under one fails, so the
    // thumbnail stays named by the checked id.
    EXPECT_TRUE(ClubPictures::cachedThumbnailPath("../1042").isEmpty());
    EXPECT_FALSE(ClubPictures::storeThumbnail("../x", ClubPictures::decode(bytes)));
}
