#include "KPXLabel.h"

#include <QFontMetricsF>
#include <QtMath>

#include <limits>

namespace {

QFont faceAt(const QFont &font, qreal pointSize)
{
    QFont face = font;
    face.setPointSizeF(pointSize);
    return face;
}

qreal wrappedHeight(const QString &text, const QFont &font, qreal width, qreal heightBound,
                    int flags = Qt::TextWordWrap)
{
    const QRectF box(0, 0, width, heightBound);
    return QFontMetricsF(font).boundingRect(box, flags, text).height();
}

qreal oneLineAdvance(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

KPXLabel::KPXLabel(QWidget *parent)
    : QLabel(parent)
{
}

void KPXLabel::setText(const QString &text)
{
    QLabel::setText(text);
    if (m_originalSize.height() == 0) {
        m_originalPointSize = font().pointSizeF();
        m_originalSize = QSizeF(size());
    }
    // A single-line label keeps its font; only a wrapping one is re-fitted.
    if (m_adjustsFontSizeToFitWidth && wordWrap()) {
        const QFont original = faceAt(font(), m_originalPointSize);
        setFont(faceAt(original, fontSizeWithFont(original, m_originalSize)));
    }
    if (m_alignTextOnTop)
        verticalAlignTop();
}

qreal KPXLabel::fontSizeWithFont(const QFont &font, const QSizeF &size) const
{
    const QString label = text();
    const qreal width = size.width();
    const qreal lowerBound = m_minimumScaleFactor;
    const qreal unbounded = std::numeric_limits<float>::max();
    qreal points = font.pointSizeF();
    QFont current = font;

    qreal height = wrappedHeight(label, current, width, unbounded);
    if (height > size.height() && height != 0) {
        while (points > lowerBound) {
            points -= 1;
            current = faceAt(font, points);
            height = wrappedHeight(label, current, width, unbounded);
            if (!(height > size.height()) || height == 0)
                break;
        }
    }

    if (points > lowerBound) {
        const QStringList words = label.split(QLatin1Char(' '));
        for (const QString &word : words) {
            qreal wordWidth = oneLineAdvance(word, current);
            while (wordWidth > width && wordWidth != 0 && points > lowerBound) {
                points -= 1;
                current = faceAt(font, points);
                wordWidth = oneLineAdvance(word, current);
            }
        }
    }
    return points;
}

void KPXLabel::verticalAlignTop()
{
    int flags = Qt::TextWordWrap;
    if (!wordWrap())
        flags = Qt::TextSingleLine;
    const qreal height = wrappedHeight(text(), font(), width(), m_originalSize.height(), flags);
    setGeometry(x(), y(), width(), qCeil(qMin(height, m_originalSize.height())));
}

void KPXLabel::setAlignTextOnTop(bool align)
{
    m_alignTextOnTop = align;
    if (align && !text().isEmpty())
        verticalAlignTop();
}
