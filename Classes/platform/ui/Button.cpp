#include "Button.h"

#include "Fonts.h"
#include "Image.h"

#include <QPainter>

Button::Button(QWidget *parent)
    : QAbstractButton(parent)
{
    setFont(Fonts::system(15));
    m_colors.insert(Normal, QColor(0, 122, 255));
    m_colors.insert(Disabled, QColor(128, 128, 128));
    setCursor(Qt::PointingHandCursor);
}

void Button::setTitle(const QString &title, State state)
{
    m_titles.insert(state, title);
    if (state == Normal)
        setText(title);
    updateGeometry();
    update();
}

QString Button::title(State state) const
{
    return forState(m_titles, state);
}

void Button::setTitleColor(const QColor &color, State state)
{
    m_colors.insert(state, color);
    update();
}

QColor Button::titleColor(State state) const
{
    return forState(m_colors, state);
}

void Button::setImage(const QPixmap &image, State state)
{
    m_images.insert(state, image);
    updateGeometry();
    update();
}

void Button::setBackgroundImage(const QPixmap &image, State state, int leftCap, int topCap)
{
    m_backgrounds.insert(state, image);
    m_leftCap = leftCap;
    m_topCap = topCap;
    update();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Button::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

Button::State Button::currentState() const
{
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Highlighted;
    if (m_selected)
        return Selected;
    return Normal;
}

QString Button::currentTitle() const
{
    return forState(m_titles, currentState());
}

QColor Button::currentTitleColor() const
{
    return forState(m_colors, currentState());
}

QSize Button::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QPixmap image = forState(m_images, Normal);
    const int width
        = metrics.horizontalAdvance(title()) + image.deviceIndependentSize().toSize().width() + 16;
    const int height = std::max(metrics.height(), image.deviceIndependentSize().toSize().height()) + 12;
    return { width, height };
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    const State state = currentState();
    const QPixmap background = forState(m_backgrounds, state);
    if (!background.isNull())
        Image::drawStretchable(painter, rect(), background, m_leftCap, m_topCap);
    const QPixmap image = forState(m_images, state);
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const int gap = imageSize.isValid() ? 4 : 0;
    const QFontMetrics metrics(font());
    // Elide to the room there is, then centre what is left.
    const int room = std::max(0, width() - imageSize.width() - gap - 8);
    const QString text = metrics.elidedText(forState(m_titles, state), Qt::ElideRight, room);
    const int textWidth = text.isEmpty() ? 0 : std::min(room, metrics.horizontalAdvance(text) + 2);
    int x = (width() - imageSize.width() - (textWidth ? gap + textWidth : 0)) / 2;
    if (!image.isNull()) {
        painter.drawPixmap(QRect(QPoint(x, (height() - imageSize.height()) / 2), imageSize), image);
        x += imageSize.width() + gap;
    }
    if (!text.isEmpty()) {
        painter.setPen(forState(m_colors, state));
        painter.setFont(font());
        painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter | Qt::TextDontClip, text);
    }
}
