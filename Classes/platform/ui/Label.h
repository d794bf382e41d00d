#pragma once

#include <QColor>
#include <QLabel>

// A text label as screens use it: clear background, text colour and a
// highlighted text colour, a number of lines (0 = as many as needed, 1 = one
// elided line) and a minimum scale factor for shrinking. Main thread only.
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

private:
    void applyColor();

    QColor m_textColor { Qt::black };
    QColor m_highlightedColor;
    bool m_highlighted = false;
    int m_lines = 1;
    double m_minimumScale = 0;
};
