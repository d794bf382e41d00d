#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// The phone's font names mapped once to fonts installed on Linux
// (fonts-liberation, fonts-dejavu): "Helvetica" and "Helvetica-Bold" to
// Liberation Sans, "HelveticaNeue-Light" to DejaVu Sans ExtraLight,
// "HelveticaNeue-Medium" to Liberation Sans bold, the system fonts to
// Liberation Sans. Sizes are points of the phone, which are our logical
// pixels, so fonts are sized in pixels. Main thread only (QFont).
class Fonts
{
public:
    static QFont named(const QString &name, double size);
    static QFont system(double size);
    static QFont boldSystem(double size);
    // The size a text needs when laid out in the font within a width
    // (unbounded when width <= 0), word-wrapped.
    static QSizeF textSize(const QString &text, const QFont &font, double width = 0);
};
