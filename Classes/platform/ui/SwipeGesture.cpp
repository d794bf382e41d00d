/*
 * Turns a press and a later release over one area into left or right swipe signals, watching every
 * event in the application through a global filter. A press records its global x, the release
 * measures the distance moved, and a touch cancel drops the pending press. Events are only
 * observed and always passed on.
 */
#include "SwipeGesture.h"

#include <QApplication>
#include <QMouseEvent>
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
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::TouchBegin;
    const bool release = type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd;
    if (type == QEvent::TouchCancel) {
        m_down = false;
    } else if ((press || release) && isOverArea(watched)) {
        auto *pointer = static_cast<QPointerEvent *>(event);
        if (pointer->pointCount() > 0) {
            const double x = pointer->point(0).globalPosition().x();
            if (press)
                begin(x);
            else
                end(x);
        }
    }
    return QObject::eventFilter(watched, event);
}

void SwipeGesture::begin(double x)
{
    m_down = true;
    m_startX = x;
}

void SwipeGesture::end(double x)
{
    if (!m_down)
        return;
    m_down = false;
    const double dx = x - m_startX;
    // Example: a press at x 300 and a release at 230 give dx -70, a left swipe; a release at 250
    // gives -50 and no signal.
    if (dx <= -kDistance)
        Q_EMIT swipedLeft();
    else if (dx >= kDistance)
        Q_EMIT swipedRight();
}
