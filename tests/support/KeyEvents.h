#pragma once

// Keys as the keyboard gives them: pressed and let go where the keyboard's
// focus is in the window (the window itself while no control has it), with
// Qt's passing on of a key the control leaves unused to its parents.
// Header-only, for any test program with Qt Widgets. Main thread only.

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace KeyEvents {

// The window in front with its focus, as a desktop gives it to the window
// the user works in; false when it did not come within the time.
inline bool activate(QWidget *window, int milliseconds = 10000)
{
    window->activateWindow();
    const QDeadlineTimer deadline(milliseconds);
    while (QApplication::activeWindow() != window && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return QApplication::activeWindow() == window;
}

// Where a key goes now.
inline QWidget *target(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    return focus && focus->isVisible() ? focus : window;
}

inline QString textOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(modifiers & Qt::ShiftModifier ? key : key - Qt::Key_A + u'a'));
    return QString();
}

// One key press and its release; the release goes to where the focus is
// then (a press may move it).
inline void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QString text = textOf(key, modifiers);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target(window), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target(window), &up);
}

// Types plain text, letter by letter (letters and spaces).
inline void type(QWidget *window, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.toLower().unicode() - u'a');
        const QString letter(c);
        QKeyEvent down(QEvent::KeyPress, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, letter);
        QApplication::sendEvent(target(window), &down);
        QKeyEvent up(QEvent::KeyRelease, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, letter);
        QApplication::sendEvent(target(window), &up);
    }
}

// Tab (Shift+Tab when `back`) until the control that `wanted` accepts has
// the focus, each key followed by what it set off; false when a round
// through the window did not reach it.
inline bool tabTo(QWidget *window, const std::function<bool(QWidget *)> &wanted, bool back = false)
{
    for (int i = 0; i < 80; ++i) {
        if (QWidget *focus = window->focusWidget(); focus && wanted(focus))
            return true;
        press(window, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
    }
    QWidget *focus = window->focusWidget();
    return focus && wanted(focus);
}

inline bool tabTo(QWidget *window, QWidget *control, bool back = false)
{
    return tabTo(window, [control](QWidget *w) { return w == control; }, back);
}

} // namespace KeyEvents
