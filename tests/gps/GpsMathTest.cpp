/*
 * Tests the pure GPS helpers against tables of inputs and expected outputs worked out apart from
 * the app. The helpers cover great-circle distance and its rounded text in metres or yards, hole
 * lengths converted from the course unit to the user unit, accuracy levels and text, font sizes by
 * text length, tee row layout, page targets that wrap, and green point lookup from a data item.
 * Most tests stream the failing row's input, so a changed formula or threshold shows which case
 * broke.
 */
#include "GpsMath.h"
#include "GPSHelper.h"

#include "TestSandbox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GpsMath;

// Distances and their texts against values worked out apart from the app
// (haversine, R = 6371007.2 m, C's "%.0f"), metres and yards.
TEST(GpsMathTest, DistancesInTheUsersUnit)
{
    struct Case
    {
        // The first point plays the player's fix and the second a green point, in decimal degrees;
        // the fourth and fifth rows build degrees from degrees and minutes, e.g. 52 + 22.4 / 60 =
        // 52.37333.
        double lat1, lon1, lat2, lon2;
        // Yards are the metres times 1.0936133 before rounding, e.g. 100 m gives 109.36 and so
        // "109".
        const char *metres, *yards;
    };
    const Case cases[] {
        { 52.375, 9.738, 52.37578, 9.738, "87", "95" },
        { 52.375, 9.738, 52.3759, 9.738, "100", "109" },
        { 52.375, 9.738, 52.377381, 9.737679, "266", "291" },
        { 52 + 22.4 / 60, 9.738, 52.37602, 9.738, "299", "327" },
        { 52 + 22.6 / 60, 9 + 44.2 / 60, 52.37578, 9.738, "134", "146" },
        { 52.375, 9.738, 52.375, 9.738, "0", "0" },
    };
    for (const Case &c : cases) {
        const double d = distanceMetres(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_EQ(distanceText(toUserUnit(d, QStringLiteral("Meter"))), QLatin1String(c.metres)) << d;
        // An empty unit falls back to metres, just as "Meter" does.
        EXPECT_EQ(distanceText(toUserUnit(d, QString())), QLatin1String(c.metres));
        // The unit match is case-sensitive: lowercase "yard" still gives metres.
        EXPECT_EQ(distanceText(toUserUnit(d, QStringLiteral("yard"))), QLatin1String(c.metres))
            << "only \"Yard\"";
        EXPECT_EQ(distanceText(toUserUnit(d, QStringLiteral("Yard"))), QLatin1String(c.yards)) << d;
    }
    // 100 m is 109 yd; printf rounds ties to even.
    EXPECT_EQ(distanceText(toUserUnit(100, QStringLiteral("Yard"))), QStringLiteral("109"));
    // Halves round to even as printf "%.0f" does: 0.5 gives "0", 1.5 gives "2" and 2.5 gives "2".
    EXPECT_EQ(distanceText(0.5), QStringLiteral("0"));
    EXPECT_EQ(distanceText(1.5), QStringLiteral("2"));
    EXPECT_EQ(distanceText(2.5), QStringLiteral("2"));
}

TEST(GpsMathTest, DistanceTextsIgnoreTheLocale)
{
    // The test is skipped, with the reason, when the German locale can't be made active.
    GermanLocale german;
    if (!german.active())
        GTEST_SKIP() << GermanLocale::missingReason();
    // A locale-aware format would give a decimal comma or a grouping separator; "1234" shows the
    // text ignores the locale, and 1234.5 rounds to the even 1234.
    EXPECT_EQ(distanceText(1234.5), QStringLiteral("1234"));
    EXPECT_EQ(accuracyText(12.6), QStringLiteral("Accuracy: 13m"));
}

// Hole lengths convert by course unit against user unit, cut toward zero.
TEST(GpsMathTest, HoleLengths)
{
    struct Case
    {
        const char *length, *measuredIn, *unit;
        qint64 expected;
    };
    // Results are cut toward zero, e.g. 400 yd × 0.9144 = 365.76 gives 365. Both "yard" and
    // "yards" count as yards, an empty course unit counts as metres, an empty length gives 0, and
    // "12abc" reads as its leading 12.
    const Case cases[] {
        { "400", "yard", "Meter", 365 }, // 365.76
        { "350", "yards", "", 320 }, // 320.04
        { "300", "meter", "Yard", 328 }, // 328.08
        { "300", "", "Yard", 328 },
        { "300", "meter", "Meter", 300 },
        { "400", "yard", "Yard", 400 },
        { "", "meter", "Yard", 0 },
        { "12abc", "yard", "Yard", 12 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            holeLengthInUserUnit(QLatin1String(c.length), QLatin1String(c.measuredIn), QLatin1String(c.unit)),
            c.expected)
            << c.length << " " << c.measuredIn << " " << c.unit;
}

TEST(GpsMathTest, AccuracyLevelsAndText)
{
    // The limits belong to the better level: 10 is still 5, 20 is still 4 and 50 is still 2, while
    // anything just above moves down one. NaN falls to the lowest level, 1.
    const std::pair<double, int> cases[] { { 0, 5 }, { 10, 5 }, { 10.1, 4 }, { 20, 4 }, { 20.01, 3 },
        { 30, 3 }, { 50, 2 }, { 50.5, 1 }, { 9999, 1 }, { std::nan(""), 1 } };
    for (const auto &[accuracy, level] : cases)
        EXPECT_EQ(accuracyLevel(accuracy), level) << accuracy;
    EXPECT_EQ(accuracyText(8.4), QStringLiteral("Accuracy: 8m"));
    // An unknown accuracy shows "---" in place of the number.
    EXPECT_EQ(accuracyText(std::nan("")), QStringLiteral("Accuracy: ---m"));
}

TEST(GpsMathTest, FontSizesByTextLength)
{
    struct Row
    {
        int length, front, center, back;
    };
    // Lengths 0 to 2 share the largest sizes and 9 or more the smallest; in each row the centre is
    // never smaller than front or back.
    const Row rows[] { { 0, 38, 40, 34 }, { 1, 38, 40, 34 }, { 2, 38, 40, 34 }, { 3, 36, 38, 30 },
        { 4, 32, 36, 26 }, { 5, 26, 30, 22 }, { 6, 22, 26, 18 }, { 7, 19, 22, 17 }, { 8, 17, 20, 16 },
        { 9, 15, 16, 15 }, { 20, 15, 16, 15 } };
    for (const Row &r : rows) {
        EXPECT_EQ(fontSizeFor(r.length, GreenPoint::Front), r.front) << r.length;
        EXPECT_EQ(fontSizeFor(r.length, GreenPoint::Center), r.center) << r.length;
        EXPECT_EQ(fontSizeFor(r.length, GreenPoint::Back), r.back) << r.length;
    }
}

TEST(GpsMathTest, TeeRowGeometry)
{
    // W 390, 4 colours: width floor((351 - 9) / 4) = 85, x0 floor(19.5) = 19.
    const QList<QRect> four = teeRowGeometry(4, 390, 200, 60);
    ASSERT_EQ(four.size(), 4);
    // The top is the given y plus 10 (200 gives 210) and the height is the given height less 20
    // (60 gives 40).
    EXPECT_EQ(four[0], QRect(19, 210, 85, 40));
    // Columns step by the width plus a gap of 3: 19 + 88 = 107 and 19 + 3 × 88 = 283. The 9 in the
    // width is the three gaps between four columns.
    EXPECT_EQ(four[1].x(), 107);
    EXPECT_EQ(four[3].x(), 283);
    // W 320, 1 colour: width 288, x0 16.
    EXPECT_EQ(teeRowGeometry(1, 320, 100, 50), QList<QRect> { QRect(16, 110, 288, 30) });
    // Zero colours yield no rectangles and no division by zero.
    EXPECT_TRUE(teeRowGeometry(0, 320, 100, 50).isEmpty());
}

TEST(GpsMathTest, PagingWrapsWithinTheHolesInPlay)
{
    struct Case
    {
        qint64 current, first, last;
        bool forward;
        std::optional<qint64> expected;
    };
    // Back from the first hole in play wraps to the last, and forward from the last wraps to the
    // first; with 1 to 9 in play, forward from 9 gives 1.
    const Case cases[] {
        { 10, 10, 18, false, 18 }, { 18, 10, 18, true, 10 }, { 12, 10, 18, true, 13 },
        { 12, 10, 18, false, 11 }, { 1, 1, 18, false, 18 }, { 18, 1, 18, true, 1 }, { 9, 1, 9, true, 1 },
        { 19, 1, 18, true, std::nullopt }, // outside the holes in play
        { 1, 10, 18, false, std::nullopt }, // below hole 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageTarget(c.current, c.first, c.last, c.forward), c.expected)
            << c.current << (c.forward ? " forward" : " back");
}

// A point needs both keys with a value other than 0; text reads like the
// platform's doubleValue (garbage is 0).
TEST(GpsMathTest, GreenPointLookup)
{
    // Front has both keys, centre has no longitude, back has a latitude that can't be parsed, and
    // green has a latitude of "0"; only front can yield a point.
    const ZRDataItem::Ptr item = ZRDataItem::create();
    item->addStringProperty(QStringLiteral("lat_gps_front"), QStringLiteral("52.37578"));
    item->addStringProperty(QStringLiteral("long_gps_front"), QStringLiteral("9.738"));
    item->addStringProperty(QStringLiteral("lat_gps_center"), QStringLiteral("52.3759"));
    item->addStringProperty(QStringLiteral("long_gps_back"), QStringLiteral("9.738"));
    item->addStringProperty(QStringLiteral("lat_gps_back"), QStringLiteral("abc"));
    item->addStringProperty(QStringLiteral("lat_gps_green"), QStringLiteral("0"));
    item->addStringProperty(QStringLiteral("long_gps_green"), QStringLiteral("9.7"));
    const std::optional<GreenLocation> front = GPSHelper::locationFromHole(item, QStringLiteral("front"));
    ASSERT_TRUE(front);
    EXPECT_DOUBLE_EQ(front->latitude, 52.37578);
    EXPECT_DOUBLE_EQ(front->longitude, 9.738);
    EXPECT_FALSE(GPSHelper::locationFromHole(item, QStringLiteral("center"))) << "no longitude";
    EXPECT_FALSE(GPSHelper::locationFromHole(item, QStringLiteral("back"))) << "latitude reads as 0";
    EXPECT_FALSE(GPSHelper::locationFromHole(item, QStringLiteral("green")));
    // A null item yields no point instead of failing.
    EXPECT_FALSE(GPSHelper::locationFromHole(nullptr, QStringLiteral("front")));
}
