/*
 * Wraps a backend made by the positioning plugin. start() creates it lazily and keeps it across
 * stop() and start() until the log file changes or the backend reports itself closed. A private
 * listener forwards the backend's reports to this object's signals and records the last error and
 * the closed state that start() checks.
 */
#include "PositionSource.h"

#include "PlatformPlugin.h"
#include "PositionBackend.h"

namespace {

PositioningFactory *positioning(QString *error)
{
    return PlatformPlugin::load<PositioningFactory>(QStringLiteral("pinlore_positioning"), error);
}

} // namespace

class PositionSourceListener : public PositionBackend::Listener
{
public:
    explicit PositionSourceListener(PositionSource *source)
        : m_source(source)
    { }
    void positionUpdated(const GeoPosition &position) override { Q_EMIT m_source->positionUpdated(position); }
    void errorOccurred(const QString &message, PositionBackend::Error kind) override
    {
        // The error and the closed flag are set before the signal is emitted; Closed makes the
        // next start() replace the backend.
        m_source->m_error = message;
        if (kind == PositionBackend::Error::Closed)
            m_source->m_closed = true;
        Q_EMIT m_source->errorOccurred(message, kind);
    }

private:
    PositionSource *m_source;
};

PositionSource::PositionSource(QObject *parent)
    : QObject(parent)
    , m_listener(std::make_unique<PositionSourceListener>(this))
{ }

PositionSource::~PositionSource()
{
    // The backend reports to the listener until it is gone.
    m_backend.reset();
}

QStringList PositionSource::availableSources()
{
    PositioningFactory *factory = positioning(nullptr);
    return factory ? factory->availableSources() : QStringList();
}

void PositionSource::setUpdateInterval(int milliseconds)
{
    // The interval is kept so a backend made later by start() gets it too; a value of 0 or less is
    // not passed to a new one.
    m_interval = milliseconds;
    if (m_backend)
        m_backend->setUpdateInterval(milliseconds);
}

bool PositionSource::start()
{
    // A replay that reached its end starts over; a closed system service
    // is asked again the same way.
    if (m_backend && (m_backendFile != m_nmeaFile || m_closed)) {
        m_backend.reset();
        m_active = false;
    }
    if (!m_backend) {
        // If the factory or createSource fails, the reason stays in m_error and false is returned
        // with no backend, so the next start() tries again from scratch.
        m_error.clear();
        PositioningFactory *factory = positioning(&m_error);
        if (!factory)
            return false;
        m_backend.reset(factory->createSource(m_listener.get(), m_nmeaFile, &m_error));
        if (!m_backend)
            return false;
        m_backendFile = m_nmeaFile;
        m_closed = false;
        if (m_interval > 0)
            m_backend->setUpdateInterval(m_interval);
    }
    m_backend->start();
    m_active = true;
    return true;
}

void PositionSource::stop()
{
    if (m_backend)
        m_backend->stop();
    m_active = false;
}
