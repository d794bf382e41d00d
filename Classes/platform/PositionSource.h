#pragma once

#include "GeoPosition.h"
#include "PositionBackend.h"

#include <QObject>
#include <QStringList>

#include <memory>

class PositionSourceListener;

// A source of position fixes: the system's positioning service, or the
// replay of an NMEA log (the "location.nmea" setting names one; tests pass
// their own). Qt Positioning is loaded (as a plugin) when the first source
// starts or is asked about, never at start-up.
//
//   PositionSource source;
//   source.setNmeaFile(path);            // optional: replay instead
//   connect(&source, &PositionSource::positionUpdated, ...);
//   connect(&source, &PositionSource::errorOccurred, ...);
//   if (!source.start()) ... errorString()
//   ...
//   source.stop();
//
// Main thread only.
class PositionSource : public QObject
{
    Q_OBJECT

public:
    explicit PositionSource(QObject *parent = nullptr);
    ~PositionSource() override;

    // The names of the system's positioning services; empty when there are
    // none or Qt Positioning is missing.
    static QStringList availableSources();

    // Replays this NMEA log instead of the system's source (empty: the
    // system's). Takes effect on the next start.
    void setNmeaFile(const QString &path) { m_nmeaFile = path; }
    QString nmeaFile() const { return m_nmeaFile; }
    void setUpdateInterval(int milliseconds);

    // Starts the updates; false (with errorString) when there is no source.
    // After the source closed (a replayed log ended) it starts afresh: a
    // replay from the log's first fix.
    bool start();
    void stop();
    bool isActive() const { return m_active; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void positionUpdated(const GeoPosition &position);
    void errorOccurred(const QString &message, PositionBackend::Error kind);

private:
    friend class PositionSourceListener;

    std::unique_ptr<PositionSourceListener> m_listener;
    std::unique_ptr<PositionBackend> m_backend;
    QString m_nmeaFile;
    QString m_backendFile;
    QString m_error;
    int m_interval = 0;
    bool m_active = false;
    bool m_closed = false;
};
