#include "KeyboardUse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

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

bool KeyboardUse::isActiveFor(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    const auto *use
        = window ? window->findChild<KeyboardUse *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return use && use->isActive();
}

Qt::FocusReason KeyboardUse::focusReasonFor(const QWidget *widget)
{
    return isActiveFor(widget) ? Qt::TabFocusReason : Qt::OtherFocusReason;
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
    if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
        m_active = key;
    return false;
}
