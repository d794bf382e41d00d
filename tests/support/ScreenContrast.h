#pragma once

// Whether the texts of a screen can be read, and the focus frame seen,
// judged from the screen's picture: each text is found where its glyphs were drawn, and the colours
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

#include <optional>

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

// The frame that marks the control with the keyboard's focus, as the
// picture shows it: the pixels the focus changes, found by grabbing the
// widget once more while the focus is away for a moment (as a popup takes
// it, so that the control keeps its state). Each of them is measured, by
// the same ratio as texts, against what it surrounds and is drawn over:
// the same pixel without the focus. A frame must stand out at least
// kMinimumRatio along at least half its outline (the pixels that do so at
// least as many as its box is wide and high): a frame little different
// from the face and outline it covers can hardly be seen. A change
// narrower or lower than a few pixels (a text cursor) is no frame; text
// fields whose cursor alone marks the focus are left out.
struct FocusFrame
{
    QString widget;
    // The box of the pixels the focus changes, in the picture's pixels.
    QRect area;
    // How many of them stand out at least kMinimumRatio, and how many must.
    int standingOut = 0;
    int needed = 0;
    // The middle ratio of the frame's pixels.
    double ratio = 0;
};
// The frame of the focused control inside `widget`, when it draws one.
std::optional<FocusFrame> measureFocusFrame(QWidget *widget, const QImage &drawn);

// Reports each text of the screen below the minimum as a test failure that
// names the screen, the text and the ratio measured; a text an exception
// allows is printed with the exception's reason instead. A focus frame
// that does not stand out fails the same way.
void check(QWidget *widget, const QImage &drawn, const QString &screen);

} // namespace ScreenContrast
