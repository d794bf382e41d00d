#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Work that can wait until the app's window has painted for the first time
// (the hidden tab screens, the network stack): the user sees the window
// sooner, and start-up's memory peak holds only what that window needs.
// Nothing watched, or the window painted already: the work runs at once.
// A window that never paints releases the work after a short wait
// (NextPaint's), so nothing waits for ever.
// Threads: main thread only.
class FirstPaint : public QObject
{
    Q_OBJECT

public:
    // Holds work from now until `window` (or one of its children) paints.
    static void watch(QWidget *window);
    // Runs `work` now, or after the first paint while one is awaited; not
    // at all once `context` is gone.
    static void whenDone(QObject *context, std::function<void()> work);
    static bool isAwaited();

private:
    FirstPaint();
    static FirstPaint &shared();
    void release();

    bool m_awaited = false;
    // Once released, later windows hold nothing: start-up is over.
    bool m_released = false;
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_work;
};
