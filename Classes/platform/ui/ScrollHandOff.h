#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QTouchEvent;
class QWheelEvent;

// Gives a scroll area the two things nested phone tables rely on: a switch
// that stops it scrolling ("scroll enabled"), and a report of every scroll,
// with an offset below 0 while it is pulled down at its top. Mouse wheel,
// touchpad and finger drags over the area scroll it while it is enabled and
// can move that way; otherwise the movement goes to the nearest enclosing
// area that has a hand-off of its own and is enabled. A finger that lifts
// without having moved taps what is under it. Main thread only.
class ScrollHandOff : public QObject
{
    Q_OBJECT

public:
    // The area's hand-off, made on first use (owned by the area).
    static ScrollHandOff *of(QAbstractScrollArea *area);

    QAbstractScrollArea *area() const { return m_area; }
    bool isScrollEnabled() const { return m_enabled; }
    void setScrollEnabled(bool enabled) { m_enabled = enabled; }

    // Scrolls by dy pixels of content movement (positive: the content moves
    // down, towards its top), here or, where this area can't take it, in
    // an enclosing one. True when an area took it.
    bool scrollBy(double dy);

Q_SIGNALS:
    // The vertical offset after a scroll: the scroll bar's value, or less
    // than 0 by the pull while the area is pulled down at its top.
    void didScroll(int offset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollHandOff(QAbstractScrollArea *area);

    bool wheel(QWheelEvent *event);
    bool touch(QTouchEvent *event);
    ScrollHandOff *enclosing() const;

    QPointer<QAbstractScrollArea> m_area;
    bool m_enabled = true;
    // The finger's last point and whether it has moved beyond a tap.
    QPointF m_lastTouch;
    QPointF m_firstTouch;
    bool m_dragging = false;
    double m_pending = 0;
};
