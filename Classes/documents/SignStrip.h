#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The strip under the signed one-player card: two boxes side by side, open
// at the top, the player's signature in the left one and the marker's in the
// right one, each stretched into its box, and a caption under each
// ("Player: name", "Marker: name", or the bare word when the name is
// empty). Both captions take one font size, the smaller of the sizes at
// which each fits its box. Any thread (paints on the given painter).
class SignStrip
{
public:
    static constexpr int kWidth = 405;
    static constexpr int kHeight = 45;

    QImage playerSignature; // null: the box stays empty
    QImage counterSignature;
    QString playerName;
    QString counterName;

    // Draws the strip into `rect` (its own coordinates: 0, 0, width, height).
    void paint(QPainter &painter, const QRectF &rect) const;

    QString playerCaption() const;
    QString counterCaption() const;
    // The captions' shared pixel size: the kit label's shrink-to-fit size of
    // each in its box, from 12 down to 8, the smaller of the two.
    int captionPixelSize(double width) const;
    // The captions as drawn in a strip `width` wide: a caption that doesn't
    // fit even at 8 pixels ends in "…".
    QStringList shownCaptions(double width) const;
};
