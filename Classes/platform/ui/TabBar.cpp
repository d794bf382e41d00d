/*
 * Paints a row of equal-width slots, each with an item's tinted picture above its elided title,
 * and turns a release inside the bar into the index of the slot under the pointer. Items are held
 * through QPointer, so a deleted item leaves an empty slot instead of a dangling pointer. Every
 * setter stores its value and repaints, and each item's changed signal also triggers a repaint.
 */
#include "TabBar.h"

#include "Fonts.h"
#include "Image.h"
#include "TabBarItem.h"

#include <QMouseEvent>
#include <QPainter>

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    // Drops the connections to the old items so that their later changes no longer repaint this
    // bar.
    for (const auto &item : m_items) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_items.clear();
    for (TabBarItem *item : items) {
        m_items.append(item);
        if (item)
            connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

TabBarItem *TabBar::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).data() : nullptr;
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

void TabBar::setBarStyle(BarStyle style)
{
    m_style = style;
    update();
}

void TabBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void TabBar::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void TabBar::setUnselectedItemTintColor(const QColor &color)
{
    m_unselected = color;
    update();
}

void TabBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_items.isEmpty() || !rect().contains(event->position().toPoint()))
        return;
    // Example: a bar 320 wide with 4 items and a release at x 250 gives 250 * 4 / 320 = 3.125,
    // which truncates to slot 3; the max keeps a zero width from dividing by zero.
    const int index = int(event->position().x() * m_items.size() / std::max(1, width()));
    Q_EMIT tapped(std::clamp(index, 0, int(m_items.size()) - 1));
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An explicit bar tint comes first, then the background colour, and only then the style's
    // default fill.
    QColor background = m_barTint.isValid() ? m_barTint : m_background;
    if (!background.isValid())
        background = m_style == BarStyle::Black ? QColor(Qt::black) : QColor(247, 247, 247);
    painter.fillRect(rect(), background);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(0, 0, width(), 0);
    if (m_items.isEmpty())
        return;
    const double slot = double(width()) / m_items.size();
    painter.setFont(Fonts::system(10));
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem *item = m_items.at(i);
        if (!item)
            continue;
        const QColor color = i == m_selected ? m_tint : m_unselected;
        const QRectF area(i * slot, 0, slot, height());
        const QPixmap picture = Image::tinted(i == m_selected ? item->selectedImage() : item->image(), color);
        if (!picture.isNull()) {
            // The picture is fitted into 30 by 30 while keeping its aspect ratio, then centred in
            // its slot 4 pixels from the top.
            const QSizeF size = picture.deviceIndependentSize().scaled(QSizeF(30, 30), Qt::KeepAspectRatio);
            painter.drawPixmap(QRectF(QPointF(area.center().x() - size.width() / 2, 4), size), picture,
                QRectF(picture.rect()));
        }
        painter.setPen(color);
        // The title sits in a 13-pixel band at y 34, inset by 2 pixels on each side, and is cut
        // off with an ellipsis when it is wider than that.
        const QRectF textArea(area.left() + 2, 34, area.width() - 4, 13);
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter,
            QFontMetrics(painter.font()).elidedText(item->title(), Qt::ElideRight, int(textArea.width())));
    }
}
