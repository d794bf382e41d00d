#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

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
    // The captions' shared pixel size (at most 12).
    int captionPixelSize(double width) const;
};
