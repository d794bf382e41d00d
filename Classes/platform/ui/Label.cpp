#include "Label.h"

#include "Fonts.h"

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
