#pragma once

// Mouse buttons and fingers sent straight to a widget, as Qt delivers them
// (a finger with its touch device). Header-only, for any test program with
// Qt Widgets. Main thread only.

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWidget>

namespace PointerEvents {

// A press or release of the left button at `at` in the widget.
inline void mouse(QWidget *target, QEvent::Type type, QPointF at,
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice())
{
    QMouseEvent event(type, at, at, target->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, device);
    QApplication::sendEvent(target, &event);
}

// One finger down (TouchBegin) or up (TouchEnd) at `at` in the widget.
inline void touch(QWidget *target, const QPointingDevice *device, QEvent::Type type, QPointF at)
{
    const QEventPoint::State state
        = type == QEvent::TouchBegin ? QEventPoint::State::Pressed : QEventPoint::State::Released;
    QTouchEvent event(type, device, Qt::NoModifier, { QEventPoint(1, state, at, target->mapToGlobal(at)) });
    QApplication::sendEvent(target, &event);
}

} // namespace PointerEvents
