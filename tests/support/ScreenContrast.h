#pragma once

// Whether the texts of a screen can be read, judged from the screen's
// picture: each text is found where its glyphs were drawn, and the colours
// drawn there are compared with the colours drawn right beside them, by the
// contrast ratio of relative luminance (WCAG 2). What the palette or a style
// sheet asked for plays no part; what the grab shows does.
//
// The texts come from the screen's own painting: the widget is painted once
// more onto a device that keeps the text it is given and, for every pixel,
// which drawing touched it last. Each text's glyphs are drawn again, alone,
// into a mask of their coverage. Pixels that a glyph covers whole, and that
// nothing painted over afterwards, give the text's colour; pixels that no
// glyph touches, between and inside the letters first, give what is behind
// it. Anti-aliased edges never count, nor does a border or a focus mark
// beside the text. Left out: texts of disabled widgets (nothing asks them
// to stand out), texts that later paint hides, and texts too small to cover
// a few pixels whole.
// Main thread only, like the widgets it paints.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace ScreenContrast {

// Text must stand out from what is behind it at least this much: WCAG's
// level for large text and for the parts of controls.
constexpr double kMinimumRatio = 3.0;

// The contrast ratio of two opaque colours, from 1 (none) to 21.
double ratio(const QColor &a, const QColor &b);

struct Text
{
    QString text;
    // The class (and object name) of the widget that drew it.
    QString widget;
    // In the picture's pixels.
    QRect area;
    QColor colour;
    QColor background;
    double ratio = 0;
};

// Every text the widget and its children draw that shows in `drawn`, a
// grab of the widget as it is now.
QList<Text> measure(QWidget *widget, const QImage &drawn);

// Colours a screen must keep although they can't reach the minimum: a text
// drawn in `colour` (on `background`, when that is given) on the screens
// whose shot names match `screens` (a pattern) may fall to `lowest`, for
// `reason`. Checked per screen and
// printed each time it lets a text pass, so that it never hides silently.
struct Exception
{
    QString screens;
    QColor colour;
    QColor background;
    double lowest = 0;
    QString reason;
};
QList<Exception> exceptions();

// Reports each text of the screen below the minimum as a test failure that
// names the screen, the text and the ratio measured; a text an exception
// allows is printed with the exception's reason instead.
void check(QWidget *widget, const QImage &drawn, const QString &screen);

} // namespace ScreenContrast
