#include "FirstPaint.h"

#include "LowPriorityCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstPaint::FirstPaint() = default;

FirstPaint &FirstPaint::shared()
{
    static FirstPaint *instance = new FirstPaint; // lives as long as the process
    return *instance;
}

void FirstPaint::watch(QWidget *window)
{
    FirstPaint &self = shared();
    if (self.m_awaited || self.m_released || !window)
        return;
    self.m_window = window;
    self.m_awaited = true;
    QCoreApplication::instance()->installEventFilter(&self);
    QTimer::singleShot(kLongestWaitMs, &self, [] { shared().release(); });
}

void FirstPaint::whenDone(QObject *context, std::function<void()> work)
{
    FirstPaint &self = shared();
    if (!self.m_awaited) {
        work();
        return;
    }
    self.m_work.append({ QPointer<QObject>(context), std::move(work) });
}

bool FirstPaint::isAwaited()
{
    return shared().m_awaited;
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (m_awaited && event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (!m_window || widget == m_window || m_window->isAncestorOf(widget)) {
            // After the rest of this paint pass, which draws the whole
            // window, and after what it queued: low priority comes last.
            LowPriorityCall::post(this, [this] { release(); });
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }
    return false;
}

void FirstPaint::release()
{
    if (!m_awaited)
        return;
    m_awaited = false;
    m_released = true;
    QCoreApplication::instance()->removeEventFilter(this);
    const auto work = std::exchange(m_work, {});
    for (const auto &[context, run] : work) {
        if (context)
            run();
    }
}
