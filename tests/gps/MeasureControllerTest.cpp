#include "MeasureController.h"

#include "NmeaLog.h"

#include <gtest/gtest.h>

namespace {

GeoPosition at(double latitudeMinutes)
{
    GeoPosition p;
    p.latitude = 52 + latitudeMinutes / 60;
    p.longitude = 9 + 44.28 / 60;
    p.horizontalAccuracy = 5;
    return p;
}

} // namespace

// Start, walk 150 m north (150.11 m by haversine), Stop: 150 in metres, 164
// in yards (x 1.09361); fixes during the hold still count, then it freezes.
TEST(MeasureControllerTest, StartWalkStopHoldFreeze)
{
    MeasureController measure;
    measure.setCurrentLocation(at(22.5000));
    EXPECT_EQ(measure.distanceText(QStringLiteral("Meter")), QStringLiteral("0"));
    measure.start();
    EXPECT_EQ(measure.state(), MeasureController::State::Measuring);
    measure.location(at(22.5400));
    measure.location(at(22.5810));
    EXPECT_EQ(measure.distanceText(QStringLiteral("Meter")), QStringLiteral("150"));
    EXPECT_EQ(measure.distanceText(QStringLiteral("Yard")), QStringLiteral("164"));
    measure.stop();
    EXPECT_TRUE(measure.isMeasuring()) << "the hold still measures";
    measure.location(at(22.5809));
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("150"));
    measure.holdExpired();
    EXPECT_FALSE(measure.isMeasuring());
    measure.location(at(22.7000));
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("150")) << "frozen after the hold";

    // Start again: from the current position, at 0.
    measure.start();
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("0"));
    measure.location(at(22.7000 - 0.0810));
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("150"));
}

// Without a fix at Start, the first fix to arrive is the start point.
TEST(MeasureControllerTest, StartBeforeAnyFix)
{
    MeasureController measure;
    measure.start();
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("0"));
    measure.location(at(22.5000));
    measure.location(at(22.5810));
    EXPECT_EQ(measure.distanceText(QString()), QStringLiteral("150"));
    // A stop while idle or a late hold end changes nothing.
    MeasureController idle;
    idle.stop();
    idle.holdExpired();
    EXPECT_EQ(idle.state(), MeasureController::State::Idle);
}
