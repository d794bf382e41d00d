/*
 * Tests the hotel list in two layers. HotelList::filterHotels turns the raw bytes of the hotel
 * file and a club id into a ZRDataItem whose children are that club's hotels, or into no value
 * when the bytes are not JSON. ParseService's hotel calls fetch that file from the loopback
 * program and answer for one club at a time. The service tests point the hotel address at the
 * loopback program in SetUp. They run each asynchronous call by pumping the Qt event loop until
 * its block has run, and count the program's logged requests to see how often the file was
 * downloaded.
 */
#include "HotelList.h"
#include "AppConfig.h"
#include "LoopbackServerTest.h"
#include "ParseService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Collects each child's "hotel_name" in child order. A null item gives an empty list, so a fetch
// that failed can be compared without a separate null check.
QStringList names(const ZRDataItem::Ptr &hotels)
{
    QStringList list;
    if (hotels) {
        for (const ZRDataItem::Ptr &hotel : hotels->children())
            list << hotel->stringProperty("hotel_name");
    }
    return list;
}

template <typename Done> bool waitUntil(Done done, int milliseconds = 15000)
{
    // Runs queued events in slices of at most 10 ms until done() holds or the deadline passes.
    // done() is asked once more at the end, so an answer that lands in the last slice still counts
    // as arrived.
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// The hotel file as the club screen reads it: a JSON array of every club's
// hotels, kept by club id as a string and ordered by "sort_order".
TEST(HotelListReadTest, KeepsTheClubsHotelsInTheirOrder)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        QString clubId;
        std::optional<QStringList> expected; // none: the file is no JSON
    };
    // The cases pin the reading rules. Ids are matched as exact strings, so the number 7 and "007"
    // both miss "7". A sort_order that is not a number reads as 0 and so sorts first. Equal orders
    // keep the file's order. Only objects inside a top-level array are read.
    const QList<Case> cases {
        { "ordered by sort_order",
            R"([{"quarnsuiteID":"7","hotel_name":"C","sort_order":3},{"quarnsuiteID":"7","hotel_name":"A","sort_order":1},
                {"quarnsuiteID":"8","hotel_name":"other club","sort_order":0},{"quarnsuiteID":"7","hotel_name":"B","sort_order":2}])",
            "7", QStringList { "A", "B", "C" } },
        { "equal orders keep the file's order",
            R"([{"quarnsuiteID":"7","hotel_name":"first","sort_order":1},{"quarnsuiteID":"7","hotel_name":"second","sort_order":1}])",
            "7", QStringList { "first", "second" } },
        { "a number id never matches",
            R"([{"quarnsuiteID":7,"hotel_name":"number"},{"quarnsuiteID":"7","hotel_name":"text"}])", "7",
            QStringList { "text" } },
        { "an id is compared as text", R"([{"quarnsuiteID":"007","hotel_name":"padded"}])", "7",
            QStringList {} },
        { "a sort_order that is no number counts as 0",
            R"([{"quarnsuiteID":"7","hotel_name":"B","sort_order":1},{"quarnsuiteID":"7","hotel_name":"A","sort_order":"9"}])",
            "7", QStringList { "A", "B" } },
        { "entries that are no objects are skipped",
            R"([3,"x",null,[],{"quarnsuiteID":"7","hotel_name":"kept"}])", "7", QStringList { "kept" } },
        { "an empty array holds no hotels", "[]", "7", QStringList {} },
        { "an object holds no hotels", R"({"quarnsuiteID":"7","hotel_name":"object"})", "7", QStringList {} },
        { "broken JSON", R"([{"quarnsuiteID":"7",)", "7", std::nullopt },
        { "no bytes", "", "7", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ZRDataItem::Ptr> hotels = HotelList::filterHotels(c.json, c.clubId);
        // ASSERT ends the whole test at the first case whose verdict is wrong, because the check
        // below would dereference an empty expectation.
        ASSERT_EQ(hotels.has_value(), c.expected.has_value());
        if (hotels) {
            EXPECT_EQ(names(*hotels), *c.expected);
        }
    }
}

TEST(HotelListReadTest, TextsOfOtherTypesBecomeEmpty)
{
    const std::optional<ZRDataItem::Ptr> hotels = HotelList::filterHotels(
        R"([{"quarnsuiteID":"7","hotel_name":42,"hotel_distance":"1 km","logo_image":null,"sort_order":2.9}])",
        "7");
    ASSERT_TRUE(hotels.has_value());
    const ZRDataItem::Ptr hotel = (*hotels)->childrenAtIndex(0);
    ASSERT_TRUE(hotel);
    // A number in hotel_name and a null logo_image both read as empty text. A hotel_URL missing
    // from the entry is still present as an empty property.
    EXPECT_EQ(hotel->stringProperty("hotel_name"), "");
    EXPECT_EQ(hotel->stringProperty("hotel_distance"), "1 km");
    EXPECT_TRUE(hotel->hasProperty("hotel_URL"));
    EXPECT_EQ(hotel->stringProperty("hotel_URL"), "");
    EXPECT_EQ(hotel->stringProperty("logo_image"), "");
    // 2.9 reads as 2, so the fraction is dropped, not rounded to 3.
    EXPECT_EQ(hotel->integerProperty("sort_order"), 2);
}

// The hotel operations of ParseService against the loopback program's
// sample hotel list.
class HotelServiceTest : public LoopbackServerTest
{
protected:
    void SetUp() override
    {
        LoopbackServerTest::SetUp();
        // A fatal failure in the base SetUp stops here, before s_server is used.
        if (HasFatalFailure())
            return;
        // Every hotel request in these tests goes to the loopback program's sample file. TearDown
        // clears both overrides so they don't reach later tests.
        AppConfig::shared().setOverride(
            HotelSettings::kUrl, s_server->baseUrl() + "/hotels/test/hotels3.json");
        AppConfig::shared().setOverride(HotelSettings::kTimeout, "2");
    }
    void TearDown() override
    {
        LoopbackServerTest::TearDown();
        AppConfig::shared().clearOverrides();
    }

    static std::pair<bool, ParseError> check(const QString &clubId)
    {
        // Owned by the block too, so a late answer has somewhere to go.
        const auto answer = std::make_shared<std::optional<std::pair<bool, ParseError>>>();
        ParseService::sharedInstance().checkAvailalbeHotelsForClub(
            clubId, [answer](bool flag, const ParseError &error) { *answer = { flag, error }; });
        EXPECT_TRUE(waitUntil([&] { return answer->has_value(); }));
        // If no answer comes in time, the failed EXPECT is recorded and a default pair is
        // returned, with false and a default ParseError, so the test can go on.
        return answer->value_or(std::pair<bool, ParseError> {});
    }

    static std::pair<ZRDataItem::Ptr, ParseError> fetch(const QString &clubId)
    {
        const auto answer = std::make_shared<std::optional<std::pair<ZRDataItem::Ptr, ParseError>>>();
        ParseService::sharedInstance().fetchClubHotelsForClub(
            clubId, [answer](const ZRDataItem::Ptr &hotels, const ParseError &error) { *answer = { hotels, error }; });
        EXPECT_TRUE(waitUntil([&] { return answer->has_value(); }));
        return answer->value_or(std::pair<ZRDataItem::Ptr, ParseError> {});
    }

    // Counts the requests the loopback program logged under "/hotels/test/", which is how many
    // times the hotel file was downloaded.
    static int downloads() { return int(server().requestedPaths("/hotels/test/").size()); }
};

TEST_F(HotelServiceTest, AnswersForEachClubFromOneDownload)
{
    EXPECT_TRUE(check("1042").first);
    const auto [hotels, error] = fetch("1042");
    EXPECT_FALSE(error.isError());
    EXPECT_EQ(names(hotels),
        QStringList({ "Lakeside Hotel Hannover (Sample)", "Pension Kiefernwald (Beispiel)",
            "Heath Inn (Sample)", "Hotel Without Logo (Sample)" }));
    // Logos named relative to the program come as its addresses.
    EXPECT_EQ(hotels->childrenAtIndex(0)->stringProperty("logo_image"),
        s_server->baseUrl() + "/hotels/logos/lakeside.png");

    // The entry with a number for its club id is not the club's.
    EXPECT_EQ(names(fetch("1043").first), QStringList({ "Seehotel am Zürichsee (Beispiel)" }));
    // Club 1044 has no hotels. The check answers false with no error, and the fetch gives an empty
    // list rather than a null item.
    const auto [none, noError] = check("1044");
    EXPECT_FALSE(none);
    EXPECT_FALSE(noError.isError());
    EXPECT_EQ(fetch("1044").first->numberOfChilds(), 0);

    // Every screen of the run asked; the file was downloaded once.
    EXPECT_EQ(downloads(), 1);
}

TEST_F(HotelServiceTest, AFailedDownloadIsReportedAndTriedAgain)
{
    // The fault set here makes the first hotel download fail with status 503.
    ASSERT_TRUE(server().setFault("/hotels/", "status", 503, 0, 1));
    const auto [flag, error] = check("1042");
    EXPECT_FALSE(flag);
    EXPECT_TRUE(error.isError());
    // The failed download was not kept, so this fetch downloads again and gets all four of club
    // 1042's hotels. That makes two requests in all.
    const auto [hotels, fetchError] = fetch("1042");
    EXPECT_FALSE(fetchError.isError());
    EXPECT_EQ(hotels->numberOfChilds(), 4);
    EXPECT_EQ(downloads(), 2);
}

TEST_F(HotelServiceTest, ATruncatedFileIsAnErrorAndNotKept)
{
    ASSERT_TRUE(server().setFault("/hotels/", "truncate", 200, 0, 1));
    // A truncated file yields a null list together with an error. Because it was not kept, the
    // following check downloads again and finds the club's hotels.
    const auto [broken, parseError] = fetch("1042");
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(parseError.isError());
    EXPECT_TRUE(check("1042").first);
}

TEST_F(HotelServiceTest, RefusesAnAddressThatIsNeitherHttpsNorThisMachine)
{
    AppConfig::shared().setOverride(HotelSettings::kUrl, "http://hotels.example/test/hotels3.json");
    // A plain http address on another host is refused with kConnectionFailed, and the loopback
    // program never sees a request.
    const auto [flag, error] = check("1042");
    EXPECT_FALSE(flag);
    EXPECT_EQ(error.code, ParseError::kConnectionFailed);
    EXPECT_EQ(downloads(), 0);
}
