#include "SwipeGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>

SwipeGesture::SwipeGesture(QWidget *area, QObject *parent)
    : QObject(parent ? parent : area)
    , m_area(area)
{
    qApp->installEventFilter(this);
}

bool SwipeGesture::isOverArea(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && m_area && m_area->isVisible() && (widget == m_area || m_area->isAncestorOf(widget));
}

bool SwipeGesture::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (isOverArea(watched)) {
            auto *pointer = static_cast<QPointerEvent *>(event);
            if (pointer->pointCount() > 0)
                begin(pointer->point(0).globalPosition().x(),
                    pointer->device() && pointer->device()->type() == QInputDevice::DeviceType::TouchScreen);
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
        if (isOverArea(watched)) {
            auto *pointer = static_cast<QPointerEvent *>(event);
            if (pointer->pointCount() > 0)
                end(pointer->point(0).globalPosition().x());
        }
        break;
    case QEvent::TouchCancel:
        m_down = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SwipeGesture::begin(double x, bool byTouch)
{
    // A touch that Qt also turns into mouse events starts one gesture only;
    // a press of the mouse always starts a new one.
    if (m_down && byTouch)
        return;
    m_down = true;
    m_startX = x;
}

void SwipeGesture::end(double x)
{
    if (!m_down)
        return;
    m_down = false;
    const double dx = x - m_startX;
    if (dx <= -kDistance)
        Q_EMIT swipedLeft();
    else if (dx >= kDistance)
        Q_EMIT swipedRight();
}
