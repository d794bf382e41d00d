#pragma once

#include "SCLocationSource.h"
#include "ZRLocationController.h"

// The round screen's position service: the shared location service, passed
// through. Installed once at start-up (SCLocationSource::install). The
// round screen's delegate becomes the location service's delegate through
// this adapter, so the one-delegate rule holds across the GPS and round
// screens. Main thread only.
class GpsLocationSource : public SCLocationSource, public ZRLocationControllerDelegate
{
public:
    ~GpsLocationSource() override;

    void start() override;
    void stop() override;
    void setDelegate(Delegate *delegate) override;

    void location(const GeoPosition &position) override;
    void locationError(const QString &error) override;
    void locationErrorWithCode(qint64 code) override;

private:
    Delegate *m_delegate = nullptr;
};

// The GPS screen's burst of positions while a round is started: the
// service stops 0.1 s after a fix and starts again 3 s later, each only if
// the round is still started; without a started round it runs on. The
// pending steps belong to the screen that owns this and end with it or with
// end(), so no restart turns the service on behind another screen. Main
// thread only.
class GpsLocationCycle : public QObject
{
    Q_OBJECT

public:
    explicit GpsLocationCycle(QObject *parent = nullptr);

    // A fix arrived.
    void fixReceived();
    // Cancels the pending steps.
    void end();
    bool isPending() const { return m_stop.isActive() || m_restart.isActive(); }

    static constexpr int kStopDelayMs = 100;
    static constexpr int kRestartDelayMs = 3000;

private:
    QTimer m_stop;
    QTimer m_restart;
};
