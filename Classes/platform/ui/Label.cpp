#include "Label.h"

#include "Fonts.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    // Texts are shown as written; a screen that wants markup says so.
    setTextFormat(Qt::PlainText);
    setFont(Fonts::system(17));
    // Qt would paint from the colour slot of the nearest background role
    // above (a button's or a list's), so a colour set here would not show
    // inside buttons and table cells.
    setForegroundRole(QPalette::WindowText);
    applyColor();
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    setText(text);
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyColor();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    applyColor();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines;
    setWordWrap(lines != 1);
}

void Label::setBackgroundColor(const QColor &color)
{
    setAutoFillBackground(color.isValid() && color.alpha() > 0);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void Label::applyColor()
{
    QPalette palette = this->palette();
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_textColor;
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

bool Label::elides() const
{
    // A text with its own line breaks, or wrapping, is laid out as written.
    return m_lines == 1 && !wordWrap() && textFormat() == Qt::PlainText && pixmap().isNull()
        && !text().isEmpty() && !text().contains(QLatin1Char('\n'));
}

QRect Label::textRect() const
{
    QRect rect = contentsRect();
    const int m = margin();
    rect.adjust(m, m, -m, -m);
    // QLabel's own rule: a negative indent is half an "x" wide when a frame shows.
    int shift = indent();
    if (shift < 0 && frameWidth() > 0)
        shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (shift > 0) {
        if (alignment() & Qt::AlignLeft)
            rect.setLeft(rect.left() + shift);
        else if (alignment() & Qt::AlignRight)
            rect.setRight(rect.right() - shift);
    }
    return rect;
}

QString Label::shownText() const
{
    if (!elides())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textRect().width()));
}

QSize Label::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    if (!elides())
        return full;
    // Room for "…" and the frame around it; the height stays the label's own.
    const int chrome = width() - textRect().width();
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + std::max(0, chrome);
    return { std::min(full.width(), least), full.height() };
}

void Label::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and style-sheet box as QLabel draws them, then the elided line.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
        option.palette, isEnabled(), shown, foregroundRole());
}
