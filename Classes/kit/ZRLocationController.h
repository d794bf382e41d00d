#pragma once

#include "AppConfig.h"
#include "GeoPosition.h"
#include "PositionBackend.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class PositionSource;

// Receives what the location service has: accepted positions and failures.
class ZRLocationControllerDelegate
{
public:
    virtual ~ZRLocationControllerDelegate() = default;
    virtual void location(const GeoPosition &position) = 0;
    // A text ready to show; locationErrorWithCode follows with the code.
    virtual void locationError(const QString &error) = 0;
    virtual void locationErrorWithCode(qint64 code) = 0;
};

// The device's position for every screen that needs it: one service for the
// whole run, one delegate at a time (the screen that set itself last).
// Fixes dated before the service was created (a cached position) and fixes
// with a negative accuracy are dropped; a fix without an accuracy (NaN) is
// passed on. Errors arrive as a localised text and a code:
//   0  the position is unknown: no positioning service, or no fix within
//      kFirstFixTimeoutMs of a start (the service keeps listening, and a
//      later fix is still passed on)
//   1  access denied (the permission setting says "denied" or "off")
//   2  the positioning service closed, or the replayed log has ended
//   3  any other failure.
// Where the position comes from: the system's positioning service, or, with
// the setting location.nmea, an NMEA log replayed at the pace of its time
// stamps, each fix stamped with the moment it is replayed (as a live fix
// would be). The permission is the setting location.authorization:
// "authorized" (default), "denied" (access refused) or "off" (location
// services switched off). Main thread only.
class ZRLocationController : public QObject
{
    Q_OBJECT

public:
    enum ErrorCode : qint64 {
        kLocationUnknown = 0,
        kDenied = 1,
        kClosed = 2,
        kOther = 3,
    };

    // A start without a fix for this long reports the position unknown, so
    // a screen waiting for the first fix never waits for ever.
    static constexpr int kFirstFixTimeoutMs = 10000;

    // pinlore.conf settings of the location service. A relative NMEA path is
    // taken from the app package's resources.
    static inline const ConfigKey kNmeaFileSetting { "location", "nmea", "" };
    static inline const ConfigKey kAuthorizationSetting { "location", "authorization", "authorized" };

    // The service of the run, created on first use; dropped with the other
    // shared instances between tests.
    static ZRLocationController &sharedInstance();

    ZRLocationController();
    ~ZRLocationController() override;

    // Whether location services are on (the permission setting is not "off").
    static bool locationServicesEnabled();

    // Starts position updates (hasError and isOn cleared). A failure to start
    // reaches the delegate like any other error, from the event loop.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Not retained: a screen that set itself clears it when it goes.
    void setDelegate(ZRLocationControllerDelegate *delegate) { m_delegate = delegate; }
    ZRLocationControllerDelegate *delegate() const { return m_delegate; }

    // A made-up walk: the position goes to the delegate 5 s after the start,
    // then moves south-west by 1 or 2 ten-thousandths of a degree in each
    // direction and goes again after 1 to 10 whole seconds, on the app's
    // clock (MainQueue::after). A new start replaces the walk.
    void startSimulate(double latitude, double longitude);
    void timerFired();
    // startSimulate on the shared service.
    static void simulate(double latitude, double longitude);
    bool simulateMode() const { return m_simulateMode; }
    void setSimulateMode(bool on) { m_simulateMode = on; }

    bool hasError() const { return m_hasError; }
    bool isOn() const { return m_isOn; }
    QDateTime initDate() const { return m_initDate; }
    GeoPosition currentLocation() const { return m_currentLocation; }

    // The position source's two callbacks.
    void didUpdateLocation(const GeoPosition &position);
    void didFailWithError(qint64 code);

    // The code for a failure of the position source.
    static qint64 codeFor(PositionBackend::Error kind);
    // The text the delegate gets for a code.
    static QString messageFor(qint64 code);

private:
    void failLater(qint64 code);
    // Made on first start.
    PositionSource &source();

    std::unique_ptr<PositionSource> m_source;
    ZRLocationControllerDelegate *m_delegate = nullptr;
    void scheduleSimulationStep(double seconds);

    // Counts the simulation's scheduled steps; only the last one runs.
    quint64 m_simulation = 0;
    QTimer m_firstFix;
    QDateTime m_initDate;
    GeoPosition m_currentLocation;
    bool m_simulateMode = false;
    bool m_hasError = false;
    bool m_isOn = false;
    bool m_running = false;
    bool m_replaying = false;
};
