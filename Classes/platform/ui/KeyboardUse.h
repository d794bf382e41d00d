#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the user of a window works with the keys: the last press in it
// was a key, not a mouse button, a finger or a pen. A control given the
// keys by the app (the first control of a screen that appears) shows the
// focus mark only then; given them unmarked, the first Tab marks it rather
// than going on to the next control, as the first Tab would have reached
// it. One per window, made by the window. Main thread only.
class KeyboardUse : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardUse(QWidget *window);
    ~KeyboardUse() override;

    bool isActive() const { return m_active; }
    // Of the window `widget` lies in; false for a window without one.
    static bool isActiveFor(const QWidget *widget);
    // Gives the control the keys: marked (with Tab's reason) while the keys
    // are in use in its window, else unmarked.
    static void giveKeys(QWidget *control);
    // How many keys were pressed in the window `widget` lies in so far
    // (counted as the key reaches its first control); -1 for a window
    // without a count. A screen that appeared while a key was delivered
    // (an alert a field opened on Return) tells that key from the next.
    static qint64 keyPressCount(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static KeyboardUse *of(const QWidget *widget);

    QPointer<QWidget> m_window;
    bool m_active = false;
    // Given the keys unmarked, and still without a key since.
    QPointer<QWidget> m_unmarked;
    qint64 m_keyPresses = 0;
};
