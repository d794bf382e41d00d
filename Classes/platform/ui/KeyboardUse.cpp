#include "KeyboardUse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

KeyboardUse::KeyboardUse(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("KeyboardUse"));
    // Every press, wherever in the window it is delivered first.
    qApp->installEventFilter(this);
}

KeyboardUse::~KeyboardUse()
{
    qApp->removeEventFilter(this);
}

KeyboardUse *KeyboardUse::of(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    return window ? window->findChild<KeyboardUse *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool KeyboardUse::isActiveFor(const QWidget *widget)
{
    const KeyboardUse *use = of(widget);
    return use && use->isActive();
}

void KeyboardUse::giveKeys(QWidget *control)
{
    KeyboardUse *use = of(control);
    const bool marked = use && use->isActive();
    control->setFocus(marked ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (use)
        use->m_unmarked = marked ? nullptr : control;
}

qint64 KeyboardUse::keyPressCount(const QWidget *widget)
{
    const KeyboardUse *use = of(widget);
    return use ? use->m_keyPresses : -1;
}

bool KeyboardUse::eventFilter(QObject *watched, QEvent *event)
{
    bool key = false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A modifier alone (Ctrl before a click) tells nothing yet.
        const int code = static_cast<QKeyEvent *>(event)->key();
        if (code == Qt::Key_Shift || code == Qt::Key_Control || code == Qt::Key_Alt || code == Qt::Key_Meta)
            return false;
        key = true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    m_active = key;
    // A key goes on to the parents of the control it reached first: it is
    // counted there.
    QWidget *first = m_window->focusWidget();
    if (key && watched == (first ? first : m_window.data()))
        ++m_keyPresses;
    const QPointer<QWidget> unmarked = std::exchange(m_unmarked, nullptr);
    // The first Tab marks the control that has the keys unmarked (it is
    // delivered to that control first).
    const auto *press = static_cast<QKeyEvent *>(event);
    if (key && unmarked && watched == unmarked && unmarked->hasFocus() && press->key() == Qt::Key_Tab
        && (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        unmarked->clearFocus();
        unmarked->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
