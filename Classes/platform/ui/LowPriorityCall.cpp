/*
 * Each post makes a carrier that is a child of context and posts it a low-priority event; when
 * context is deleted, the carrier and its pending work go with it.
 */
#include "LowPriorityCall.h"

#include <QCoreApplication>

LowPriorityCall::LowPriorityCall(QObject *context, std::function<void()> work)
    : QObject(context)
    , m_work(std::move(work))
{ }

void LowPriorityCall::post(QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    QCoreApplication::postEvent(new LowPriorityCall(context, std::move(work)), new QEvent(kCallEvent),
        Qt::LowEventPriority);
}

bool LowPriorityCall::event(QEvent *event)
{
    if (event->type() != kCallEvent)
        return QObject::event(event);
    // Taking the work out first makes it run at most once.
    const auto work = std::exchange(m_work, {});
    deleteLater();
    if (work)
        work();
    return true;
}
