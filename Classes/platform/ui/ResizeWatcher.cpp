/*
 * An event filter on the watched widget, parented to the owner, passes the widget's new rect to
 * the callback on every Resize event and never consumes the event; deleting the owner deletes the
 * filter.
 */
#include "ResizeWatcher.h"

#include <QEvent>

ResizeWatcher::ResizeWatcher(QWidget *watched, QObject *owner, std::function<void(const QRect &)> resized)
    : QObject(owner)
    , m_resized(std::move(resized))
{
    watched->installEventFilter(this);
}

void ResizeWatcher::watch(QWidget *watched, QObject *owner, std::function<void(const QRect &)> resized)
{
    if (watched && owner)
        new ResizeWatcher(watched, owner, std::move(resized));
}

bool ResizeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_resized)
        m_resized(static_cast<QWidget *>(watched)->rect());
    return false;
}
