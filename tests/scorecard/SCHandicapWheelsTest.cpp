#include "SCHandicapWheels.h"

#include <gtest/gtest.h>

TEST(SCHandicapWheelsTest, WheelRows)
{
    const QStringList &numbers = SCHandicapWheels::indexNumbers();
    ASSERT_EQ(numbers.size(), 59);
    EXPECT_EQ(numbers.first(), "+4");
    EXPECT_EQ(numbers.at(3), "+1");
    EXPECT_EQ(numbers.at(4), "0");
    EXPECT_EQ(numbers.last(), "54");
    EXPECT_EQ(SCHandicapWheels::indexDecimals(),
        QStringList({ ".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9" }));
    const QStringList &playing = SCHandicapWheels::playingNumbers();
    ASSERT_EQ(playing.size(), 80);
    EXPECT_EQ(playing.first(), "+9");
    EXPECT_EQ(playing.at(9), "0");
    EXPECT_EQ(playing.last(), "70");
}

// Rows to handicap index: texts read as single-precision numbers, combined
// in double precision.
TEST(SCHandicapWheelsTest, HandicapIndexOfRows)
{
    struct Case
    {
        int whole;
        int tenth;
        double expected;
    };
    const Case cases[] = {
        { 0, 0, -4.0 }, // a new player: "+4" ".0"
        { 3, 9, -(1.0 + double(0.9f)) }, // +1 .9 -> -1.9
        { 2, 3, -(2.0 + double(0.3f)) }, // +2 .3 -> -2.3
        { 4, 0, 0.0 }, { 16, 4, 12.0 + double(0.4f) }, { 58, 9, 54.0 + double(0.9f) },
        { 16, 1, 12.100000001490116 }, { 99, 42, -4.0 }, // rows outside the wheels count as the first
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SCHandicapWheels::handicapIndex(c.whole, c.tenth), c.expected)
            << c.whole << "/" << c.tenth;
    EXPECT_NEAR(SCHandicapWheels::handicapIndex(3, 9), -1.9, 1e-6);
}

TEST(SCHandicapWheelsTest, OwnPlayingHandicapWheel)
{
    struct Case
    {
        int row;
        qint64 value;
    };
    // Plus rows are negative; the row showing 18 gives 18.
    for (const Case c :
        { Case { 0, -9 }, Case { 4, -5 }, Case { 8, -1 }, Case { 9, 0 }, Case { 27, 18 }, Case { 79, 70 } })
        EXPECT_EQ(SCHandicapWheels::playingValue(c.row), c.value) << c.row;
    // The wheel turns to the computed value; outside -9..70 it stays.
    EXPECT_EQ(SCHandicapWheels::playingRowFor(-3), 6);
    EXPECT_EQ(SCHandicapWheels::playingNumbers().at(6), "+3");
    EXPECT_EQ(SCHandicapWheels::playingRowFor(0), 9);
    EXPECT_EQ(SCHandicapWheels::playingRowFor(20), 29);
    EXPECT_EQ(SCHandicapWheels::playingRowFor(-10), -1);
    EXPECT_EQ(SCHandicapWheels::playingRowFor(71), -1);
}
