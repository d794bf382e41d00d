#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Work that waits until a screen the user is shown has painted (its view,
// or a widget inside it): the user sees the screen first, and what the work
// loads (a database, the network stack) is not yet mapped when it paints.
// The work runs after the rest of that paint pass; at once when there is no
// view or it is hidden; after kLongestWaitMs when it never paints; not at
// all once `context` is gone.
// Threads: main thread only.
class NextPaint : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLongestWaitMs = 1000;

    static void whenPainted(QWidget *view, QObject *context, std::function<void()> work);
    // As whenPainted, but a hidden view (a window about to be shown) is
    // waited for too.
    static void watch(QWidget *view, QObject *context, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NextPaint(QWidget *view, QObject *context, std::function<void()> work);
    void run();

    QPointer<QWidget> m_view;
    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_posted = false;
};
