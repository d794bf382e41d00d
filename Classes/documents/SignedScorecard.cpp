/*
 * Lays out the signed one-player card: the sheet's grid at the top, then the signature strip, the
 * closing text and the maker's logo, each at a fixed offset below the grid's height. renderImage
 * paints that layout onto white, and pdf puts such an image on one PDF page of the card's size.
 */
#include "SignedScorecard.h"

#include "DocumentTexts.h"
#include "SCRoundDC.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

SignedScorecard::SignedScorecard(SCScorecardSheet sheet, SignStrip strip)
    : m_sheet(std::move(sheet))
    , m_strip(std::move(strip))
{ }

SignedScorecard SignedScorecard::forRoundPlayer(const SCRoundDC &round, qint64 playerIndex, SignStrip strip)
{
    // The sheet is built for the whole round first, so that the one player's sheet keeps the
    // round's options.
    const SCScorecardSheet whole = SCScorecardSheet::forRound(round, true);
    const QList<ScorecardPlayer> &players = whole.model().players;
    qsizetype position = -1;
    for (qsizetype i = 0; i < players.size(); ++i) {
        // The position of the last player with that index is kept; -1 when none has it.
        if (players.at(i).index == playerIndex)
            position = i;
    }
    return SignedScorecard(SCScorecardSheet::forPlayer(whole.model(), position, whole.options()), strip);
}

QSize SignedScorecard::size() const
{
    return QSize(kWidth, m_sheet.gridHeight() + 140);
}

void SignedScorecard::paint(QPainter &p) const
{
    // Everything below the grid is placed relative to h, the grid's height.
    const int h = m_sheet.gridHeight();
    p.save();
    // The bottom line under the score differential included: it is the
    // signature strip's top.
    p.setClipRect(QRect(0, 0, kGridWidth, h + 1));
    m_sheet.paintBody(p);
    p.restore();

    p.save();
    // The strip starts 10 points in, level with the grid's left edge, right under its bottom line.
    p.translate(10, h);
    m_strip.paint(p, QRectF(0, 0, SignStrip::kWidth, SignStrip::kHeight));
    p.restore();

    p.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(10, h + 55, kGridWidth, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        DocumentTexts::text(QStringLiteral("3229-ScorecardLogoText")));
    const QImage &maker = m_sheet.options().makerLogo;
    if (!maker.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The logo is stretched into a 221 x 47 box whatever its own shape.
        p.drawImage(QRectF(10, h + 80, 221, 47), maker);
    }
    p.restore();
}

QImage SignedScorecard::renderImage(qreal scale) const
{
    return SCScorecardSheet::renderOnWhite(size(), scale, [this](QPainter &painter) { paint(painter); });
}

QByteArray SignedScorecard::pdf(const QImage &picture) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A null picture gives an empty result rather than a blank page.
    if (!buffer.open(QIODevice::WriteOnly) || picture.isNull())
        return {};
    const QSizeF points = size();
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(
            QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        // One device pixel per point: the page's rectangle is the card's.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Pinlore"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The picture is stretched to fill the whole page, whatever its pixel size.
        painter.drawImage(QRectF(QPointF(0, 0), points), picture);
        painter.end();
    }
    return bytes;
}
