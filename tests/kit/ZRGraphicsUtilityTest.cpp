#include "ZRGraphicsUtility.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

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

// A 120 x 100 white picture with drawing on it.
QImage canvas(const std::function<void(QPainter &)> &draw)
{
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// The pixels in pixel coordinates: pixel (x, y) covers x to x + 1, y to y + 1.
// Only pixels that a shape covers whole or not at all are checked, so that
// anti-aliasing does not blur the verdict.
TEST(ZRGraphicsUtilityTest, RoundedRectanglesAreFilledAndStrokedWhereTheirRectangleSays)
{
    const QColor fill(200, 30, 30);
    const QColor stroke(20, 40, 220);
    // The rectangle 10, 10, 100 x 60, inset by 0.5: edges at x 10.5 and
    // 109.5, y 10.5 and 69.5; corner circles of radius 10 around (20.5,
    // 20.5) and the other three corners. A stroke of width w covers w / 2 on
    // each side of the edge.
    const struct
    {
        QRectF rect;
        float width;
        QList<QPoint> stroked, filled, clear;
    } cases[] {
        // Width 4: the left edge's band 8.5 to 12.5 covers pixels 9 to 11.
        { QRectF(10, 10, 100, 60), 4,
            { { 9, 40 }, { 10, 40 }, { 11, 40 }, { 60, 9 }, { 60, 11 }, { 108, 40 }, { 110, 40 }, { 60, 68 },
                { 60, 70 },
                // The corner's band (radius 8 to 12 from 20.5, 20.5): the
                // pixel 13, 13 lies 9.2 to 10.6 from it.
                { 13, 13 } },
            { { 60, 40 }, { 13, 40 }, { 60, 13 }, { 106, 40 }, { 60, 66 },
                // 6.4 to 7.8 from the corner's centre: inside the band.
                { 15, 15 } },
            { { 7, 40 }, { 60, 7 }, { 112, 40 }, { 60, 72 },
                // The rectangle's own corner is cut away: 12.02 and more
                // from the corner's centre.
                { 10, 10 }, { 11, 11 }, { 109, 69 } } },
        // Width 1: the band 10 to 11 covers pixel 10 only.
        { QRectF(10, 10, 100, 60), 1, { { 10, 40 }, { 60, 10 }, { 109, 40 }, { 60, 69 } },
            { { 11, 40 }, { 60, 11 }, { 108, 40 }, { 60, 68 } },
            { { 9, 40 }, { 60, 9 }, { 110, 40 }, { 60, 70 } } },
        // Moved by 5, 15 and 20 narrower: the edges follow the rectangle.
        { QRectF(15, 25, 80, 60), 1, { { 15, 50 }, { 50, 25 }, { 94, 50 }, { 50, 84 } },
            { { 16, 50 }, { 50, 50 } }, { { 14, 50 }, { 50, 24 }, { 95, 50 }, { 50, 85 }, { 10, 50 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 width %5")
                         .arg(c.rect.x())
                         .arg(c.rect.y())
                         .arg(c.rect.width())
                         .arg(c.rect.height())
                         .arg(c.width)
                         .toStdString());
        const QImage image = canvas([&](QPainter &painter) {
            ZRGraphicsUtility::drawRoundedRect(painter, c.rect, fill, stroke, c.width);
        });
        for (const QPoint &p : c.stroked)
            EXPECT_EQ(image.pixelColor(p), stroke) << p.x() << "," << p.y();
        for (const QPoint &p : c.filled)
            EXPECT_EQ(image.pixelColor(p), fill) << p.x() << "," << p.y();
        for (const QPoint &p : c.clear)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    }
}

// fillOval fills, in the painter's brush, the slice of the ellipse inside
// the rectangle from 90 - start degrees, by the arc angle towards smaller
// angles (towards larger ones when the arc is negative). In the picture's
// coordinates, y downwards, 0 degrees points right and 90 down.
TEST(ZRGraphicsUtilityTest, OvalSlicesCoverTheirAnglesOfTheEllipseInTheRectangle)
{
    const QColor green(30, 160, 60);
    // The circle inside 10, 10, 80 x 80: centre 50, 50, radius 40.
    const QRectF circle(10, 10, 80, 80);
    const QPoint belowRight(70, 70), aboveRight(70, 29), belowLeft(29, 70), aboveLeft(29, 29);
    const struct
    {
        QRectF rect;
        float start, arc;
        QList<QPoint> filled, clear;
    } cases[] {
        // From 90 (down) to 0 (right): the lower right quarter, up to its
        // straight edges, and not beyond the circle.
        { circle, 0, 90, { belowRight, { 80, 55 }, { 55, 80 } },
            { aboveRight, belowLeft, aboveLeft, { 80, 44 }, { 44, 80 }, { 85, 85 } } },
        // From 0 (right) to -90 (up): the upper right quarter.
        { circle, 90, 90, { aboveRight, { 80, 44 } }, { belowRight, belowLeft, aboveLeft, { 80, 55 } } },
        // A negative arc turns the other way: from 90 (down) to 180 (left).
        { circle, 0, -90, { belowLeft, { 44, 80 } }, { belowRight, aboveRight, aboveLeft, { 55, 80 } } },
        // Half a turn: from down through right to up.
        { circle, 0, 180, { belowRight, aboveRight }, { belowLeft, aboveLeft } },
        // An ellipse of radii 40 and 20 around 50, 50: (5.5 / 40)² + (18.5 /
        // 20)² < 1 inside, at 21.5 below the centre outside.
        { QRectF(10, 30, 80, 40), 0, 90, { { 55, 62 }, { 55, 68 }, { 85, 52 } }, { { 55, 71 }, { 55, 45 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("start %1, arc %2, height %3")
                         .arg(c.start)
                         .arg(c.arc)
                         .arg(c.rect.height())
                         .toStdString());
        const QImage image = canvas([&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(green);
            ZRGraphicsUtility::fillOval(painter, c.rect, c.start, c.arc);
        });
        for (const QPoint &p : c.filled)
            EXPECT_EQ(image.pixelColor(p), green) << p.x() << "," << p.y();
        for (const QPoint &p : c.clear)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    }
}

} // namespace
