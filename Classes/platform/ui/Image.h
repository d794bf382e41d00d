#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

// Pictures of the app package and Caches/Pictures. A packaged picture is
// found by name as Resources/Images/<name>.png (or .jpg), else
// Resources/<name>.png; the name may carry its extension. Main thread only
// (QPixmap).
class Image
{
public:
    // A null pixmap when there is no such picture or it cannot be decoded.
    static QPixmap named(const QString &name);
    // The packaged picture read at the size that fills `area` (pixels) with
    // its aspect kept, never larger than the file: a big background is
    // decoded at the size shown, not whole. Empty when it can't be read.
    static QPixmap namedToFill(const QString &name, const QSize &area);
    // The packaged picture stretched to `size` (pixels), decoded at that
    // size: a picture always drawn smaller than its file holds only the
    // pixels shown. Not larger than the file in either direction (the
    // painter stretches the rest). Read anew each call, not kept in the
    // cache; null when it can't be read.
    static QPixmap namedScaled(const QString &name, const QSize &size);
    // Draws the packaged picture as namedToFill shows it filling `size`
    // (points, from the painter's origin), only the part within `exposed`:
    // its rows are decoded and drawn a strip at a time, for this paint only,
    // so a full-window background is never whole in memory. False, with
    // nothing or only a part drawn, when the picture is not one read this
    // way (not an opaque PNG, say): the caller then draws namedToFill.
    static bool drawToFill(QPainter &painter, const QString &name, const QSize &size, const QRect &exposed);
    // The picture decoded from Caches/Pictures/<name>; null when missing or not a
    // picture. Names that would leave the folder are refused.
    static QPixmap cached(const QString &name);
    // One point filled with the colour, at the screen's scale, with an
    // alpha channel.
    static QPixmap withColor(const QColor &color);
    // The picture drawn in one colour through its alpha, as bars show icons.
    static QPixmap tinted(const QPixmap &picture, const QColor &color);
    // Draws the picture stretched into the rectangle, keeping leftCap
    // columns at each side and topCap rows at top and bottom unscaled (a cap
    // of 0 stretches that direction whole).
    static void drawStretchable(
        QPainter &painter, const QRect &target, const QPixmap &picture, int leftCap, int topCap);
};
