/*
 * Holds what a screen shows in the navigation bar and emits changed() after each setter, so a bar
 * can redraw from the getters. Bar button items are stored as QPointer lists, so a deleted item
 * drops out of every getter, and watch() forwards each item's own changed() and its destruction to
 * this object's changed(). The single-item setters and getters are the list ones limited to the
 * first live item.
 */
#include "NavigationItem.h"

#include "BarButtonItem.h"

#include <QWidget>

namespace {

// Keeps order but leaves out items whose QPointer has gone null since they were set, so a deleted
// button disappears without any setter being called.
QList<BarButtonItem *> live(const QList<QPointer<BarButtonItem>> &items)
{
    QList<BarButtonItem *> result;
    for (const auto &item : items) {
        if (item)
            result.append(item);
    }
    return result;
}

// Skips null entries, so {a, nullptr, b} is stored as {a, b}.
QList<QPointer<BarButtonItem>> guarded(const QList<BarButtonItem *> &items)
{
    QList<QPointer<BarButtonItem>> result;
    for (BarButtonItem *item : items) {
        if (item)
            result.append(item);
    }
    return result;
}

} // namespace

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{ }

void NavigationItem::setTitle(const QString &title)
{
    // Only the title skips an equal value; the other setters emit changed() every time.
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    m_titleView = view;
    Q_EMIT changed();
}

QList<BarButtonItem *> NavigationItem::leftBarButtonItems() const
{
    return live(m_left);
}

QList<BarButtonItem *> NavigationItem::rightBarButtonItems() const
{
    return live(m_right);
}

BarButtonItem *NavigationItem::leftBarButtonItem() const
{
    const auto items = leftBarButtonItems();
    // The first live item: if the first one set was deleted, the next one set takes its place.
    return items.isEmpty() ? nullptr : items.first();
}

BarButtonItem *NavigationItem::rightBarButtonItem() const
{
    const auto items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    // A null item clears this side instead of storing a null entry.
    setLeftBarButtonItems(item ? QList<BarButtonItem *> { item } : QList<BarButtonItem *> {});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *> { item } : QList<BarButtonItem *> {});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    m_left = guarded(items);
    watch(items);
    Q_EMIT changed();
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    m_right = guarded(items);
    watch(items);
    Q_EMIT changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    Q_EMIT changed();
}

void NavigationItem::setBackButtonTitle(const QString &title)
{
    m_backButtonTitle = title;
    Q_EMIT changed();
}

void NavigationItem::watch(const QList<BarButtonItem *> &items)
{
    for (BarButtonItem *item : items) {
        if (!item)
            continue;
        // Qt::UniqueConnection keeps an item that is set again, or set on both sides, from
        // forwarding its changes twice.
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
        // destroyed() refreshes the bar when a button goes away, since the getters then leave it
        // out.
        connect(item, &QObject::destroyed, this, &NavigationItem::changed, Qt::UniqueConnection);
    }
}
