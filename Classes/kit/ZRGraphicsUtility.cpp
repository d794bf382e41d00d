/*
 * Builds opaque colours from hex text and builds QPainterPath shapes in y-down painter
 * coordinates. addOvalToPath turns a start angle and an arc angle, measured as 90 minus the angle,
 * into QPainterPath's degrees. addArcToPoint works out a circle tangent to two legs meeting at a
 * corner. addRoundedRectToPath chains four of these corners, and the draw functions fill or stroke
 * the resulting paths with the painter's state saved.
 */
#include "ZRGraphicsUtility.h"

#include <QPainter>

#include <cmath>

namespace {

// The result -1 marks any character that is not a hex digit and ends the scan.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QColor ZRGraphicsUtility::colorFromHexRGB(const QString &text)
{
    quint64 value = 0;
    int i = 0;
    const int n = int(text.size());
    // The scanner skips leading white space.
    while (i < n && text.at(i).isSpace())
        ++i;
    // The prefix is honoured only after the skipped spaces; "0x" with no digits after it leaves
    // value 0, which gives black.
    if (i + 1 < n && text.at(i) == QLatin1Char('0')
        && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')))
        i += 2;
    bool overflow = false;
    for (; i < n; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        value = value * 16 + quint64(digit);
        // Once set, the flag stays set, so any longer run of digits saturates to 0xFFFFFFFF.
        if (value > 0xFFFFFFFFull)
            overflow = true;
    }
    // Only the low 24 bits are used: "FF8000" gives red 255, green 128, blue 0, and a top byte
    // such as the 12 in 0x12FF0000 is ignored.
    const quint32 rgb = overflow ? 0xFFFFFFFFu : quint32(value);
    return QColor::fromRgbF(
        ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
}

void ZRGraphicsUtility::addOvalToPath(QPainterPath &path, const QPointF &center, double xRadius,
    double yRadius, float startAngle, float arcAngle, int pie)
{
    // For example, start 0 and arc 90 give a = 90°, a point below the centre in y-down, and b =
    // 0°, a point to its right.
    const double a = (90.0 - startAngle) * M_PI / 180.0;
    const double b = (90.0 - startAngle - arcAngle) * M_PI / 180.0;
    auto point = [&](double angle) {
        return QPointF(center.x() + xRadius * std::cos(angle), center.y() + yRadius * std::sin(angle));
    };
    // A pie starts at the centre so that closing adds the edge back to it. Otherwise the path
    // starts on the arc, so arcTo adds no extra line.
    if (pie)
        path.moveTo(center);
    else
        path.moveTo(point(a));
    // QPainterPath angles run the other way round in y-down coordinates.
    const QRectF box(center.x() - xRadius, center.y() - yRadius, 2 * xRadius, 2 * yRadius);
    // Negating a matches arcTo's visually counter-clockwise angles, and a - b equals arcAngle; in
    // the example this gives start -90 and sweep 90, running from the bottom to the right.
    const double startDegrees = -a * 180.0 / M_PI;
    const double sweepDegrees = (a - b) * 180.0 / M_PI;
    path.arcTo(box, startDegrees, sweepDegrees);
    if (pie)
        path.closeSubpath();
}

void ZRGraphicsUtility::fillOval(QPainter &painter, const QRectF &rect, float startAngle, float arcAngle)
{
    QPainterPath path;
    addOvalToPath(path, rect.center(), rect.width() / 2, rect.height() / 2, startAngle, arcAngle, 1);
    path.closeSubpath();
    painter.fillPath(path, painter.brush());
}

void ZRGraphicsUtility::addArcToPoint(QPainterPath &path, const QPointF &p1, const QPointF &p2, double radius)
{
    const QPointF p0 = path.currentPosition();
    const QPointF d0 = p0 - p1;
    const QPointF d2 = p2 - p1;
    const double l0 = std::hypot(d0.x(), d0.y());
    const double l2 = std::hypot(d2.x(), d2.y());
    // A zero-length leg or a non-positive radius has no tangent circle, so the corner becomes a
    // plain line.
    if (l0 == 0 || l2 == 0 || radius <= 0) {
        path.lineTo(p1);
        return;
    }
    const QPointF u0 = d0 / l0;
    const QPointF u2 = d2 / l2;
    const double cosTheta = std::clamp(u0.x() * u2.x() + u0.y() * u2.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Legs that are parallel, at 0 or 180 degrees, have no finite tangent circle either.
    if (theta < 1e-9 || std::abs(theta - M_PI) < 1e-9) {
        path.lineTo(p1);
        return;
    }
    // The tangent points lie at this distance from the corner.
    const double t = radius / std::tan(theta / 2);
    const QPointF start = p1 + u0 * t;
    const QPointF end = p1 + u2 * t;
    const QPointF bisector = (u0 + u2) / std::hypot((u0 + u2).x(), (u0 + u2).y());
    const QPointF centre = p1 + bisector * (radius / std::sin(theta / 2));
    path.lineTo(start);
    const double a0 = std::atan2(start.y() - centre.y(), start.x() - centre.x());
    const double a1 = std::atan2(end.y() - centre.y(), end.x() - centre.x());
    // Normalising the sweep to within ±π keeps the short arc between the two tangent points.
    double sweep = a1 - a0;
    while (sweep > M_PI)
        sweep -= 2 * M_PI;
    while (sweep < -M_PI)
        sweep += 2 * M_PI;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Both angles are negated because atan2 works in y-down space while arcTo counts visually
    // counter-clockwise.
    path.arcTo(box, -a0 * 180.0 / M_PI, -sweep * 180.0 / M_PI);
}

void ZRGraphicsUtility::addRoundedRectToPath(QPainterPath &path, const QRectF &rect)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // The path starts at the middle of the right edge and visits the corners clockwise on screen,
    // ending on the right edge 10 below the top.
    path.moveTo(x + w, y + h / 2);
    addArcToPoint(path, { x + w, y + h }, { x + w / 2, y + h }, 10);
    addArcToPoint(path, { x, y + h }, { x, y + h / 2 }, 10);
    addArcToPoint(path, { x, y }, { x + w / 2, y }, 10);
    addArcToPoint(path, { x + w, y }, { x + w, y + h / 2 }, 10);
}

void ZRGraphicsUtility::drawRoundedRect(QPainter &painter, const QRectF &rect, const QColor &fillColor,
    const QColor &strokeColor, float strokeWidth)
{
    // save and restore keep the antialiasing hint from reaching the caller's later drawing.
    painter.save();
    // The half-pixel inset puts a one-pixel stroke on pixel centres inside rect.
    const QRectF inset = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    addRoundedRectToPath(path, inset);
    path.closeSubpath();
    painter.fillPath(path, fillColor);
    painter.strokePath(path, QPen(strokeColor, strokeWidth));
    painter.restore();
}
