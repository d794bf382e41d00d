#pragma once

#include <QGraphicsItem>
#include <QPainter>

#include <functional>

// A scene item of a fixed size in points, drawn on white by a painting
// routine (the sheet, the signed card), so that it stays sharp at every
// zoom. The routine must outlive the item. Main thread only.
class PaintedSceneItem : public QGraphicsItem
{
public:
    PaintedSceneItem(const QSizeF &size, std::function<void(QPainter &)> paint)
        : m_size(size)
        , m_paint(std::move(paint))
    { }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        m_paint(*painter);
    }

private:
    QSizeF m_size;
    std::function<void(QPainter &)> m_paint;
};
