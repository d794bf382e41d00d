#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Fixed colours from hex texts and the shapes the screens draw: elliptic
// arcs and pie slices, and rounded rectangles built from tangent arcs.
// Paths are in the painter's (y-down) coordinates; an arc runs from
// 90 - start degrees by the arc angle, decreasing the angle for a positive
// arc as the phone's drawing does. Stateless; any thread (QPainter objects
// belong to one thread).
class ZRGraphicsUtility
{
public:
    // An optional 0x/0X, then hex digits up to the first other character;
    // a text that does not start with a hex number (a "#" too) gives black.
    // More than eight digits saturate at 0xFFFFFFFF, as the scanner does.
    static QColor colorFromHexRGB(const QString &text);

    static void addOvalToPath(QPainterPath &path, const QPointF &center, double xRadius, double yRadius,
        float startAngle, float arcAngle, int pie);
    static void fillOval(QPainter &painter, const QRectF &rect, float startAngle, float arcAngle);
    // A rounded rectangle of corner radius 10, left open.
    static void addRoundedRectToPath(QPainterPath &path, const QRectF &rect);
    static void drawRoundedRect(QPainter &painter, const QRectF &rect, const QColor &fillColor,
        const QColor &strokeColor, float strokeWidth);

    // From the current point, a line towards the corner p1 and an arc of the
    // radius tangent to both p0-p1 and p1-p2, ending on p1-p2 (the phone's
    // arc-to-point, which QPainterPath lacks).
    static void addArcToPoint(QPainterPath &path, const QPointF &p1, const QPointF &p2, double radius);
};
