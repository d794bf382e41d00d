/*
 * Adapts the shared location controller to the round screen's location source, passing positions
 * and errors to whichever delegate is set. GpsLocationCycle runs two single-shot timers that stop
 * the controller shortly after a fix and start it again later, re-checking for a started round at
 * each step.
 */
#include "GpsLocationSource.h"

#include "SCRoundDC.h"

GpsLocationSource::~GpsLocationSource()
{
    ZRLocationController &service = ZRLocationController::sharedInstance();
    // The controller's delegate is cleared only if it is still this object, so a delegate
    // installed since by another screen stays.
    if (service.delegate() == this)
        service.setDelegate(nullptr);
}

void GpsLocationSource::start()
{
    ZRLocationController::sharedInstance().start();
}

void GpsLocationSource::stop()
{
    ZRLocationController::sharedInstance().stop();
}

void GpsLocationSource::setDelegate(Delegate *delegate)
{
    m_delegate = delegate;
    ZRLocationController &service = ZRLocationController::sharedInstance();
    // Setting a delegate claims the controller; clearing one releases it only if this object still
    // holds it.
    if (delegate)
        service.setDelegate(this);
    else if (service.delegate() == this)
        service.setDelegate(nullptr);
}

void GpsLocationSource::location(const GeoPosition &position)
{
    if (m_delegate)
        m_delegate->location({ position.latitude, position.longitude, position.horizontalAccuracy });
}

void GpsLocationSource::locationError(const QString &error)
{
    if (m_delegate)
        m_delegate->locationError(error);
}

void GpsLocationSource::locationErrorWithCode(qint64)
{ }

GpsLocationCycle::GpsLocationCycle(QObject *parent)
    : QObject(parent)
{
    m_stop.setSingleShot(true);
    m_restart.setSingleShot(true);
    m_stop.setInterval(kStopDelayMs);
    m_restart.setInterval(kRestartDelayMs);
    connect(&m_stop, &QTimer::timeout, this, [this] {
        // The stop needs a started round. The restart timer is armed either way and checks the
        // round again when it fires.
        if (SCRoundDC::sharedInstanceOf().hasStartedRound())
            ZRLocationController::sharedInstance().stop();
        m_restart.start();
    });
    connect(&m_restart, &QTimer::timeout, this, [] {
        if (SCRoundDC::sharedInstanceOf().hasStartedRound())
            ZRLocationController::sharedInstance().start();
    });
}

void GpsLocationCycle::fixReceived()
{
    // A fix that arrives before the stop was due (the source keeps running
    // between bursts without a started round) starts the count again.
    m_restart.stop();
    // Starting a running timer restarts its count, so fixes arriving less than 100 ms apart keep
    // postponing the stop.
    m_stop.start();
}

void GpsLocationCycle::end()
{
    // Stopping both timers also cancels a restart that the stop step has already armed.
    m_stop.stop();
    m_restart.stop();
}
