/*
 * Runs a piece of work once a view, or a widget inside it, has painted, with a timer as fallback.
 * Each watch makes a helper owned by the application that filters events app-wide. The first
 * matching paint removes the filter and posts run() at low priority, while the timer calls run()
 * after kLongestWaitMs. run() takes the work out with std::exchange, so whichever path comes
 * second finds nothing to run.
 */
#include "NextPaint.h"

#include "LowPriorityCall.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

NextPaint::NextPaint(QWidget *view, QObject *context, std::function<void()> work)
    : QObject(QCoreApplication::instance())
    , m_view(view)
    , m_context(context)
    , m_work(std::move(work))
{
    // Widgets inside the view paint without their parent seeing it.
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(kLongestWaitMs, this, &NextPaint::run);
}

void NextPaint::whenPainted(QWidget *view, QObject *context, std::function<void()> work)
{
    if (!view || !view->isVisible()) {
        // Without a context the work is dropped here too, as run() does.
        if (context)
            work();
        return;
    }
    watch(view, context, std::move(work));
}

void NextPaint::watch(QWidget *view, QObject *context, std::function<void()> work)
{
    new NextPaint(view, context, std::move(work));
}

bool NextPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_posted && event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A null m_view, meaning the view was deleted while waiting, lets any widget's paint
        // trigger the work.
        if (!m_view || widget == m_view || m_view->isAncestorOf(widget)) {
            // After the rest of this paint pass and what it queued: low
            // priority comes last.
            m_posted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            LowPriorityCall::post(this, [this] { run(); });
        }
    }
    return false;
}

void NextPaint::run()
{
    QCoreApplication::instance()->removeEventFilter(this);
    const auto work = std::exchange(m_work, {});
    if (work && m_context)
        work();
    deleteLater();
}
