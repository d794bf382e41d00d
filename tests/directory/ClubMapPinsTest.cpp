/*
 * Tests for `ClubMapPins` and `NearbyClubs`. The map side chooses a marker picture by number of
 * holes, turns a club list into pins and skips clubs without a usable position, and writes the
 * pins and their bounding area as JSON whose fields depend on `Mode`. It also builds address texts
 * and a script call whose arguments survive hostile text. The nearby side formats distances in km
 * or miles, chooses the unit by country code and writes the holes text through a plural callback.
 * The local `club` helper builds one club record with id, name, logo address, holes and position.
 */
#include "ClubMapPins.h"
#include "DirectoryKeys.h"
#include "Localization.h"
#include "NearbyClubs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace DirectoryKeys;

namespace {

ZRDataItem::Ptr club(
    const QString &id, const QString &holes, const QString &latitude, const QString &longitude)
{
    ZRDataItem::Ptr item = ZRDataItem::create();
    item->addStringProperty(kId, id);
    item->addStringProperty(kFullOfficialName, "Club " + id);
    item->addStringProperty(kThumbnail, "https://logos.example/" + id + ".jpg");
    // A null `holes` leaves the key out entirely, which the pin test uses to model a club with no
    // number of holes.
    if (!holes.isNull())
        item->addStringProperty(kTotalHoles, holes);
    item->addStringProperty(kLatitude, latitude);
    item->addStringProperty(kLongitude, longitude);
    return item;
}

} // namespace

TEST(ClubMapPinsTest, MarkerByNumberOfHoles)
{
    // The bands are 1–17 orange, 18–26 green and 27 and more blue. Zero or negative counts get no
    // marker.
    const std::pair<qint64, const char *> cases[]
        = { { -3, "" }, { 0, "" }, { 1, "Marker_orange" }, { 9, "Marker_orange" }, { 17, "Marker_orange" },
              { 18, "Marker_gruen" }, { 26, "Marker_gruen" }, { 27, "Marker_blau" }, { 36, "Marker_blau" } };
    for (const auto &[holes, marker] : cases)
        EXPECT_EQ(ClubMapPins::markerForHoles(holes), QString::fromLatin1(marker)) << holes;
}

TEST(ClubMapPinsTest, ResultListPinsSkipClubsWithoutPosition)
{
    ZRDataItem::Ptr list = ZRDataItem::create();
    list->addChild(club("1", "18", "52.5", "9.75"));
    list->addChild(club("2", "9", "  \n", "9.7"));
    list->addChild(club("3", "36", "47.25", ""));
    list->addChild(club("4", QString(), " 56.34 ", "-2.8"));
    // Club 2 has only whitespace as latitude, club 3 an empty longitude, and club 5 a latitude of
    // 95, beyond ±90. Only clubs 1 and 4 remain.
    list->addChild(club("5", "18", "95", "10"));

    const QList<SCPlaceMapAnnotation> pins = ClubMapPins::pinsFromClubs(list);
    ASSERT_EQ(pins.size(), 2);
    // `annotationId` is the record's id read as a number.
    EXPECT_EQ(pins[0].annotationId, 1);
    EXPECT_EQ(pins[0].objectLocation, (GeoCoordinate { 52.5, 9.75 }));
    EXPECT_EQ(pins[0].objectTitle, "Club 1");
    EXPECT_EQ(pins[0].objectImageName, "https://logos.example/1.jpg");
    EXPECT_TRUE(pins[0].objectSubtitle.isEmpty());
    EXPECT_EQ(pins[1].annotationId, 4);
    // The spaces around " 56.34 " are tolerated when the latitude is read.
    EXPECT_EQ(pins[1].objectLocation, (GeoCoordinate { 56.34, -2.8 }));

    const QJsonArray json = ClubMapPins::pinsJson(pins, ClubMapPins::Mode::ResultList);
    ASSERT_EQ(json.size(), 2);
    EXPECT_EQ(json[0].toObject().value("marker").toString(), "Marker_gruen");
    EXPECT_EQ(json[0].toObject().value("label").toString(), "18");
    // A club without a number of holes: no picture, label 0.
    EXPECT_EQ(json[1].toObject().value("marker").toString(), "");
    // The label is the hole count as text, "0" when the record has none.
    EXPECT_EQ(json[1].toObject().value("label").toString(), "0");
    EXPECT_DOUBLE_EQ(json[1].toObject().value("lng").toDouble(), -2.8);
    // The logo's address stays in the app.
    EXPECT_FALSE(QJsonDocument(json).toJson().contains("logos.example"));
    // Nearby mode leaves the marker field out entirely.
    EXPECT_FALSE(ClubMapPins::pinsJson(pins, ClubMapPins::Mode::Nearby)[0].toObject().contains("marker"));
}

TEST(ClubMapPinsTest, AreaIsTheBoxAroundThePins)
{
    const auto pin = [](double latitude, double longitude) {
        SCPlaceMapAnnotation annotation;
        annotation.objectLocation = { latitude, longitude };
        return annotation;
    };
    // No pins give an empty array, one pin gives a single point, and more give the south-west and
    // north-east corners.
    EXPECT_TRUE(ClubMapPins::areaJson({}).isEmpty());
    const QJsonArray one = ClubMapPins::areaJson({ pin(47.5, 8.25) });
    ASSERT_EQ(one.size(), 1);
    EXPECT_DOUBLE_EQ(one[0].toObject().value("lat").toDouble(), 47.5);
    EXPECT_DOUBLE_EQ(one[0].toObject().value("lng").toDouble(), 8.25);
    // Each corner takes its latitude and longitude from different pins.
    const QJsonArray box
        = ClubMapPins::areaJson({ pin(52.5, 9.75), pin(36.1, 13.0), pin(61.0, -8.5), pin(48.0, 2.0) });
    ASSERT_EQ(box.size(), 2);
    // The south-west corner takes the minimum latitude 36.1 from the second pin and the minimum
    // longitude −8.5 from the third.
    EXPECT_DOUBLE_EQ(box[0].toObject().value("lat").toDouble(), 36.1);
    EXPECT_DOUBLE_EQ(box[0].toObject().value("lng").toDouble(), -8.5);
    EXPECT_DOUBLE_EQ(box[1].toObject().value("lat").toDouble(), 61.0);
    EXPECT_DOUBLE_EQ(box[1].toObject().value("lng").toDouble(), 13.0);
}

TEST(ClubMapPinsTest, AddressTexts)
{
    ZRDataItem::Ptr item = ZRDataItem::create();
    item->addStringProperty("address_1", " Heath Road 12 ");
    item->addStringProperty("address_2", "Gate 3\n");
    item->addStringProperty("zip_code", "30159");
    item->addStringProperty("city_town", "Hannover");
    item->addStringProperty("country", "Germany");
    // A missing part is an empty one, never a placeholder text.
    EXPECT_EQ(ClubMapPins::placeAddress(item), " Heath Road 12 ,30159,Hannover,,Germany");
    // Here `address_1` is trimmed and `address_2` comes out as "Gate 3 ". Zip and country do not
    // appear.
    EXPECT_EQ(ClubMapPins::streetAddress(item), "Heath Road 12\nGate 3 \nHannover");
}

TEST(ClubMapPinsTest, ScriptCallKeepsHostileTextsInsideTheirLiterals)
{
    // The text combines a closing script tag, both quote kinds, a statement break, U+2028, U+2029
    // and a backslash.
    const QString hostile
        = QStringLiteral("</script><img src=x onerror=alert(1)>\"');alert(2);//\u2028\u2029\\");
    const QString source = ClubMapPins::scriptCall(
        "clubMap.showPins", { QJsonArray { QJsonObject { { "title", hostile }, { "lat", 1.5 } } }, 1 });
    EXPECT_TRUE(source.startsWith("clubMap.showPins([{"));
    EXPECT_TRUE(source.endsWith("}],1);"));
    // These two separators end a line inside a JavaScript string literal in older engines, so they
    // must leave the source escaped.
    EXPECT_FALSE(source.contains(QChar(0x2028)));
    EXPECT_FALSE(source.contains(QChar(0x2029)));
    // The arguments read back as the same JSON.
    const QString arguments = source.mid(QStringLiteral("clubMap.showPins(").size()).chopped(2);
    const QJsonArray parsed = QJsonDocument::fromJson(("[" + arguments + "]").toUtf8()).array();
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].toArray()[0].toObject().value("title").toString(), hostile);
    EXPECT_EQ(parsed[1].toInt(), 1);
}

TEST(NearbyClubsTest, DistanceByUnit)
{
    struct Case
    {
        float miles;
        bool metric;
        const char *expected;
    };
    // Metric multiplies the miles by 1.609344, for example 1234.4 gives 1986.57 and so 1987. Both
    // units then round to a whole number as printf does.
    const Case cases[] = {
        { 10, true, "16 km" }, // 16.09344
        { 10, false, "10 mi" },
        { 0.2f, true, "0 km" },
        { 0.2f, false, "0 mi" },
        { 2.5f, false, "2 mi" }, // printf rounds a tie to even
        { 3.5f, false, "4 mi" },
        { 1234.4f, true, "1987 km" },
        { 0, true, "0 km" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NearbyClubs::formatDistance(c.miles, c.metric), QString::fromLatin1(c.expected))
            << c.miles << " " << c.metric;
}

TEST(NearbyClubsTest, UnitByCountryAndRowTexts)
{
    EXPECT_TRUE(NearbyClubs::usesMetricSystem("DE"));
    EXPECT_TRUE(NearbyClubs::usesMetricSystem("GB"));
    // An empty country code counts as metric, and only the listed non-metric codes, such as US, LR
    // and MM, give miles.
    EXPECT_TRUE(NearbyClubs::usesMetricSystem(""));
    EXPECT_FALSE(NearbyClubs::usesMetricSystem("US"));
    EXPECT_FALSE(NearbyClubs::usesMetricSystem("LR"));
    EXPECT_FALSE(NearbyClubs::usesMetricSystem("MM"));

    ZRDataItem::Ptr item = ZRDataItem::create();
    item->addStringProperty(kDistance, "10.0");
    // `kDistance` is read as miles from its text, so "10.0" gives 16 km.
    EXPECT_EQ(NearbyClubs::distanceText(item, true), "16 km");
    const Localization german("de");
    const auto holes = [&](qint64 count) { return german.pluralString("Holes", count); };
    EXPECT_EQ(NearbyClubs::holesText(item, holes), "");
    item->addStringProperty(kTotalHoles, "");
    // A missing key and an empty value both give an empty holes text, and the plural callback is
    // not used for them.
    EXPECT_EQ(NearbyClubs::holesText(item, holes), "");
    item->addStringProperty(kTotalHoles, "27");
    EXPECT_EQ(NearbyClubs::holesText(item, holes), "27 Löcher");
    item->addStringProperty(kTotalHoles, "1");
    // The German plural form is chosen from the count, so 1 gives "Loch" and 27 gives "Löcher".
    EXPECT_EQ(NearbyClubs::holesText(item, holes), "1 Loch");
}
