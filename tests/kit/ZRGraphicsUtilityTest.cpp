#include "ZRGraphicsUtility.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>

namespace {

TEST(ZRGraphicsUtilityTest, ColorFromHexRGBReadsLikeTheHexScanner)
{
    struct Case
    {
        QString text;
        QColor expected;
    };
    const QList<Case> cases {
        { "ffffff", QColor(255, 255, 255) },
        { "0xff0000", QColor(255, 0, 0) },
        { "0XFF0000", QColor(255, 0, 0) },
        { "E7F1E3", QColor(231, 241, 227) },
        { "#E7F1E3", QColor(0, 0, 0) },
        { "", QColor(0, 0, 0) },
        { QString(), QColor(0, 0, 0) },
        // Reading stops at the first character that is not a hex digit.
        { "12345G", QColor(1, 35, 69) },
        { "cfcfcf", QColor(207, 207, 207) },
        { "  999999", QColor(153, 153, 153) },
        // More than eight digits saturate the 32-bit value.
        { "123456789", QColor(255, 255, 255) },
        { "ff00ff00", QColor(0, 255, 0) },
    };
    for (const Case &c : cases) {
        const QColor color = ZRGraphicsUtility::colorFromHexRGB(c.text);
        EXPECT_EQ(color.rgba(), c.expected.rgba()) << c.text.toStdString();
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ZRGraphicsUtilityTest, OvalsStartAtTheCentreForAPieAndOnTheEllipseOtherwise)
{
    QPainterPath pie;
    ZRGraphicsUtility::addOvalToPath(pie, QPointF(50, 50), 20, 10, 0, 90, 1);
    EXPECT_EQ(pie.elementAt(0).x, 50);
    EXPECT_EQ(pie.elementAt(0).y, 50);

    // Without the pie flag the path starts at 90 - start degrees: for a
    // start of 30, (cos 60°, sin 60°) scaled by the radii.
    QPainterPath arc;
    ZRGraphicsUtility::addOvalToPath(arc, QPointF(50, 50), 20, 10, 30, 90, 0);
    EXPECT_NEAR(arc.elementAt(0).x, 50 + 20 * 0.5, 1e-9);
    EXPECT_NEAR(arc.elementAt(0).y, 50 + 10 * std::sqrt(3.0) / 2, 1e-9);
    // A positive arc of 90 decreases the angle from 60° to -30°.
    const QPointF end = arc.currentPosition();
    // (QPainterPath approximates arcs with curves.)
    EXPECT_NEAR(end.x(), 50 + 20 * std::sqrt(3.0) / 2, 0.01);
    EXPECT_NEAR(end.y(), 50 - 10 * 0.5, 0.01);
}

TEST(ZRGraphicsUtilityTest, RoundedRectanglesHaveCornersOfRadiusTen)
{
    QPainterPath path;
    ZRGraphicsUtility::addRoundedRectToPath(path, QRectF(0, 0, 100, 60));
    path.closeSubpath();
    // The corner point itself is cut off; points 10 in along the edges are
    // on the shape.
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(99.5, 59.5)));
    EXPECT_TRUE(path.contains(QPointF(10, 1)));
    EXPECT_TRUE(path.contains(QPointF(50, 30)));
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.width(), 100, 1e-6);
    EXPECT_NEAR(bounds.height(), 60, 1e-6);
    // 3 o'clock of the top-left corner circle lies on the arc's inside.
    EXPECT_TRUE(
        path.contains(QPointF(10 - 10 * std::cos(M_PI / 4) + 0.2, 10 - 10 * std::sin(M_PI / 4) + 0.2)));
    EXPECT_FALSE(
        path.contains(QPointF(10 - 10 * std::cos(M_PI / 4) - 0.5, 10 - 10 * std::sin(M_PI / 4) - 0.5)));
}

} // namespace
