/*
 * Tests the shared ServerRequest against the loopback directory service from DirectoryServiceTest.
 * The fixture supplies the raw request log, the suite's path prefix, the server and its control
 * switches. The first test compares the exact text each call sends. The next two check how replies
 * become ZRDataItem trees, and how the callback form reports whether anything was found. A fault
 * or control switch is armed just before the call it should affect; the failure test shows that
 * switch is used up by that one request. The static reply helpers are tested without the server.
 */
#include "ServerRequest.h"
#include "DirectoryTestSupport.h"

#include <functional>

class ServerRequestTest : public DirectoryServiceTest
{
};

TEST_F(ServerRequestTest, EveryCallSendsItsEndpointWithEachValueEncodedOnItsOwn)
{
    // The instance is shared across tests, so each check reads only what its own call adds.
    const ServerRequest &request = ServerRequest::sharedInstanceOf();
    // Discards the reply, so the callback-form calls can be run just for the request they send.
    const auto ignore = [](ZRDataItem::Ptr, bool) {};
    struct Case
    {
        std::function<void()> call;
        QString target;
    };
    // Each case pairs a call with the exact path and query it must send after the suite prefix.
    const Case cases[] = {
        { [&] { request.getListOfClubs("Old Course", 1); },
            "ws/golfClubsSearch.php?search_keyword=Old%20Course&module=1" },
        { [&] { request.getListOfClubs(QString::fromUtf8("Zürich"), 2); },
            "ws/golfClubsSearch.php?search_keyword=Z%C3%BCrich&module=2" },
        // A keyword cannot add or override a parameter.
        { [&] { request.getListOfClubs("a&module=2#x?y=\"b c\"", 1); },
            "ws/golfClubsSearch.php?search_keyword=a%26module%3D2%23x%3Fy%3D%22b%20c%22&module=1" },
        { [&] { request.getListOfClubsByID("1042", 1); }, "ws/getGolfClubById.php?id=1042&module=1" },
        { [&] { request.getCoursesForClub("1042", 0); }, "ws/golfCourses.php?golf_clubs_id=1042&module=0" },
        { [&] { request.getClub("1043", 2); }, "ws/golfCourses.php?golf_clubs_id=1043&module=2" },
        { [&] { request.getScorecardForCourse("2001"); },
            "ws/golfCourses-Meter-Par-HC.php?golf_courses_id=2001" },
        { [&] { request.getGPSForCourse("2001"); }, "ws/golfCoursesHolesGPS.php?golf_courses_id=2001" },
        { [&] { request.getListOfNearestClubs(8.5f, 47.25f, 2); },
            "ws/nearestGolfClubsSearch.php?long=8.500000&lat=47.250000&module=2" },
        // A 32-bit float keeps about seven digits: 9.732 is 9.73200035...
        { [&] { request.getListOfNearestClubs(9.732f, -52.3759f, 1); },
            "ws/nearestGolfClubsSearch.php?long=9.732000&lat=-52.375900&module=1" },
        { [&] { request.getListOfCountires(ignore); }, "api/getCountryList.php" },
        { [&] { request.getListOfRegionForCountry("Germany", ignore); },
            "api/getRegionList.php?sCountryName=Germany" },
        { [&] { request.getListOfClubForCountry("Germany", "", ignore); },
            "api/getClubsByParam.php?sCountryName=Germany" },
        { [&] { request.getListOfClubForCountry("Germany", "Lower Saxony", ignore); },
            "api/getClubsByParam.php?sCountryName=Germany&sRegionName=Lower%20Saxony" },
    };
    // Cases run in order against the same request log.
    for (const Case &c : cases) {
        // Tags any failure in this pass with the expected target.
        SCOPED_TRACE(c.target.toStdString());
        // Counting before and after proves each call sends exactly one request.
        const int before = rawRequests().size();
        c.call();
        const QStringList sent = rawRequests();
        ASSERT_EQ(sent.size(), before + 1);
        // The whole string must match, so parameter order, the six-decimal float form (8.5 becomes
        // 8.500000) and every escape all count.
        EXPECT_EQ(sent.last(), suite() + c.target);
    }
}

TEST_F(ServerRequestTest, KeywordSearchFindsClubsByTheirOwnWords)
{
    const ServerRequest &request = ServerRequest::sharedInstanceOf();
    // "&" and non-ASCII letters reach the service as typed.
    const ZRDataItem::Ptr ampersand = request.getListOfClubs("Golf & Country", 1);
    // Stops here on a null root instead of dereferencing it below.
    ASSERT_TRUE(ampersand);
    ASSERT_EQ(ampersand->numberOfChilds(), 1);
    const ZRDataItem::Ptr club = ampersand->childrenAtIndex(0);
    EXPECT_EQ(club->stringProperty("id"), "1044");
    EXPECT_EQ(club->stringProperty("full_official_name"), "Golf & Country Club Lindenhof (Sample)");
    EXPECT_EQ(club->stringProperty("city_town"), "Bonn");
    // The logo address is absolute, built on the server's base URL.
    EXPECT_EQ(club->stringProperty("thumbnail"), server().baseUrl() + "/directory/logos/1044.jpg");
    // The root carries the reply status; "0" is what success() accepts.
    EXPECT_EQ(ampersand->stringProperty("statuscode"), "0");

    // A lower-case keyword still finds club 1043.
    const ZRDataItem::Ptr zurich = request.getListOfClubs(QString::fromUtf8("zürich"), 1);
    ASSERT_TRUE(zurich);
    ASSERT_EQ(zurich->numberOfChilds(), 1);
    EXPECT_EQ(zurich->childrenAtIndex(0)->stringProperty("id"), "1043");

    // Nothing found is an empty root, not a failure.
    const ZRDataItem::Ptr none = request.getListOfClubs("no such club", 1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->numberOfChilds(), 0);

    // Nearest first, with the distance in miles: Zürichsee lies about 6 miles
    // from 8.5 E, 47.25 N.
    const ZRDataItem::Ptr near = request.getListOfNearestClubs(8.5f, 47.25f, 2);
    ASSERT_TRUE(near);
    // At least two results, so the order of the first one means something.
    ASSERT_GE(near->numberOfChilds(), 2);
    EXPECT_EQ(near->childrenAtIndex(0)->stringProperty("id"), "1043");
    // Allows 0.3 either side of the expected 6.1.
    EXPECT_NEAR(near->childrenAtIndex(0)->doubleProperty("distance"), 6.1, 0.3);
}

TEST_F(ServerRequestTest, ListCallsTellWhetherAnythingWasFound)
{
    const ServerRequest &request = ServerRequest::sharedInstanceOf();
    // Counts callback runs; ending at 4 proves each of the four callbacks had run once by the
    // final check.
    int calls = 0;
    request.getListOfClubForCountry("Germany", "", [&](ZRDataItem::Ptr root, bool found) {
        ++calls;
        ASSERT_TRUE(root);
        EXPECT_TRUE(found);
        EXPECT_EQ(root->numberOfChilds(), 3);
    });
    request.getListOfClubForCountry("Germany", "Lower Saxony", [&](ZRDataItem::Ptr root, bool found) {
        ++calls;
        ASSERT_TRUE(root);
        EXPECT_TRUE(found);
        EXPECT_EQ(root->numberOfChilds(), 1);
    });
    // An unknown country gives a root but found false, unlike a transport failure.
    request.getListOfRegionForCountry("Atlantis", [&](ZRDataItem::Ptr root, bool found) {
        ++calls;
        EXPECT_TRUE(root);
        EXPECT_FALSE(found);
    });
    // A 503 on the directory paths for the next request; the callback then gets neither a root nor
    // found.
    ASSERT_TRUE(server().setFault("/directory/", "status", 503, 0, 1));
    request.getListOfCountires([&](ZRDataItem::Ptr root, bool found) {
        ++calls;
        EXPECT_FALSE(root);
        EXPECT_FALSE(found);
    });
    EXPECT_EQ(calls, 4);
}

TEST_F(ServerRequestTest, FailedRepliesGiveNoneAndSayWhy)
{
    const ServerRequest &request = ServerRequest::sharedInstanceOf();
    struct Case
    {
        const char *label;
        // Arms one fault or control switch and reports whether the server accepted it.
        std::function<bool()> arm;
        const char *message;
    };
    const QString suitePrefix = suite();
    const Case cases[] = {
        { "500 without a body", [&] { return server().setFault(suitePrefix, "status", 500, 0, 1); },
            "Reason: HTTP status 500 (500)" },
        { "500 with an XML body", [&] { return control("errorWithXml", "", 1); },
            "Reason: HTTP status 500 (500)" },
        { "empty 200", [&] { return server().setFault(suitePrefix, "empty", 0, 0, 1); },
            "Reason: The reply was empty (200)" },
        { "truncated XML", [&] { return control("truncatedXml", "", 1); }, "Data was not parsed properly: " },
        // The shared switch cuts the body short of its announced length.
        { "transfer cut short", [&] { return server().setFault(suitePrefix, "truncate", 0, 0, 1); },
            "Data was not downloaded: " },
        { "wrong content", [&] { return control("wrongContent", "", 1); }, "Data was not parsed properly: " },
        { "slower than the time-out", [&] { return server().setFault(suitePrefix, "slow", 0, 4000, 1); },
            "Data was not downloaded: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.arm());
        // Created after arming, so it captures only this request's output.
        ConsoleCapture console;
        // Any of these failures makes the call return a null root.
        EXPECT_FALSE(request.getListOfClubsByID("1042", 1));
        // On failure, prints everything the console captured.
        EXPECT_TRUE(console.contains(c.message)) << console.lines().join('\n').toStdString();
        // The switch was used up: the next request is answered normally.
        const ZRDataItem::Ptr again = request.getListOfClubsByID("1042", 1);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->numberOfChilds(), 1);
    }

    // A reply with an empty container is an empty root, not a null one.
    ASSERT_TRUE(control("emptyContainer", "getGolfClubById", 1));
    const ZRDataItem::Ptr empty = request.getListOfClubsByID("1042", 1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numberOfChilds(), 0);

    // An RSS-shaped reply still yields its one club, since channel and item map onto container and
    // item.
    ASSERT_TRUE(control("rss", "getGolfClubById", 1));
    const ZRDataItem::Ptr rss = request.getListOfClubsByID("1042", 1);
    ASSERT_TRUE(rss);
    ASSERT_EQ(rss->numberOfChilds(), 1);
    EXPECT_EQ(rss->childrenAtIndex(0)->stringProperty("id"), "1042");
}

TEST_F(ServerRequestTest, ReplyHelpers)
{
    const ZRDataItem::Ptr reply = ZRDataItem::create();
    EXPECT_TRUE(ServerRequest::success(reply)); // a missing status reads as 0
    reply->addStringProperty("statuscode", "3");
    reply->addStringProperty("detailcode", "17");
    // A status code of 3 makes success() false.
    EXPECT_FALSE(ServerRequest::success(reply));
    EXPECT_EQ(ServerRequest::detailcode(reply), 17);
    // Element names are mapped: channel becomes container, message becomes item, item stays item.
    EXPECT_EQ(ServerRequest::validateElement("channel"), "container");
    EXPECT_EQ(ServerRequest::validateElement("message"), "item");
    EXPECT_EQ(ServerRequest::validateElement("item"), "item");
    // Space is %20 rather than +, and é is sent as its two UTF-8 bytes.
    EXPECT_EQ(
        ServerRequest::URLEncodeStringFromString(QString::fromUtf8("a b&c=d/é")), "a%20b%26c%3Dd%2F%C3%A9");
}
