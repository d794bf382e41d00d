/*
 * Holds the one installed position service and runs it in bursts for the round screen. The duty
 * cycle owns two single-shot timers: each fix arms the short stop timer; its timeout stops the
 * service while the round is started and always arms the restart timer, whose timeout starts the
 * service again, also only while the round is started. end cancels both timers and releases the
 * service.
 */
#include "SCLocationSource.h"

namespace {

SCLocationSource *g_source = nullptr;

} // namespace

SCLocationSource *SCLocationSource::shared()
{
    return g_source;
}

void SCLocationSource::install(SCLocationSource *source)
{
    g_source = source;
}

SCLocationDutyCycle::SCLocationDutyCycle(std::function<bool()> roundStarted, QObject *parent)
    : QObject(parent)
    , m_roundStarted(std::move(roundStarted))
{
    m_stop.setSingleShot(true);
    m_restart.setSingleShot(true);
    m_stop.setInterval(kStopDelayMs);
    m_restart.setInterval(kRestartDelayMs);
    connect(&m_stop, &QTimer::timeout, this, [this] {
        if (SCLocationSource *source = SCLocationSource::shared(); source && m_roundStarted())
            source->stop();
        // The restart is armed even when the round was not started and the service kept running.
        m_restart.start();
    });
    connect(&m_restart, &QTimer::timeout, this, [this] {
        if (SCLocationSource *source = SCLocationSource::shared(); source && m_roundStarted())
            source->start();
    });
}

SCLocationDutyCycle::~SCLocationDutyCycle()
{
    end();
}

void SCLocationDutyCycle::begin(SCLocationSource::Delegate *delegate)
{
    m_delegate = delegate;
    if (SCLocationSource *source = SCLocationSource::shared()) {
        source->setDelegate(delegate);
        source->start();
    }
}

void SCLocationDutyCycle::fixReceived()
{
    // A fix that arrives while a restart waits cancels it; the stop then arms it afresh.
    m_restart.stop();
    m_stop.start();
}

void SCLocationDutyCycle::end()
{
    m_stop.stop();
    m_restart.stop();
    // With no delegate set, the service is not touched; the timers are cancelled in any case.
    if (!m_delegate)
        return;
    m_delegate = nullptr;
    if (SCLocationSource *source = SCLocationSource::shared()) {
        source->stop();
        source->setDelegate(nullptr);
    }
}
