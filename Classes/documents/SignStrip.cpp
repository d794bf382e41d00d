#include "SignStrip.h"

#include "DocumentTexts.h"
#include "KPXFontFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kCaptionTop = 30;
constexpr int kCaptionHeight = 15;
constexpr int kSignatureHeight = 30;
constexpr int kLargestCaption = 12;
// Below this a caption is no longer readable: it is cut with "…" instead.
constexpr int kSmallestCaption = 8;

QFont captionFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

QString caption(const QString &key, const QString &name)
{
    const QString word = DocumentTexts::text(key);
    if (name.isEmpty())
        return word;
    // The languages set the colon their own way (French keeps a no-break
    // space before it); a table without the format gives the plain one.
    const QString format = QStringLiteral("TextSignCaption");
    if (DocumentTexts::text(format).count(QStringLiteral("%@")) != 2)
        return QStringLiteral("%1: %2").arg(word, name);
    return DocumentTexts::format(format, { word, name });
}

// The size at which the text fits its caption box, by the kit label's
// shrink-to-fit rule, starting from 12.
int fittingSize(const QString &text, double width)
{
    return int(KPXFontFit::fontSize(
        text, captionFont(kLargestCaption), QSizeF(width, kCaptionHeight), kSmallestCaption));
}

} // namespace

QString SignStrip::playerCaption() const
{
    return caption(QStringLiteral("3577-TextPlayer"), playerName);
}

QString SignStrip::counterCaption() const
{
    return caption(QStringLiteral("3578-TextCounter"), counterName);
}

int SignStrip::captionPixelSize(double width) const
{
    const double box = width / 2 - 2;
    return std::min(fittingSize(playerCaption(), box), fittingSize(counterCaption(), box));
}

QStringList SignStrip::shownCaptions(double width) const
{
    const QFontMetricsF metrics(captionFont(captionPixelSize(width)));
    const double box = width / 2 - 2;
    return { metrics.elidedText(playerCaption(), Qt::ElideRight, box),
        metrics.elidedText(counterCaption(), Qt::ElideRight, box) };
}

void SignStrip::paint(QPainter &p, const QRectF &rect) const
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    // The first line leans by a point, as the strip always drew it.
    p.drawLine(QLineF(x, y, x + 1, h));
    p.drawLine(QLineF(w / 2, y, w / 2, h));
    // The right border on the last point of the strip, under the grid's
    // (a point further right, the card's edge jogged at the strip).
    p.drawLine(QLineF(w - 0.5, y, w - 0.5, h));
    p.drawLine(QLineF(x, h, w - 0.5, h));

    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF playerBox(x + 2, 0, w / 2 - 2, kSignatureHeight);
    const QRectF counterBox(w / 2 + 2, 0, w / 2 - 2, kSignatureHeight);
    if (!playerSignature.isNull())
        p.drawImage(playerBox, playerSignature);
    if (!counterSignature.isNull())
        p.drawImage(counterBox, counterSignature);

    p.setFont(captionFont(captionPixelSize(w)));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QStringList captions = shownCaptions(w);
    p.drawText(QRectF(x + 2, kCaptionTop, w / 2 - 2, kCaptionHeight), flags, captions.at(0));
    p.drawText(QRectF(w / 2 + 2, kCaptionTop, w / 2 - 2, kCaptionHeight), flags, captions.at(1));
    p.restore();
}
