#include "ButtonView.h"

#include "Fonts.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

ButtonView::ButtonView(QWidget *parent)
    : QWidget(parent)
    , m_font(Fonts::system(14))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ButtonView::setLabel(const QString &label)
{
    m_label = label;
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
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(textBox(), Qt::AlignCenter, shownText());
}

void ButtonView::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
    update();
}

void ButtonView::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    update();
    // Where the touch ended does not matter.
    if (ButtonViewTarget *target = m_target.get())
        target->buttonClick(this);
}
