/*
 * Tests the geocoding client in two layers: parseReply and requestUrl on their own, then
 * addressLocation end to end against the loopback server's geocoding endpoint. parseReply takes
 * the first result's geometry.location and yields a coordinate only when lat and lng both read as
 * finite numbers within the earth's range. requestUrl builds the lookup URL from the configured
 * base URL and the address. GeocodingServiceTest reuses the directory setup and then points the
 * geocoding base URL, with a 2 s timeout, at the loopback server.
 */
#include "GeocodingClient.h"
#include "DirectoryTestSupport.h"
#include "MapSettings.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

TEST(GeocodingReplyTest, FirstResultsPositionOrNone)
{
    struct Case
    {
        const char *reply;
        std::optional<GeoCoordinate> expected;
    };
    // Only the first of the two results counts; a number given as text is read even with a leading
    // blank; a results object instead of an array, a missing lng, a word or a boolean all give
    // none, as do a lat past 90, NaN and a lng past 180.
    const Case cases[] = {
        { R"({"results":[{"geometry":{"location":{"lat":52.3759,"lng":9.732}}},)"
          R"({"geometry":{"location":{"lat":1,"lng":2}}}],"status":"OK"})",
            GeoCoordinate { 52.3759, 9.732 } },
        // Texts holding numbers count, as the reply's readers take them.
        { R"({"results":[{"geometry":{"location":{"lat":" -33.5","lng":"151.25"}}}]})",
            GeoCoordinate { -33.5, 151.25 } },
        { R"({"results":[],"status":"ZERO_RESULTS"})", std::nullopt },
        { R"({"results":{"geometry":{"location":{"lat":1,"lng":2}}}})", std::nullopt },
        { R"({"results":[{"geometry":{"location":{"lat":52.1}}}]})", std::nullopt },
        { R"({"results":[{"geometry":{"location":{"lat":"north","lng":9}}}]})", std::nullopt },
        { R"({"results":[{"geometry":{"location":{"lat":true,"lng":9}}}]})", std::nullopt },
        // Off the earth: no pin rather than one in the wrong place.
        { R"({"results":[{"geometry":{"location":{"lat":91,"lng":9}}}]})", std::nullopt },
        { R"({"results":[{"geometry":{"location":{"lat":"nan","lng":9}}}]})", std::nullopt },
        { R"({"results":[{"geometry":{"location":{"lat":10,"lng":-180.5}}}]})", std::nullopt },
        { "", std::nullopt },
        { "<html>busy</html>", std::nullopt },
        { R"([{"lat":1,"lng":2}])", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(GeocodingClient::parseReply(c.reply), c.expected);
    }
}

TEST(GeocodingRequestTest, AddressIsOneEncodedValueWithItsBlanks)
{
    // The override is cleared right after building the URL so that no later test sees it; the base
    // has no trailing slash and still gets "/maps/api/geocode/json" appended.
    AppConfig::shared().setOverride(MapSettings::kGeocodingBaseUrl, "https://geo.example/base");
    // The ampersand, equals sign, hash and newlines must all stay inside the address value; the
    // embedded "sensor=true" must not become a second sensor item.
    const QString address = QStringLiteral("Heath Road 12\n \nHannover&sensor=true#x");
    const QUrl url = GeocodingClient::requestUrl(address);
    AppConfig::shared().clearOverrides();

    EXPECT_EQ(url.toString(QUrl::RemoveQuery), "https://geo.example/base/maps/api/geocode/json");
    // sensor=false comes first, and blank, newline, ampersand, equals sign and hash are escaped as
    // %20, %0A, %26, %3D and %23.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
        "sensor=false&address=Heath%20Road%2012%0A%20%0AHannover%26sensor%3Dtrue%23x");
    const QUrlQuery query(url);
    EXPECT_EQ(query.allQueryItemValues("sensor"), QStringList { "false" });
    EXPECT_EQ(query.queryItemValue("address", QUrl::FullyDecoded), address);
}

class GeocodingServiceTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        // Stops early if the base setup failed, so no overrides are laid over a broken server.
        DirectoryServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        // This base ends in a slash, yet the path checked below is
        // "/geocoding/maps/api/geocode/json", with no doubled slash.
        AppConfig::shared().setOverride(MapSettings::kGeocodingBaseUrl, s_server->baseUrl() + "/geocoding/");
        AppConfig::shared().setOverride(MapSettings::kGeocodingTimeout, "2");
    }
};

TEST_F(GeocodingServiceTest, FindsSampleClubsAndSendsTheAddressWhole)
{
    // Both address forms the map sends: the one-line postal address and the
    // three-line street address.
    const QString postal = QStringLiteral("Heath Road 12,30159,Hannover,Lower Saxony,Germany");
    const auto alder = GeocodingClient::addressLocation(postal);
    ASSERT_TRUE(alder);
    EXPECT_DOUBLE_EQ(alder->latitude, 52.3759);
    EXPECT_DOUBLE_EQ(alder->longitude, 9.732);

    const QString lines = QStringLiteral("Seestrasse 88\n \nKüsnacht");
    const auto zurich = GeocodingClient::addressLocation(lines);
    ASSERT_TRUE(zurich);
    EXPECT_DOUBLE_EQ(zurich->latitude, 47.3182);
    EXPECT_DOUBLE_EQ(zurich->longitude, 8.584);

    // Exactly two requests, one per lookup.
    const QJsonArray requests = server().requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].toObject().value("path").toString(), "/geocoding/maps/api/geocode/json");
    // The logged query must hold the whole address after "address=", commas and newlines included,
    // so it travels as one value.
    EXPECT_TRUE(requests[0].toObject().value("query").toString().contains("address=" + postal));
    EXPECT_TRUE(requests[1].toObject().value("query").toString().contains("address=" + lines));
}

TEST_F(GeocodingServiceTest, UnknownAddressesAndFailuresGiveNoPosition)
{
    // A club without a stored position, and an address of no club.
    EXPECT_FALSE(GeocodingClient::addressLocation("Đường Thanh Niên 1\n \nHà Nội"));
    // Addresses the server doesn't know give no position.
    EXPECT_FALSE(GeocodingClient::addressLocation("Nowhere Lane 1, Atlantis"));

    const QString known = QStringLiteral("Heath Road 12,30159,Hannover,Lower Saxony,Germany");
    // A 503 status, a cut-off body and an empty body each give no position; resetting first clears
    // the previous fault.
    for (const char *mode : { "status", "truncate", "empty" }) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(server().reset());
        ASSERT_TRUE(server().setFault("/geocoding/", mode, 503));
        EXPECT_FALSE(GeocodingClient::addressLocation(known));
    }
    ASSERT_TRUE(server().reset());
    ASSERT_TRUE(server().setFault("/geocoding/", "silent"));
    // In "silent" mode the server never answers, so the lookup has to give up on the 2 s timeout,
    // well under 5 s.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(GeocodingClient::addressLocation(known));
    EXPECT_LT(timer.elapsed(), 5000);

    // A reply larger than the limit is dropped as it arrives.
    ASSERT_TRUE(server().reset());
    // A 40-byte limit is smaller than the reply, so the reply is dropped; the fixture's TearDown
    // clears this override.
    AppConfig::shared().setOverride(MapSettings::kGeocodingMaxBodyBytes, "40");
    EXPECT_FALSE(GeocodingClient::addressLocation(known));
}
