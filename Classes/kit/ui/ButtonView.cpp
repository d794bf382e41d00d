/*
 * Draws the label as white text centred in a box between the side margins, and turns pointer and
 * keyboard input into clicks sent to a guarded target. m_pressed links the steps: a mouse press or
 * a Space press sets it, and shownText() elides at the right while it is set and in the middle
 * otherwise. click() clears it before calling the target. The FocusMark member hears about pointer
 * presses and focus changes, and decides whether the mark is painted.
 */
#include "ButtonView.h"

#include "Fonts.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ButtonView::ButtonView(QWidget *parent)
    : QWidget(parent)
    , m_font(Fonts::system(14))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Tab reaches it; a click does not take the focus from where it is.
    setFocusPolicy(Qt::TabFocus);
}

void ButtonView::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

void ButtonView::setDrawsLabel(bool draws)
{
    m_drawsLabel = draws;
    update();
}

void ButtonView::setFont(const QFont &font)
{
    m_font = font;
    update();
}

void ButtonView::setMargins(int top, int left, int right)
{
    m_topMargin = top;
    m_leftMargin = left;
    m_rightMargin = right;
    update();
}

// The box is one font line tall and centred vertically; its width never drops below zero. For
// example, a width of 200 with margins 16 and 24 gives a box 160 wide starting at x 16.
QRect ButtonView::textBox() const
{
    const int width = std::max(0, this->width() - m_leftMargin - m_rightMargin);
    const int height = QFontMetrics(m_font).height();
    return QRect(m_leftMargin, (this->height() - height) / 2, width, height);
}

QString ButtonView::shownText() const
{
    return QFontMetrics(m_font).elidedText(
        m_label, m_pressed ? Qt::ElideRight : Qt::ElideMiddle, textBox().width());
}

void ButtonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_drawsLabel) {
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        painter.drawText(textBox(), Qt::AlignCenter, shownText());
    }
    if (showsFocusMark())
        FocusMark::paint(painter, rect());
}

void ButtonView::mousePressEvent(QMouseEvent *)
{
    m_focusMark.pointerPressed();
    m_pressed = true;
    update();
}

void ButtonView::mouseReleaseEvent(QMouseEvent *)
{
    // Where the touch ended does not matter.
    click();
}

void ButtonView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Space clicks on release, as a push button does.
        if (!event->isAutoRepeat()) {
            m_pressed = true;
            update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ButtonView::keyReleaseEvent(QKeyEvent *event)
{
    // Only a release that follows a Space press clicks. A focus change in between clears
    // m_pressed, so that release does nothing.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_pressed)
            click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ButtonView::focusInEvent(QFocusEvent *event)
{
    m_focusMark.focusIn(event);
    update();
    QWidget::focusInEvent(event);
}

void ButtonView::focusOutEvent(QFocusEvent *event)
{
    // Space let go elsewhere is no click.
    m_pressed = false;
    m_focusMark.focusOut(event);
    update();
    QWidget::focusOutEvent(event);
}

void ButtonView::click()
{
    // Cleared before the target runs, so a target that reads isPressed() sees false. When the
    // guarded target is gone, the press is still cleared but nothing is called.
    m_pressed = false;
    update();
    if (ButtonViewTarget *target = m_target.get())
        target->buttonClick(this);
}
