/*
 * Checks the content readers against the shared test backend. A directory of clubs, courses, tees,
 * holes and GPS points is seeded once with the master key. Each reader is then called either on a
 * worker thread (the blocking form) or with a callback (the background form), and the tree of
 * ZRDataItem values it returns is checked field by field. Seeder writes through a client of its
 * own, and createMany spreads large seeds over six threads. The fixture points the content
 * settings at the test backend before each test and builds the readers over three clients declared
 * ahead of them.
 */
#include "AccountBackendTest.h"

#include "ContentReaders.h"
#include "MainQueue.h"
#include "ParseClient.h"
#include "QtMessages.h"
#include "SilentServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <future>

namespace {

// The backend's pointer form, which names another object by class and id; the seeds use it to link
// courses to clubs, tees to courses and holes to tees.
QJsonObject pointerTo(const QString &className, const QString &id)
{
    return { { "__type", "Pointer" }, { "className", className }, { "objectId", id } };
}

// The backend's typed GeoPoint; latLng below is the plain object with the same two keys, stored
// beside it in club_location and in the hole GPS fields.
QJsonObject geoPoint(double latitude, double longitude)
{
    return { { "__type", "GeoPoint" }, { "latitude", latitude }, { "longitude", longitude } };
}

QJsonObject latLng(double latitude, double longitude)
{
    return { { "latitude", latitude }, { "longitude", longitude } };
}

// Seeds the directory with the master key, as only an administrator may.
class Seeder
{
public:
    // Each Seeder configures its own client from the shared backend and gives it the master key,
    // so one Seeder per thread shares no client with another.
    Seeder()
    {
        const ParseBackend &backend = ParseBackend::shared();
        m_client.configure({ backend.applicationId(), backend.clientKey(), backend.serverUrl() });
        m_client.setAdministrativeKey(backend.masterKey());
    }

    QString create(const QString &className, const QJsonObject &fields)
    {
        // A failed create is recorded as a test failure but does not stop the test; the returned
        // id is then empty.
        const ParseReply reply = m_client.request("POST", "classes/" + className, {}, fields, false);
        EXPECT_TRUE(reply.ok()) << className.toStdString() << ": " << reply.error.message.toStdString();
        return reply.object.value("objectId").toString();
    }

    // Many objects at once, from a few workers with clients of their own;
    // their ids in the order given.
    static QStringList createMany(const QString &className, const QList<QJsonObject> &objects)
    {
        // Worker w takes indexes w, w+6, w+12 and so on; with 1005 objects, workers 0 to 2 take
        // 168 each and workers 3 to 5 take 167. Each worker writes only its own slots of the
        // pre-sized ids, so no two threads write the same element.
        constexpr int kWorkers = 6;
        QStringList ids(objects.size());
        std::vector<std::future<int>> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.push_back(std::async(std::launch::async, [&, w] {
                Seeder seeder;
                int failed = 0;
                for (qsizetype i = w; i < objects.size(); i += kWorkers) {
                    const ParseReply reply
                        = seeder.m_client.request("POST", "classes/" + className, {}, objects.at(i), false);
                    failed += reply.ok() ? 0 : 1;
                    // A failed create leaves an empty id at that index, so the ids keep the order
                    // of the objects given.
                    ids[i] = reply.object.value("objectId").toString();
                }
                return failed;
            }));
        // get() blocks until that worker ends and yields its failure count; every worker is joined
        // before ids is returned, which the by-reference captures of objects and ids require.
        for (auto &worker : workers)
            EXPECT_EQ(worker.get(), 0);
        return ids;
    }

private:
    ParseClient m_client;
};

// One directory for the whole program: two clubs, a course with two active
// tees and one inactive, holes stored out of order, GPS points.
struct Directory
{
    // A random number under 100000 appended to the seeded names, so a run's searches do not match
    // clubs left by other runs.
    QString tag;
    QString clubId;
    QString plainClubId;
    QString courseId;
    QString whiteTeeId;
    QString yellowTeeId;
    QString inactiveTeeId;
    QString yellowColourId;

    // A function-local static, seeded on first use and shared by every test in the program; C++
    // makes its initialisation run once even if two threads reach it.
    static const Directory &shared()
    {
        static const Directory directory = seed();
        return directory;
    }

    // Objects are created in pointer order, since each needs the id of what it points at: clubs,
    // course, colours, properties, tees, holes, GPS holes.
    static Directory seed()
    {
        Directory d;
        d.tag = QString::number(QRandomGenerator::global()->generate() % 100000);
        Seeder s;
        d.clubId = s.create("golf_clubs",
            { { "full_official_name", "Golfclub Köln-Marienburg (Sample " + d.tag + ")" },
                { "city_town", "Köln" }, { "zip_code", "50968" }, { "club_location", latLng(50.9066, 6.9752) },
                { "location", geoPoint(50.9066, 6.9752) } });
        // A club with no location at all, read back as lat and lng 0.000000.
        d.plainClubId = s.create("golf_clubs", { { "full_official_name", "Golfpark Plain " + d.tag } });
        d.courseId = s.create("golf_courses",
            { { "golf_clubs_id", pointerTo("golf_clubs", d.clubId) }, { "name", "Old course" },
                { "long_name", "Old course (18 holes)" }, { "scorecard_active", true }, { "gps_active", false },
                { "measured_in", "meter" } });
        const QString white = s.create("golf_courses_properties_colours", { { "colour", "White" } });
        d.yellowColourId = s.create("golf_courses_properties_colours", { { "colour", "Yellow" } });
        const QString whiteProperty = s.create("golf_courses_properties",
            { { "property", "HINTERE_ABSCHLAEGE_HERREN" },
                { "golf_courses_properties_colour_id", pointerTo("golf_courses_properties_colours", white) } });
        const QString yellowProperty = s.create("golf_courses_properties",
            { { "property", "MITTLERE_ABSCHLAEGE_HERREN" },
                { "golf_courses_properties_colour_id",
                    pointerTo("golf_courses_properties_colours", d.yellowColourId) } });
        // active is stored as a number, 1 or 0, not a boolean.
        const auto tee = [&](const QString &property, int active, double slope, double rating) {
            return s.create("golf_courses_data",
                { { "golf_courses_id", pointerTo("golf_courses", d.courseId) }, { "active", active },
                    { "slope_rating", slope }, { "course_rating", rating },
                    { "golf_courses_properties_id", pointerTo("golf_courses_properties", property) } });
        };
        d.whiteTeeId = tee(whiteProperty, 1, 128, 71.3);
        d.yellowTeeId = tee(yellowProperty, 1, 124, 69.8);
        // The inactive tee reuses the yellow property, so only its active flag keeps it out of the
        // scorecard and the hole counts.
        d.inactiveTeeId = tee(yellowProperty, 0, 120, 68);
        // Holes are stored as 3, 1, 2 with par 3 on hole 2 and 4 elsewhere, hcp 10+number and
        // meter 300+number; read back in order, the white tee gives 1:4:11:301, 2:3:12:302,
        // 3:4:13:303.
        for (const QString &teeId : { d.whiteTeeId, d.yellowTeeId, d.inactiveTeeId })
            for (int number : { 3, 1, 2 })
                s.create("golf_courses_holes",
                    { { "golf_courses_data_id", pointerTo("golf_courses_data", teeId) }, { "number", number },
                        { "par", number == 2 ? 3 : 4 }, { "hcp", 10 + number }, { "meter", 300 + number } });
        // Hole 1's front lies at latitude 51.9 and its centre at longitude 6.91, the values the
        // GPS test reads back.
        for (int number : { 1, 2 })
            s.create("golf_courses_holes_gps",
                { { "golf_courses_id", pointerTo("golf_courses", d.courseId) }, { "number", number },
                    { "gps_front", latLng(50.9 + number, 6.9) }, { "gps_center", latLng(50.91 + number, 6.91) } });
        return d;
    }
};

class ContentReadersTest : public AccountBackendTest
{
protected:
    // The content application id, client key and URL are overridden so the content account reaches
    // the test backend; only m_live is configured here.
    void SetUp() override
    {
        AccountBackendTest::SetUp();
        const ParseBackend &backend = ParseBackend::shared();
        AppConfig &config = AppConfig::shared();
        config.setOverride(ParseSettings::kContentApplicationId, backend.applicationId());
        config.setOverride(ParseSettings::kContentClientKey, backend.clientKey());
        config.setOverride(ParseSettings::kContentServerUrl, backend.serverUrl());
        m_live.configure(ParseConfiguration::liveAccount());
    }

    // The waiting operations block: run them off the main thread.
    template <typename Work> static auto onWorker(Work work)
    {
        // The main thread stays blocked in get() until the work ends, so the lambdas' by-reference
        // captures stay valid, and the result comes back by value.
        auto future = std::async(std::launch::async, work);
        return future.get();
    }

    // m_readers is declared after the three clients, so it is constructed after them and destroyed
    // before them.
    ParseClient m_live;
    ParseClient m_content;
    ParseClient m_administration;
    ContentReaders m_readers { m_live, m_content, m_administration };
};

TEST_F(ContentReadersTest, ClubsAreFoundByNameLiterallyAndByIdWithTheirValues)
{
    const Directory &d = Directory::shared();
    // Case-insensitive, and "(" is a character, not a pattern.
    const ZRDataItem::Ptr clubs
        = onWorker([&] { return m_readers.getClubDataListFor("köln-MARIENBURG (SAMPLE " + d.tag); });
    // The search text differs in case from the stored name and ends before its closing
    // parenthesis, yet exactly one club matches.
    ASSERT_EQ(clubs->numberOfChilds(), 1);
    const ZRDataItem::Ptr club = clubs->children().front();
    EXPECT_EQ(club->stringProperty("id"), d.clubId);
    EXPECT_EQ(club->stringProperty("ObjectId"), d.clubId);
    EXPECT_EQ(club->stringProperty("city_town"), "Köln");
    EXPECT_EQ(club->stringProperty("zip_code"), "50968");
    EXPECT_EQ(club->stringProperty("phone"), "");
    EXPECT_EQ(club->stringProperty("thumbnail"), "");
    EXPECT_EQ(club->stringProperty("lat"), "50.906600");
    EXPECT_EQ(club->stringProperty("lng"), "6.975200");
    // ".*" is taken as characters, so this finds nothing.
    EXPECT_EQ(onWorker([&] { return m_readers.getClubDataListFor("Marienburg.*" + d.tag); })->numberOfChilds(), 0);

    const ZRDataItem::Ptr plain = onWorker([&] { return m_readers.getClubDataforClubId(d.plainClubId); });
    ASSERT_EQ(plain->numberOfChilds(), 1);
    EXPECT_EQ(plain->children().front()->stringProperty("lat"), "0.000000");
    EXPECT_EQ(plain->children().front()->stringProperty("lng"), "0.000000");
    EXPECT_EQ(onWorker([&] { return m_readers.getClubDataforClubId("noSuchClub"); })->numberOfChilds(), 0);

    // The background form answers on the main thread.
    std::optional<int> count;
    // count is optional, so an answer of zero clubs can be told apart from no answer yet.
    m_readers.getClubDataListFor("plain " + d.tag, [&](ZRDataItem::Ptr list, const ParseError &error) {
        EXPECT_TRUE(MainQueue::isMainThread());
        EXPECT_FALSE(error.isError());
        count = list->numberOfChilds();
    });
    ASSERT_TRUE(waitUntil([&] { return count.has_value(); }));
    EXPECT_EQ(*count, 1);
}

TEST_F(ContentReadersTest, CourseScorecardAndGpsTreesHaveTheDirectorysShape)
{
    const Directory &d = Directory::shared();
    const ZRDataItem::Ptr courses = onWorker([&] { return m_readers.getCoursesForClub(d.clubId); });
    ASSERT_EQ(courses->numberOfChilds(), 1);
    const ZRDataItem::Ptr course = courses->children().front();
    EXPECT_EQ(course->stringProperty("id"), d.courseId);
    EXPECT_EQ(course->stringProperty("golf_clubs_id"), d.clubId);
    EXPECT_EQ(course->stringProperty("full_official_name"), "Golfclub Köln-Marienburg (Sample " + d.tag + ")");
    EXPECT_EQ(course->stringProperty("long_name"), "Old course (18 holes)");
    EXPECT_TRUE(course->booleanProperty("scorecard_active"));
    EXPECT_FALSE(course->booleanProperty("gps_active"));
    EXPECT_EQ(course->stringProperty("measured_in"), "meter");

    // Takes the course item itself rather than its id.
    const ZRDataItem::Ptr scorecard = onWorker([&] { return m_readers.getSorecardInfoForCourse(course); });
    // The two active tees in the order stored; the inactive one is left out.
    ASSERT_EQ(scorecard->numberOfChilds(), 2);
    const ZRDataItem::Ptr white = scorecard->children().at(0);
    const ZRDataItem::Ptr yellow = scorecard->children().at(1);
    EXPECT_EQ(white->stringProperty("property"), "HINTERE_ABSCHLAEGE_HERREN");
    EXPECT_EQ(white->stringProperty("colour"), "White");
    EXPECT_EQ(white->stringProperty("slope_rating"), "128");
    EXPECT_EQ(white->stringProperty("course_rating"), "71.3");
    EXPECT_EQ(white->stringProperty("long_name"), "Old course (18 holes)");
    EXPECT_TRUE(white->booleanProperty("scorecard_active"));
    EXPECT_EQ(yellow->stringProperty("colour"), "Yellow");
    EXPECT_EQ(yellow->stringProperty("html_colour_notation"), "Yellow");
    EXPECT_EQ(yellow->stringProperty("golf_courses_properties_colour_id"), d.yellowColourId);
    QStringList holes;
    for (const ZRDataItem::Ptr &hole : white->children())
        holes << hole->stringProperty("number") + ":" + hole->stringProperty("par") + ":"
                + hole->stringProperty("hcp") + ":" + hole->stringProperty("meter");
    EXPECT_EQ(holes, QStringList({ "1:4:11:301", "2:3:12:302", "3:4:13:303" }));

    const ZRDataItem::Ptr gps = onWorker([&] { return m_readers.getGPSInfoForCourse(course); });
    ASSERT_EQ(gps->numberOfChilds(), 1);
    const ZRDataItem::Ptr record = gps->children().front();
    EXPECT_EQ(record->stringProperty("golf_courses_id"), d.courseId);
    ASSERT_EQ(record->numberOfChilds(), 2);
    const ZRDataItem::Ptr first = record->children().front();
    EXPECT_EQ(first->stringProperty("number"), "1");
    // Hole 1's front was seeded at 50.9+1, which reads back with six decimals.
    EXPECT_EQ(first->stringProperty("lat_gps_front"), "51.900000");
    EXPECT_EQ(first->stringProperty("long_gps_center"), "6.910000");
    // A point that is not there reads as 0.
    EXPECT_EQ(first->stringProperty("lat_gps_back"), "0.000000");

    // Holes of the active tees of all the club's courses.
    EXPECT_EQ(onWorker([&] { return m_readers.getTotalNumberOfHoles(d.clubId); }), 6);
}

// The tee is inactive, so its holes leave the shared club's count of 6 unchanged whatever order
// the tests run in.
TEST_F(ContentReadersTest, ListsPageThroughMoreThanOneAnswer)
{
    const Directory &d = Directory::shared();
    Seeder seeder;
    const QString teeId = seeder.create("golf_courses_data",
        { { "golf_courses_id", pointerTo("golf_courses", d.courseId) }, { "active", 0 } });
    QList<QJsonObject> holes;
    for (int i = 0; i < 1005; ++i)
        holes.append({ { "golf_courses_data_id", pointerTo("golf_courses_data", teeId) }, { "number", i } });
    // 1005 holes, so a count of 1005 shows that every page of the answer was joined.
    Seeder::createMany("golf_courses_holes", holes);

    std::optional<int> count;
    m_readers.getHoleDetailsForActiveCourse(teeId, [&](ZRDataItem::Ptr list, const ParseError &error) {
        EXPECT_FALSE(error.isError());
        count = list->numberOfChilds();
        if (list->numberOfChilds() > 0) {
            // The tee comes along as the backend gives it.
            const QVariantMap tee = list->children().front()->objectProperty("golf_courses_data_id").toMap();
            EXPECT_EQ(tee.value("objectId").toString(), teeId);
        }
    });
    // A longer wait than the default, for reading 1005 objects.
    ASSERT_TRUE(waitUntil([&] { return count.has_value(); }, 60000));
    EXPECT_EQ(*count, 1005);
}

// The holes of a club come through one find whose subqueries match its
// courses and their active tees without a page of their own: a club of 100
// courses with two tees each (300 objects) gets every hole, page by page.
TEST_F(ContentReadersTest, AClubOfManyCoursesAndTeesGetsAllItsHoles)
{
    Seeder seeder;
    const QString clubId
        = seeder.create("golf_clubs", { { "full_official_name", "Golfpark Many Courses (sample)" } });
    // Each course is its own object with the same fields; createMany returns their ids in order.
    const QStringList courseIds = Seeder::createMany("golf_courses",
        QList<QJsonObject>(
            100, { { "golf_clubs_id", pointerTo("golf_clubs", clubId) }, { "name", "Course" } }));
    QList<QJsonObject> tees;
    for (const QString &courseId : courseIds) {
        for (int tee = 0; tee < 2; ++tee)
            tees.append({ { "golf_courses_id", pointerTo("golf_courses", courseId) }, { "active", 1 } });
    }
    // An inactive tee's holes do not count.
    tees.append({ { "golf_courses_id", pointerTo("golf_courses", courseIds.front()) }, { "active", 0 } });
    QList<QJsonObject> holes;
    // Two holes per tee gives 402 holes; without the inactive tee's 2, the expected count is 400.
    for (const QString &teeId : Seeder::createMany("golf_courses_data", tees)) {
        for (int number : { 1, 2 })
            holes.append(
                { { "golf_courses_data_id", pointerTo("golf_courses_data", teeId) }, { "number", number } });
    }
    Seeder::createMany("golf_courses_holes", holes);

    EXPECT_EQ(onWorker([&] { return m_readers.getTotalNumberOfHoles(clubId); }), 400);
}

// Clubs near a place come nearest first, one page of them (the backend's
// default, 100): the 100th nearest is in the list, the next one is not.
TEST_F(ContentReadersTest, ClubsNearAPlaceComeNearestFirstOnePageOfThem)
{
    // A place in the open southern Pacific, new for each run: no other club
    // is anywhere near.
    QRandomGenerator *random = QRandomGenerator::global();
    // The place lies between latitudes -50 and -30 and longitudes -140 and -120.
    const double latitude = -50 + random->bounded(20.0);
    const double longitude = -140 + random->bounded(20.0);
    const QString tag = QString::number(random->generate() % 100000);
    // One degree of latitude on the sphere of the backend's distances (6,371 km).
    constexpr double kKmPerDegree = 111.195;
    // kmNorth is turned into degrees of latitude on the same meridian; for example, 30 km is 30 /
    // 111.195, about 0.2698 degrees.
    const auto clubAt = [&](const QString &name, double kmNorth) {
        const double north = latitude + kmNorth / kKmPerDegree;
        return QJsonObject { { "full_official_name", name + " " + tag }, { "club_location", latLng(north, longitude) },
            { "location", geoPoint(north, longitude) } };
    };
    QList<QJsonObject> clubs { clubAt("At the place", 0), clubAt("A kilometre away", 1) };
    // The 97 clubs lie 10, 10.1, up to 19.6 km away. With the two nearer clubs and the one at 30
    // km that makes 100, so the club at 31 km is the 101st.
    for (int i = 0; i < 97; ++i)
        clubs.append(clubAt(QStringLiteral("Around %1").arg(i), 10 + i * 0.1));
    clubs << clubAt("At the edge", 30) << clubAt("Outside", 31);
    // Stored in no particular order.
    std::shuffle(clubs.begin(), clubs.end(), *random);
    Seeder::createMany("golf_clubs", clubs);

    const ZRDataItem::Ptr near = onWorker([&] { return m_readers.getClubDataListWithIn(latitude, longitude); });
    ASSERT_EQ(near->numberOfChilds(), 100);
    const ZRDataItem::List found = near->children();
    EXPECT_EQ(found.front()->stringProperty("full_official_name"), "At the place " + tag);
    EXPECT_EQ(found.at(1)->stringProperty("full_official_name"), "A kilometre away " + tag);
    EXPECT_EQ(found.back()->stringProperty("full_official_name"), "At the edge " + tag);
    // All lie north of the place on its meridian: nearer is further south.
    for (size_t i = 1; i < found.size(); ++i)
        ASSERT_LT(found.at(i - 1)->stringProperty("lat").toDouble(), found.at(i)->stringProperty("lat").toDouble())
            << "place " << i;
}

TEST_F(ContentReadersTest, AFailingBackendGivesEmptyListsAndTheError)
{
    // Nothing listens on port 1 of the loopback address, so each request to it fails; m_live is
    // configured again to take up the new URL.
    AppConfig::shared().setOverride(ParseSettings::kServerUrl, "http://127.0.0.1:1/parse");
    m_live.configure(ParseConfiguration::liveAccount());
    // The blocking forms give an empty list and 0, while the background form below also passes on
    // the error.
    EXPECT_EQ(onWorker([&] { return m_readers.getClubDataListFor("Golf"); })->numberOfChilds(), 0);
    EXPECT_EQ(onWorker([&] { return m_readers.getTotalNumberOfHoles("x"); }), 0);
    std::optional<ParseError> error;
    m_readers.getCourseDataProperties("x", [&](ZRDataItem::Ptr list, const ParseError &e) {
        EXPECT_EQ(list->numberOfChilds(), 0);
        error = e;
    });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(error->isError());
}

TEST_F(ContentReadersTest, HelpTextsAreImportedOnlyWithTheAdministrativeKey)
{
    // Without the key nothing is written, and a user's session cannot write either.
    AppConfig::shared().setOverride(ParseSettings::kContentAdministrativeKey, QString());
    // With the key empty, the import is expected to report failure.
    EXPECT_FALSE(onWorker([&] { return m_readers.insertSupportDataWith(); }));
    // Configured from the content account without an administrative key; the direct write through
    // it is refused.
    m_content.configure(ParseConfiguration::contentAccount());
    const ParseReply forged = onWorker([&] {
        return m_content.request("POST", "classes/FAQ_Data", {}, { { "category", "GPS" } }, false);
    });
    EXPECT_FALSE(forged.ok());

    AppConfig::shared().setOverride(ParseSettings::kContentAdministrativeKey, ParseBackend::shared().masterKey());
    ASSERT_TRUE(onWorker([&] { return m_readers.insertFAQDataWith(); }));
    ASSERT_TRUE(onWorker([&] { return m_readers.insertSupportDataWith(); }));

    // The update writes one file per category, merged by id and update time.
    ASSERT_TRUE(onWorker([&] { return m_readers.updateFAQData(); }));
    // Read through a static member, with no client, after the update.
    const ZRDataItem::Ptr gps = ContentReaders::getFAQDataForCategory("GPS");
    ASSERT_TRUE(gps);
    // One entry per language (the sample files hold one GPS question each).
    ASSERT_EQ(gps->numberOfChilds(), 10);
    const ZRDataItem::Ptr german = gps->children().at(2);
    EXPECT_EQ(german->stringProperty("language"), "de");
    EXPECT_EQ(german->stringProperty("question_short_title"), "Accuracy (de)");
    EXPECT_EQ(german->integerProperty("order"), 1);
    EXPECT_TRUE(german->booleanProperty("answertype_text"));
    EXPECT_EQ(german->stringProperty("related_question"), "");
    EXPECT_TRUE(german->dateProperty("UpdateDate").isValid());

    bool done = false;
    m_readers.updateSupportDataWithBlock([&](bool success) {
        EXPECT_TRUE(success);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const ZRDataItem::Ptr support = ContentReaders::getSuppoerEmailDataForLanguage("fi");
    ASSERT_TRUE(support);
    EXPECT_EQ(support->stringProperty("subject_support_request"), "Support request (fi)");
    // A language with no support entry gives a null item.
    EXPECT_FALSE(ContentReaders::getSuppoerEmailDataForLanguage("vi"));
}

TEST(ContentMergeTest, SameTimeIsKeptChangedIsRefilledNewIsAppendedLocalStays)
{
    // A local item with id, update time and title, as a merge target.
    const auto record = [](const QString &id, const QString &time, const QString &title) {
        auto item = ZRDataItem::create();
        item->addStringProperty("ObjectId", id);
        item->addDateProperty("UpdateDate", QDateTime::fromString(time, Qt::ISODateWithMs));
        item->addStringProperty("question_short_title", title);
        return item;
    };
    const auto object = [](const QString &id, const QString &time, const QString &title) {
        return QJsonObject { { "objectId", id }, { "updatedAt", time }, { "question_short_title", title },
            { "related_question", QJsonArray { "a", "b" } } };
    };
    auto list = ZRDataItem::create();
    list->addChild(record("A", "2024-01-01T10:00:00.000Z", "local A"));
    list->addChild(record("B", "2024-01-01T10:00:00.000Z", "local B"));
    list->addChild(record("L", "2024-01-01T10:00:00.000Z", "local only"));
    // A is at the same time and stays local; B is one millisecond newer and is refilled from the
    // server; L exists only locally and stays; C is new and is appended after the existing items,
    // which keep their places.
    ContentReaders::merge(list,
        { object("B", "2024-02-01T10:00:00.001Z", "new B"), object("A", "2024-01-01T10:00:00.000Z", "server A"),
            object("C", "2024-03-01T10:00:00.000Z", "new C") },
        &ContentReaders::addOrUpdateFAQItem);
    QStringList titles;
    for (const ZRDataItem::Ptr &item : list->children())
        titles << item->stringProperty("ObjectId") + "=" + item->stringProperty("question_short_title");
    EXPECT_EQ(titles, QStringList({ "A=local A", "B=new B", "L=local only", "C=new C" }));
    // The server's array ["a","b"] is stored as the text "a,b".
    EXPECT_EQ(list->children().at(1)->stringProperty("related_question"), "a,b");
}

TEST(ContentValuesTest, LanguageNumbersAndValueTexts)
{
    // 0 and 11 give no code, while 1, 3, 8 and 10 give en, de, no and fi.
    const std::pair<int, const char *> languages[]
        = { { 0, "" }, { 1, "en" }, { 3, "de" }, { 8, "no" }, { 10, "fi" }, { 11, "" } };
    for (const auto &[number, code] : languages)
        EXPECT_EQ(ContentReaders::getLang(number), QString::fromLatin1(code)) << number;
    // A whole number is written without decimals, true as "1", and null and undefined as empty
    // text.
    EXPECT_EQ(ContentReaders::textOf(QJsonValue(18.0)), "18");
    EXPECT_EQ(ContentReaders::textOf(QJsonValue(71.3)), "71.3");
    EXPECT_EQ(ContentReaders::textOf(QJsonValue(true)), "1");
    EXPECT_EQ(ContentReaders::textOf(QJsonValue()), "");
    EXPECT_EQ(ContentReaders::textOf(QJsonValue(QJsonValue::Undefined)), "");
}

} // namespace

// Readers destroyed while their background reads wait on a server that
// never answers: the reads stop (rather than run out their long time-out
// on the destroyed readers), the destruction returns soon, each caller
// hears back once, and no warning is logged.
class ContentReadersStopTest : public TestSandbox
{
protected:
    // Processes events in 20 ms slices until done holds, for at most 10 s, so that queued calls
    // and network events run on this thread between checks.
    template <typename Done> static bool waitUntil(Done done)
    {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(ContentReadersStopTest, DestroyingTheReadersMidReadStopsTheReadsAtOnce)
{
    // Collects the Qt messages logged during the test, checked at the end for warnings.
    QtMessages messages;
    SilentServer server;
    ParseClient client;
    client.configure({ "app", "key", server.url("http", "/parse") });
    // With a 120 s time-out, only the stop can end the reads within the 10 s checked below.
    client.setTimeoutSeconds(120);
    // One client serves as all three of the readers' clients.
    auto readers = std::make_unique<ContentReaders>(client, client, client);
    int completions = 0;
    readers->getClubDataListFor("Golf", [&](ZRDataItem::Ptr, const ParseError &) { ++completions; });
    readers->getHoleDetailsForActiveCourse("tee", [&](ZRDataItem::Ptr, const ParseError &) { ++completions; });
    // Both reads have connected, so the readers are destroyed while they wait.
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2; }));

    QElapsedTimer clock;
    clock.start();
    readers.reset();
    EXPECT_LT(clock.elapsed(), 10000);
    // Both connections are closed by the stop.
    EXPECT_TRUE(waitUntil([&] { return server.open() == 0; }));
    // Each caller hears back once, with the stop as its error.
    MainQueue::drain();
    EXPECT_EQ(completions, 2);
    // Still two connections, so the stopped reads were not retried.
    EXPECT_EQ(server.connections(), 2);
    // Stopped, not failed: nothing for the console.
    for (const QString &message : messages.all())
        EXPECT_FALSE(message.startsWith(QLatin1String("W "))) << message.toStdString();
}
