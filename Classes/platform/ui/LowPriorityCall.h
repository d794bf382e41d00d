#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Runs work from the event loop after what is queued now and after input
// and paints that come meanwhile: low priority comes last. Not at all once
// `context` is gone.
// Threads: main thread only.
class LowPriorityCall : public QObject
{
    Q_OBJECT

public:
    static void post(QObject *context, std::function<void()> work);

protected:
    bool event(QEvent *event) override;

private:
    static constexpr QEvent::Type kCallEvent = QEvent::Type(QEvent::User + 34);

    LowPriorityCall(QObject *context, std::function<void()> work);

    std::function<void()> m_work;
};
