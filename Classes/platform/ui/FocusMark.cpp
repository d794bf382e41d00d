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
    // A white band between two dark ones, each on whole pixels: the white
    // stands out on dark faces, the dark on light ones. Bands that straddle
    // pixels come out half as strong, and a frame of them could hardly be
    // seen on a light face.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(QColor(0, 0, 0, 210), 5));
    painter.drawRoundedRect(outline, 5, 5);
    const QRectF middle = QRectF(box).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(middle, 4.5, 4.5);
    painter.restore();
}
