/*
 * Paints its whole rectangle in one translucent colour chosen by the constructor; given a null
 * cover it keeps its default geometry.
 */
#include "ZRStatusSheet.h"

#include <QPainter>

ZRStatusSheet::ZRStatusSheet()
    : m_color(255, 255, 255, 128)
{
    setGeometry(0, 0, 320, 480);
}

ZRStatusSheet::ZRStatusSheet(QWidget *cover)
    : QWidget(cover)
    , m_color(0, 0, 0, 128)
{
    if (cover)
        setGeometry(cover->rect());
}

void ZRStatusSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}
