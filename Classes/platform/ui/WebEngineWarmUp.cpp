#include "WebEngineWarmUp.h"

#include "LowPriorityCall.h"
#include "WebView.h"

#include <QCoreApplication>

namespace {

WebEngineWarmUp *&shared()
{
    static WebEngineWarmUp *warmUp = nullptr;
    return warmUp;
}

} // namespace

WebEngineWarmUp::WebEngineWarmUp()
    : QObject(QCoreApplication::instance())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kStartAfterMs);
    // Low priority: the input and paints queued at that moment go first.
    connect(&m_timer, &QTimer::timeout, this, [this] { LowPriorityCall::post(this, [this] { startEngine(); }); });
}

void WebEngineWarmUp::start()
{
    if (shared())
        return;
    shared() = new WebEngineWarmUp;
    shared()->m_timer.start();
}

WebEngineWarmUp *WebEngineWarmUp::instance()
{
    return shared();
}

void WebEngineWarmUp::startEngine()
{
    // A page was quicker: the engine is there.
    if (WebView::isEngineLoaded() || !WebView::startEngine([this] { finish(); }))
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
