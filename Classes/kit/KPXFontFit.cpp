/*
 * Finds the size at which a text fits a box by stepping down one unit at a time from the font's
 * own size. It first shrinks until the word-wrapped text is no taller than the box, then until
 * each space-separated word alone is no wider than it. Each candidate face comes from faceAt,
 * which keeps the font's unit, and is measured with QFontMetricsF.
 */
#include "KPXFontFit.h"

#include <QFontMetricsF>
#include <QStringList>

#include <limits>

namespace {

bool inPixels(const QFont &font)
{
    return font.pixelSize() > 0;
}

qreal sizeOf(const QFont &font)
{
    return inPixels(font) ? qreal(font.pixelSize()) : font.pointSizeF();
}

qreal wrappedHeight(const QString &text, const QFont &font, qreal width)
{
    // The height is effectively unbounded, so only the width limits the wrapping and the measured
    // height is the text's full height.
    const QRectF box(0, 0, width, std::numeric_limits<float>::max());
    return QFontMetricsF(font).boundingRect(box, Qt::TextWordWrap, text).height();
}

} // namespace

QFont KPXFontFit::faceAt(const QFont &font, qreal size)
{
    QFont face = font;
    // Pixel sizes are rounded and kept at 1 or more; for example, a requested size of 11.6 gives a
    // 12-pixel face.
    if (inPixels(font))
        face.setPixelSize(std::max(1, qRound(size)));
    else
        face.setPointSizeF(size);
    return face;
}

qreal KPXFontFit::fontSize(const QString &text, const QFont &font, const QSizeF &box, qreal lowerBound)
{
    const qreal width = box.width();
    qreal size = sizeOf(font);
    QFont current = font;

    qreal height = wrappedHeight(text, current, width);
    // A zero height, as for an empty text, never shrinks. Example: a text 50 high at size 20 in a
    // box 40 high measures 45 at 19 and 38 at 18, so the loop stops at 18.
    if (height > box.height() && height != 0) {
        while (size > lowerBound) {
            size -= 1;
            current = faceAt(font, size);
            height = wrappedHeight(text, current, width);
            if (!(height > box.height()) || height == 0)
                break;
        }
    }

    if (size > lowerBound) {
        // Each word is measured at the size already reached, so shrinking for one word carries
        // over to the words after it.
        for (const QString &word : text.split(QLatin1Char(' '))) {
            qreal wordWidth = QFontMetricsF(current).horizontalAdvance(word);
            while (wordWidth > width && wordWidth != 0 && size > lowerBound) {
                size -= 1;
                current = faceAt(font, size);
                wordWidth = QFontMetricsF(current).horizontalAdvance(word);
            }
        }
    }
    return size;
}
