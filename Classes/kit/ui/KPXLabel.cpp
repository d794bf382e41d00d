/*
 * Shrinks a wrapping label's font to fit the box the label had when its text was first set, and
 * can trim its own height to its text so the text sits at the top. The first setText() with a
 * non-zero height records the font size and the widget size. Every later fit starts again from
 * that recorded font size, so a font that shrank for long text can grow back for short text.
 */
#include "KPXLabel.h"

#include "KPXFontFit.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

qreal wrappedHeight(const QString &text, const QFont &font, qreal width, qreal heightBound, int flags)
{
    const QRectF box(0, 0, width, heightBound);
    return QFontMetricsF(font).boundingRect(box, flags, text).height();
}

} // namespace

KPXLabel::KPXLabel(QWidget *parent)
    : QLabel(parent)
{
}

void KPXLabel::setText(const QString &text)
{
    QLabel::setText(text);
    // Recording repeats on each call while the widget's height is still 0 at setText() time.
    if (m_originalSize.height() == 0) {
        // In the font's own unit (pixels for a font set in pixels).
        m_originalPointSize = font().pixelSize() > 0 ? qreal(font().pixelSize()) : font().pointSizeF();
        m_originalSize = QSizeF(size());
    }
    // A single-line label keeps its font; only a wrapping one is re-fitted.
    if (m_adjustsFontSizeToFitWidth && wordWrap()) {
        const QFont original = KPXFontFit::faceAt(font(), m_originalPointSize);
        setFont(KPXFontFit::faceAt(original, fontSizeWithFont(original, m_originalSize)));
    }
    if (m_alignTextOnTop)
        verticalAlignTop();
}

qreal KPXLabel::fontSizeWithFont(const QFont &font, const QSizeF &size) const
{
    return KPXFontFit::fontSize(text(), font, size, m_minimumScaleFactor);
}

void KPXLabel::verticalAlignTop()
{
    int flags = Qt::TextWordWrap;
    if (!wordWrap())
        flags = Qt::TextSingleLine;
    const qreal height = wrappedHeight(text(), font(), width(), m_originalSize.height(), flags);
    // The height never exceeds the recorded height: text 50.2 tall in a recorded box 60 tall gives
    // 51, and text 70 tall gives 60.
    setGeometry(x(), y(), width(), qCeil(qMin(height, m_originalSize.height())));
}

void KPXLabel::setAlignTextOnTop(bool align)
{
    m_alignTextOnTop = align;
    if (align && !text().isEmpty())
        verticalAlignTop();
}
