/*
 * Maps phone font names onto installed Linux families by pattern: light, thin and ultralight
 * Helvetica Neue become DejaVu Sans extra light, names ending in bold, medium or semibold become
 * bold Liberation Sans, and the rest regular Liberation Sans, italic when the name mentions
 * oblique or italic. Every font is built by make and sized in whole pixels.
 */
#include "Fonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kLight = QStringLiteral("DejaVu Sans");

QFont make(const QString &family, QFont::Weight weight, double size)
{
    QFont font(family);
    font.setWeight(weight);
    // Rounded to whole pixels with a floor of one: 0.4 would round to 0, so it gives 1, and 12.5
    // gives 13.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // The fallbacks keep a usable look on machines without the packages.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QFont Fonts::named(const QString &name, double size)
{
    // Names are matched without regard to case.
    const QString lower = name.toLower();
    if (lower == QLatin1String("helveticaneue-light") || lower == QLatin1String("helveticaneue-thin")
        || lower == QLatin1String("helveticaneue-ultralight"))
        return make(kLight, QFont::ExtraLight, size);
    if (lower.endsWith(QLatin1String("-bold")) || lower.endsWith(QLatin1String("-medium"))
        || lower.endsWith(QLatin1String("-semibold")))
        return make(kSans, QFont::Bold, size);
    QFont font = make(kSans, QFont::Normal, size);
    if (lower.contains(QLatin1String("oblique")) || lower.contains(QLatin1String("italic")))
        font.setItalic(true);
    return font;
}

QFont Fonts::system(double size)
{
    return make(kSans, QFont::Normal, size);
}

QFont Fonts::boldSystem(double size)
{
    return make(kSans, QFont::Bold, size);
}

QSizeF Fonts::textSize(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    const int flags = Qt::TextWordWrap;
    // A width of zero or less becomes a million pixels, so in practice only explicit line breaks
    // wrap; the height is just as unbounded.
    const QRectF bounds(0, 0, width > 0 ? width : 1e6, 1e6);
    return metrics.boundingRect(bounds, flags, text).size();
}
