#include "Button.h"

#include "Fonts.h"
#include "Image.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

// Least room kept free at each side of the title, the gap between picture
// and title, and the padding the size hint adds at each side beyond that.
constexpr int kTitleInset = 4;
constexpr int kImageGap = 4;
constexpr int kPadding = 4;

} // namespace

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

QFontMetricsF Button::titleMetrics() const
{
    return QFontMetricsF(font(), this);
}

QSize Button::imageSize(State state) const
{
    const QPixmap image = forState(m_images, state);
    return image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
}

qreal Button::titleRoom(State state) const
{
    const QSize image = imageSize(state);
    return std::max(0, width() - image.width() - (image.isValid() ? kImageGap : 0) - 2 * kTitleInset);
}

QString Button::shownTitle() const
{
    const State state = currentState();
    return titleMetrics().elidedText(forState(m_titles, state), Qt::ElideRight, titleRoom(state));
}

QSize Button::sizeHint() const
{
    // Wide enough for the widest title of any state, so that no state elides
    // at this width; the same font, picture gap and insets as the painting.
    const QFontMetricsF metrics = titleMetrics();
    qreal textWidth = 0;
    for (const QString &title : m_titles)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(title));
    const QSize image = imageSize(Normal);
    const int gap = image.isValid() ? kImageGap : 0;
    const int width = int(std::ceil(textWidth)) + image.width() + gap + 2 * kTitleInset + 2 * kPadding;
    const int height = std::max(int(std::ceil(metrics.height())), image.height()) + 12;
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
    const QSize pictureSize = imageSize(state);
    const int gap = pictureSize.isValid() ? kImageGap : 0;
    // Elide to the room there is, then centre what is left.
    const QString text = shownTitle();
    const int textWidth = text.isEmpty() ? 0
                                         : std::min(int(std::ceil(titleRoom(state))),
                                             int(std::ceil(titleMetrics().horizontalAdvance(text))) + 2);
    int x = (width() - pictureSize.width() - (textWidth ? gap + textWidth : 0)) / 2;
    if (!image.isNull()) {
        painter.drawPixmap(QRect(QPoint(x, (height() - pictureSize.height()) / 2), pictureSize), image);
        x += pictureSize.width() + gap;
    }
    if (!text.isEmpty()) {
        painter.setPen(forState(m_colors, state));
        painter.setFont(font());
        painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter | Qt::TextDontClip, text);
    }
    if (showsFocusMark())
        FocusMark::paint(painter, rect());
}

void Button::keyPressEvent(QKeyEvent *event)
{
    // Space is the base class's (a click on release); Return clicks at once,
    // as the app's other touch controls do. A key a field inside the button
    // left unused goes on to the screen.
    if (FocusMark::isReturn(event) && hasFocus()) {
        if (!event->isAutoRepeat() && isEnabled())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::mousePressEvent(QMouseEvent *event)
{
    m_focusMark.pointerPressed();
    update();
    QAbstractButton::mousePressEvent(event);
}

void Button::focusInEvent(QFocusEvent *event)
{
    m_focusMark.focusIn(event);
    update();
    QAbstractButton::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent *event)
{
    m_focusMark.focusOut(event);
    update();
    QAbstractButton::focusOutEvent(event);
}
