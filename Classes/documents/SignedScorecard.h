#pragma once

#include "SCScorecardSheet.h"
#include "SignStrip.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class SCRoundDC;

// The card one player signs: that player's sheet without statistics
// columns, 425 points wide, the signature strip under the grid, the closing
// text and the maker's picture; 425 x (H + 140) points, so 425 x 850 for 18
// holes and 425 x 650 for 9. It is handed on as a picture (printed) or as a
// one-page PDF of exactly that size with the picture filling the page. Any
// thread (no widgets).
class SignedScorecard
{
public:
    static constexpr int kWidth = 425;
    // The grid's own lines end here (the player's column ends at 415).
    static constexpr int kGridWidth = 415;

    SignedScorecard(SCScorecardSheet sheet, SignStrip strip);

    // The player of the active round whose "$index$" is `playerIndex`.
    static SignedScorecard forRoundPlayer(const SCRoundDC &round, qint64 playerIndex, SignStrip strip);

    QSize size() const;
    void paint(QPainter &painter) const;
    // The snapshot at `scale` pixels per point, on white.
    QImage renderImage(qreal scale = 1.0) const;
    // The one-page PDF of `picture` (the snapshot) at the card's size in
    // points; empty when it could not be made.
    QByteArray pdf(const QImage &picture) const;

    const SignStrip &strip() const { return m_strip; }
    const SCScorecardSheet &sheet() const { return m_sheet; }

private:
    SCScorecardSheet m_sheet;
    SignStrip m_strip;
};
