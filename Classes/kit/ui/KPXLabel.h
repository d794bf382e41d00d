#pragma once

#include <QLabel>
#include <QSizeF>

// A label that can find the largest font size at which its text fits a box,
// re-fits a multi-line label's font whenever its text changes, and can pin
// its text to the top by fitting its own height to the text. The signature
// strip asks two of them for a size and gives both the smaller one.
// Main thread only.
class KPXLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KPXLabel(QWidget *parent = nullptr);

    // Sets the text, then re-fits and re-aligns as the flags say.
    void setText(const QString &text);

    // The point size at which the text, wrapped at word boundaries, fits
    // `size` in `font`'s face: the size drops one point at a time until the
    // wrapped text is no taller than the box, then until every word alone is
    // no wider than it. The label is not changed.
    qreal fontSizeWithFont(const QFont &font, const QSizeF &size) const;

    // Fits the label's height to its text at its current width; the top
    // edge stays.
    void verticalAlignTop();

    void setAlignTextOnTop(bool align);
    bool alignTextOnTop() const { return m_alignTextOnTop; }

    // As the phone's label: whether the font may shrink to the width, and
    // the lower bound for that (compared with the point size itself).
    void setAdjustsFontSizeToFitWidth(bool adjust) { m_adjustsFontSizeToFitWidth = adjust; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setMinimumScaleFactor(qreal factor) { m_minimumScaleFactor = factor; }
    qreal minimumScaleFactor() const { return m_minimumScaleFactor; }

    qreal originalPointSize() const { return m_originalPointSize; }
    QSizeF originalSize() const { return m_originalSize; }

private:
    qreal m_originalPointSize = 0;
    // A height of 0: nothing recorded yet.
    QSizeF m_originalSize { 0, 0 };
    bool m_alignTextOnTop = false;
    bool m_adjustsFontSizeToFitWidth = false;
    qreal m_minimumScaleFactor = 0;
};
