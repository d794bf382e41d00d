#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the user of a window works with the keys: the last press in it
// was a key, not a mouse button, a finger or a pen. A control that takes
// the keys by itself (a screen that appears) shows the focus mark only
// then. One per window, made by the window. Main thread only.
class KeyboardUse : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardUse(QWidget *window);
    ~KeyboardUse() override;

    bool isActive() const { return m_active; }
    // Of the window `widget` lies in; false for a window without one.
    static bool isActiveFor(const QWidget *widget);
    // The reason to give a control the keys with: Tab's (which shows the
    // focus mark) while the keys are in use, else none in particular.
    static Qt::FocusReason focusReasonFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_active = false;
};
