/*
 * Draws a named picture, stretched over the painted area, on top of the base table's background;
 * setting a name repaints the viewport at once.
 */
#include "ZRTableView.h"

#include "Image.h"

#include <QPainter>

ZRTableView::ZRTableView(QWidget *parent)
    : TableView(parent)
{ }

void ZRTableView::setBackgroundImage(const QString &name)
{
    m_backgroundImage = name;
    viewport()->update();
}

void ZRTableView::paintBackground(QPainter &painter, const QRect &rect)
{
    TableView::paintBackground(painter, rect);
    // An empty name, or one whose picture does not load, leaves only the base background.
    if (m_backgroundImage.isEmpty())
        return;
    const QPixmap picture = Image::named(m_backgroundImage);
    if (!picture.isNull())
        painter.drawPixmap(rect, picture);
}
