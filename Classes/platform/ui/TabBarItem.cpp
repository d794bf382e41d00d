/*
 * Stores a tab's title, image, selected image and badge; each setter emits changed, even when the
 * new value equals the old one.
 */
#include "TabBarItem.h"

TabBarItem::TabBarItem(QObject *parent)
    : QObject(parent)
{ }

void TabBarItem::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void TabBarItem::setImage(const QPixmap &image)
{
    m_image = image;
    Q_EMIT changed();
}

void TabBarItem::setSelectedImage(const QPixmap &image)
{
    m_selectedImage = image;
    Q_EMIT changed();
}

void TabBarItem::setBadgeValue(const QString &badge)
{
    m_badge = badge;
    Q_EMIT changed();
}
