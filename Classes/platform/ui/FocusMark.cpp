#include "FocusMark.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

// The focus went away for a moment and came back: to another window, or to
// a popup or an alert over the control.
bool isPassing(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

void FocusMark::focusIn(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!isPassing(reason))
        m_fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
}

void FocusMark::focusOut(const QFocusEvent *event)
{
    if (!isPassing(event->reason()))
        m_fromKeyboard = false;
}

bool FocusMark::isReturn(const QKeyEvent *event)
{
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool FocusMark::isShown(const QWidget *control) const
{
    return m_fromKeyboard && control->hasFocus();
}

void FocusMark::paint(QPainter &painter, const QRect &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(QColor(0, 0, 0, 140), 4));
    painter.drawRoundedRect(frame, 5, 5);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(frame, 5, 5);
    painter.restore();
}
