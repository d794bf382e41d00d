#pragma once

#include <QColor>
#include <QLabel>

// A text label as screens use it: clear background, text colour and a
// highlighted text colour, a number of lines (0 = as many as needed, 1 = one
// line that ends in "…" where it does not fit) and a minimum scale factor
// for shrinking. A one-line label never asks a layout for the width of its
// whole text: a long name must not push a screen's buttons out of sight.
// Main thread only.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    void setHighlightedTextColor(const QColor &color) { m_highlightedColor = color; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    double minimumScaleFactor() const { return m_minimumScale; }
    void setMinimumScaleFactor(double factor) { m_minimumScale = factor; }
    void setBackgroundColor(const QColor &color);

    // The text as drawn now: elided on a one-line label that is too narrow.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The rectangle the text is drawn in (inside frame, margin and indent).
    QRect textRect() const;
    bool elides() const;

    void applyColor();

    QColor m_textColor { Qt::black };
    QColor m_highlightedColor;
    bool m_highlighted = false;
    int m_lines = 1;
    double m_minimumScale = 0;
};
