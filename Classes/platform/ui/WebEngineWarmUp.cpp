#include "WebEngineWarmUp.h"

#include "LowPriorityCall.h"
#include "WebView.h"

#include <QCoreApplication>
#include <QTimer>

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
    // Low priority: the input and paints queued at that moment go first.
    QTimer::singleShot(kStartAfterMs, this, [this] { LowPriorityCall::post(this, [this] { startEngine(); }); });
}

void WebEngineWarmUp::start()
{
    if (shared())
        return;
    shared() = new WebEngineWarmUp;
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
    if (m_done)
        return;
    m_done = true;
    Q_EMIT done();
}
