#pragma once

#include "GeoPosition.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The seam between the app's position source (PositionSource, in the
// program) and Qt Positioning (the "pinlore_positioning" plugin, loaded on
// first use). Only plain abstract classes cross it; the plugin links Qt
// Positioning and nothing of ours. Main thread only.
class PositionBackend
{
public:
    // What went wrong, as Qt Positioning tells it.
    enum class Error { Access, Closed, Timeout, Other };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void positionUpdated(const GeoPosition &position) = 0;
        // The source failed (no access, closed, ended); the text names why.
        virtual void errorOccurred(const QString &message, Error kind) = 0;
    };

    virtual ~PositionBackend() = default;
    virtual void setUpdateInterval(int milliseconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The plugin's root object.
class PositioningFactory
{
public:
    // A phone receiver's user equivalent range error, in metres: what turns
    // a log's dilution of precision into an accuracy the screens can show.
    static constexpr double kNmeaRangeError = 5.0;

    virtual ~PositioningFactory() = default;
    // The names of the system's positioning services.
    virtual QStringList availableSources() = 0;
    // The system's default source, or, with nmeaFile, a replay of that NMEA
    // log at the pace of its time stamps (horizontal accuracy: Qt's 95 %
    // bound, twice the log's HDOP times a receiver's range error of
    // kNmeaRangeError metres, so HDOP 1 reads as 10 m); a replay that has
    // read its log to the end and gives no more fixes reports Error::Closed.
    // Null with *error set when there is none.
    virtual PositionBackend *createSource(
        PositionBackend::Listener *listener, const QString &nmeaFile, QString *error)
        = 0;
};

#define PinlorePositioningFactory_iid "org.pinlore.PositioningFactory/2"
Q_DECLARE_INTERFACE(PositioningFactory, PinlorePositioningFactory_iid)
