/*
 * Lays out bar items in one horizontal row with a fixed height. Items are held through QPointer,
 * so an item deleted elsewhere drops out of items(). rebuild clears and refills the layout through
 * BarButtonItem's helpers whenever the list, the tint or any item's changed signal calls for it.
 * paintEvent fills the bar colour and draws a faint line along the top.
 */
#include "Toolbar.h"

#include "BarButtonItem.h"

#include <QHBoxLayout>
#include <QPainter>

Toolbar::Toolbar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
}

void Toolbar::setItems(const QList<BarButtonItem *> &items)
{
    m_items.clear();
    for (BarButtonItem *item : items) {
        // Null entries are skipped.
        if (!item)
            continue;
        m_items.append(item);
        // UniqueConnection means that passing the same item to setItems again does not connect it
        // twice, which would rebuild twice per change.
        connect(item, &BarButtonItem::changed, this, &Toolbar::rebuild, Qt::UniqueConnection);
    }
    rebuild();
}

QList<BarButtonItem *> Toolbar::items() const
{
    QList<BarButtonItem *> result;
    // Items deleted since setItems read as null here and are left out, so rebuild gets only live
    // items.
    for (const auto &item : m_items) {
        if (item)
            result.append(item);
    }
    return result;
}

void Toolbar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void Toolbar::setTintColor(const QColor &color)
{
    m_tint = color;
    rebuild();
}

void Toolbar::rebuild()
{
    // The cast holds because the constructor installs a QHBoxLayout as this widget's layout.
    auto *row = static_cast<QHBoxLayout *>(layout());
    BarButtonItem::clearRow(row);
    BarButtonItem::fillRow(row, items(), m_tint, this);
}

void Toolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_barTint);
    // Black at alpha 60 gives a faint rule along the top edge.
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(0, 0, width(), 0);
}
