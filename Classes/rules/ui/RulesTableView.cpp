/*
 * Paints the viewport with the stored picture, or with the base table's background while the
 * picture is null. Setting a picture repaints the viewport.
 */
#include "RulesTableView.h"

#include <QPainter>

void RulesTableView::setBackgroundPicture(const QPixmap &picture)
{
    m_picture = picture;
    viewport()->update();
}

void RulesTableView::paintBackground(QPainter &painter, const QRect &rect)
{
    if (m_picture.isNull()) {
        TableView::paintBackground(painter, rect);
        return;
    }
    // Fills the visible table, cropped to keep the picture's proportions.
    const QSize area = viewport()->size();
    const QPixmap scaled = m_picture.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The offset centres the crop: a 500×300 scaled picture in a 400×300 area gives (50, 0).
    const QPoint offset((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2);
    painter.drawPixmap(rect, scaled, rect.translated(offset));
}
