/*
 * Adapts Qt Positioning to PositionBackend. With no NMEA file, createSource uses the machine's
 * default source; with one, it opens the file and replays it through a QNmeaPositionInfoSource in
 * simulation mode. Source passes each fix (converted by fromInfo) and each real error (mapped by
 * errorKind and errorText) to its Listener. For a replay it also runs a quiet timer and reports
 * the log's end as a Closed error, because the replay itself ends silently. Source owns both the
 * source and the log file.
 */
#include "PositioningPlugin.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

#include <memory>

namespace {

// Accuracy, speed and direction are set only when the fix carries them; otherwise they keep
// GeoPosition's defaults.
GeoPosition fromInfo(const QGeoPositionInfo &info)
{
    GeoPosition position;
    const QGeoCoordinate coordinate = info.coordinate();
    position.latitude = coordinate.latitude();
    position.longitude = coordinate.longitude();
    position.altitude = coordinate.altitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        position.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        position.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        position.direction = info.attribute(QGeoPositionInfo::Direction);
    position.timestamp = info.timestamp();
    return position;
}

// Any error without its own kind, NoError included, maps to Other; the error handler in Source
// drops NoError before calling this.
PositionBackend::Error errorKind(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return PositionBackend::Error::Access;
    case QGeoPositionInfoSource::ClosedError:
        return PositionBackend::Error::Closed;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return PositionBackend::Error::Timeout;
    default:
        return PositionBackend::Error::Other;
    }
}

QString errorText(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("no access to the positioning service");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("the positioning service closed");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("no position arrived in time");
    case QGeoPositionInfoSource::NoError:
        return QString();
    default:
        return QStringLiteral("the positioning service failed");
    }
}

// Qt's replay stops at the end of the log without a word. A replay counts as
// ended once the log has been read to its end and no fix came for this long
// (longer than the gap between two fixes of a recorded walk).
constexpr int kLogEndQuietMs = 3000;

class Source : public PositionBackend
{
public:
    Source(Listener *listener, std::unique_ptr<QGeoPositionInfoSource> source, std::unique_ptr<QFile> log)
        : m_listener(listener)
        , m_log(std::move(log))
        , m_source(std::move(source))
    {
        // The source is the connection context, so these handlers are disconnected once the
        // destructor resets it.
        QObject::connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, m_source.get(),
            [this](const QGeoPositionInfo &info) {
                // Only a running timer is restarted. A live source never starts it, and after it
                // has fired it stays off, so later fixes don't rearm it; during a replay each fix
                // pushes the end back by another 3000 ms.
                if (m_logEnd.isActive())
                    m_logEnd.start();
                m_listener->positionUpdated(fromInfo(info));
            });
        QObject::connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, m_source.get(),
            [this](QGeoPositionInfoSource::Error error) {
                if (error != QGeoPositionInfoSource::NoError)
                    m_listener->errorOccurred(errorText(error), errorKind(error));
            });
        m_logEnd.setSingleShot(true);
        m_logEnd.setInterval(kLogEndQuietMs);
        // The handler reads m_log, which only a replay has; the timer is started only when m_log
        // is set.
        QObject::connect(&m_logEnd, &QTimer::timeout, m_source.get(), [this] {
            // Still reading: a long pause in the walk, not its end.
            if (!m_log->atEnd()) {
                m_logEnd.start();
                return;
            }
            // The single-shot timer stays off after this report until start runs again.
            m_listener->errorOccurred(
                QStringLiteral("the NMEA log %1 has ended").arg(m_log->fileName()), Error::Closed);
        });
    }
    ~Source() override
    {
        // The source reads the log; it goes first.
        m_logEnd.stop();
        m_source.reset();
    }

    void setUpdateInterval(int milliseconds) override { m_source->setUpdateInterval(milliseconds); }
    void start() override
    {
        m_source->startUpdates();
        // Only a replay runs the end timer; fixes then keep it alive.
        if (m_log)
            m_logEnd.start();
    }
    void stop() override
    {
        // Stopping the timer first keeps a stopped replay from reporting its end.
        m_logEnd.stop();
        m_source->stopUpdates();
    }

private:
    Listener *m_listener;
    std::unique_ptr<QFile> m_log;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    QTimer m_logEnd;
};

} // namespace

QStringList PositioningPlugin::availableSources()
{
    return QGeoPositionInfoSource::availableSources();
}

PositionBackend *PositioningPlugin::createSource(
    PositionBackend::Listener *listener, const QString &nmeaFile, QString *error)
{
    // An empty name selects the default source, which may be null on a machine with no positioning
    // service.
    if (nmeaFile.isEmpty()) {
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source) {
            if (error)
                *error = QStringLiteral("this machine has no positioning service");
            return nullptr;
        }
        return new Source(listener, std::move(source), nullptr);
    }
    auto log = std::make_unique<QFile>(nmeaFile);
    if (!log->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("NMEA log %1 can't be read: %2").arg(nmeaFile, log->errorString());
        return nullptr;
    }
    auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
    // The source reads from the file without owning it; Source keeps the QFile alive for as long
    // as the source.
    source->setDevice(log.get());
    source->setUserEquivalentRangeError(kNmeaRangeError);
    return new Source(listener, std::move(source), std::move(log));
}
