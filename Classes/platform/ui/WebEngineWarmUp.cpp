#include "WebEngineWarmUp.h"

#include "Executor.h"
#include "FirstPaint.h"
#include "WebView.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

constexpr int kCheckEveryMs = 500;
// Idle for a second before the engine starts.
constexpr int kIdleChecksNeeded = 2;

// Whether a processor is free beside the one reading: fewer tasks ready to
// run than processors ("2/813" in /proc/loadavg counts the reader too).
bool processorFree()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> fields = file.readLine().split(' ');
    bool ok = false;
    const int ready = fields.value(3).split('/').value(0).toInt(&ok);
    return !ok || ready < QThread::idealThreadCount();
}

WebEngineWarmUp *&shared()
{
    static WebEngineWarmUp *warmUp = nullptr;
    return warmUp;
}

} // namespace

WebEngineWarmUp::WebEngineWarmUp()
    : QObject(QCoreApplication::instance())
{
    m_timer.setInterval(kCheckEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &WebEngineWarmUp::check);
}

void WebEngineWarmUp::startWhenIdle()
{
    if (shared())
        return;
    shared() = new WebEngineWarmUp;
    FirstPaint::whenDone(shared(), [] { shared()->m_timer.start(); });
}

WebEngineWarmUp *WebEngineWarmUp::instance()
{
    return shared();
}

void WebEngineWarmUp::check()
{
    // A page was quicker: the engine is there.
    if (WebView::isEngineLoaded()) {
        finish();
        return;
    }
    const bool idle = Executor::shared().activeCount() == 0 && processorFree();
    m_idleChecks = idle ? m_idleChecks + 1 : 0;
    if (m_idleChecks < kIdleChecksNeeded)
        return;
    m_timer.stop();
    if (!WebView::startEngine([this] { finish(); }))
        finish();
}

void WebEngineWarmUp::finish()
{
    m_timer.stop();
    if (m_done)
        return;
    m_done = true;
    Q_EMIT done();
}
