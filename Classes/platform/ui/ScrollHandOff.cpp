#include "ScrollHandOff.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A finger that moves less than this is a tap.
constexpr double kTapSlop = 10;

} // namespace

ScrollHandOff::ScrollHandOff(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    setObjectName(QStringLiteral("scrollHandOff"));
    area->viewport()->installEventFilter(this);
    area->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // Every scroll reports, whatever moved the bar (keys, the bar itself).
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollHandOff::didScroll);
}

ScrollHandOff *ScrollHandOff::of(QAbstractScrollArea *area)
{
    if (!area)
        return nullptr;
    if (auto *existing = area->findChild<ScrollHandOff *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ScrollHandOff(area);
}

ScrollHandOff *ScrollHandOff::enclosing() const
{
    for (QWidget *up = m_area ? m_area->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
            if (auto *handOff = area->findChild<ScrollHandOff *>(QString(), Qt::FindDirectChildrenOnly))
                return handOff;
        }
    }
    return nullptr;
}

bool ScrollHandOff::scrollBy(double dy)
{
    if (!m_area)
        return false;
    QScrollBar *bar = m_area->verticalScrollBar();
    if (m_enabled) {
        // Touchpads send fractions of a pixel; they add up.
        m_pending += dy;
        const int step = int(std::trunc(m_pending));
        m_pending -= step;
        if (step == 0)
            return true;
        if (step > 0 && bar->value() > bar->minimum()) {
            bar->setValue(std::max(bar->minimum(), bar->value() - step));
            return true;
        }
        if (step < 0 && bar->value() < bar->maximum()) {
            bar->setValue(std::min(bar->maximum(), bar->value() - step));
            return true;
        }
        // Pulled down at the top: told as an offset above it, which may hand
        // scrolling to the enclosing area before it is asked below.
        if (step > 0 && bar->value() <= bar->minimum())
            Q_EMIT didScroll(bar->minimum() - step);
    }
    m_pending = 0;
    ScrollHandOff *outer = enclosing();
    return outer && outer->scrollBy(dy);
}

bool ScrollHandOff::wheel(QWheelEvent *event)
{
    // Sideways and zooming wheels are not ours.
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    double dy = 0;
    if (!event->pixelDelta().isNull()) {
        dy = event->pixelDelta().y();
    } else {
        dy = event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines()
            * std::max(1, m_area->verticalScrollBar()->singleStep());
    }
    if (event->angleDelta().y() == 0 && event->pixelDelta().y() == 0)
        return false;
    if (event->inverted())
        dy = -dy;
    scrollBy(dy);
    // Taken here, even where nothing could move: no scroll area around
    // scrolls on its own past a switched-off one.
    event->accept();
    return true;
}

bool ScrollHandOff::touch(QTouchEvent *event)
{
    if (event->points().isEmpty() || !m_area)
        return false;
    // From the screen position: a point's own position is only filled in
    // for the widget Qt delivered the event to first.
    const QPointF at = m_area->viewport()->mapFromGlobal(event->points().first().globalPosition());
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_firstTouch = m_lastTouch = at;
        m_dragging = false;
        event->accept();
        return true;
    case QEvent::TouchUpdate:
        if (!m_dragging && (at - m_firstTouch).manhattanLength() > kTapSlop)
            m_dragging = true;
        if (m_dragging) {
            scrollBy(at.y() - m_lastTouch.y());
            m_lastTouch = at;
        }
        event->accept();
        return true;
    case QEvent::TouchEnd:
        if (!m_dragging && m_area) {
            // A tap: what is under the finger gets a click.
            QWidget *viewport = m_area->viewport();
            QWidget *target = viewport->childAt(at.toPoint());
            if (!target)
                target = viewport;
            const QPointF local = target->mapFrom(viewport, at);
            const QPointF global = viewport->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
        m_dragging = false;
        event->accept();
        return true;
    case QEvent::TouchCancel:
        m_dragging = false;
        return true;
    default:
        return false;
    }
}

bool ScrollHandOff::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_area || watched != m_area->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touch(static_cast<QTouchEvent *>(event));
    default:
        return false;
    }
}
