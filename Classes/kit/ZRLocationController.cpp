#include "ZRLocationController.h"

#include "Bundle.h"
#include "Clock.h"
#include "Console.h"
#include "Localization.h"
#include "MainQueue.h"
#include "PositionSource.h"
#include "SharedInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

namespace {

constexpr double kSimulationFirstDelay = 5.0;

// The NMEA log to replay, or "" for the system's source.
QString nmeaFile()
{
    const QString setting = AppConfig::shared().value(ZRLocationController::kNmeaFileSetting).trimmed();
    if (setting.isEmpty() || QDir::isAbsolutePath(setting))
        return setting;
    const QString packaged = Bundle::pathForResource(setting);
    // A missing file is reported by the source with its name.
    return packaged.isNull() ? setting : packaged;
}

QString authorization()
{
    return AppConfig::shared().value(ZRLocationController::kAuthorizationSetting).trimmed().toLower();
}

} // namespace

ZRLocationController &ZRLocationController::sharedInstance()
{
    static SharedInstance<ZRLocationController> shared;
    return shared.get([] { return std::make_unique<ZRLocationController>(); });
}

ZRLocationController::ZRLocationController()
    : m_initDate(QDateTime::currentDateTimeUtc())
{
    m_firstFix.setSingleShot(true);
    m_firstFix.setInterval(kFirstFixTimeoutMs);
    connect(&m_firstFix, &QTimer::timeout, this, [this] {
        // A system service that can't find the device (or isn't really
        // there) may stay silent; the screens still need an answer.
        Console::warning(lcKit, QStringLiteral("No position within %1 s").arg(kFirstFixTimeoutMs / 1000));
        didFailWithError(kLocationUnknown);
    });
    // The position source (and the plugin code behind it) goes with the
    // event loop, not after it at the process's exit.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_running = false;
            m_firstFix.stop();
            m_source.reset();
        });
}

PositionSource &ZRLocationController::source()
{
    if (m_source)
        return *m_source;
    m_source = std::make_unique<PositionSource>();
    connect(m_source.get(), &PositionSource::positionUpdated, this, [this](const GeoPosition &fix) {
        GeoPosition position = fix;
        // A replayed log carries the times it was recorded at; a live fix
        // is dated when it is taken.
        if (m_replaying)
            position.timestamp = QDateTime::currentDateTimeUtc();
        didUpdateLocation(position);
    });
    connect(m_source.get(), &PositionSource::errorOccurred, this,
        [this](const QString &message, PositionBackend::Error kind) {
            Console::warning(lcKit, QStringLiteral("Position source failed: %1").arg(message));
            didFailWithError(codeFor(kind));
        });
    return *m_source;
}

ZRLocationController::~ZRLocationController() = default;

bool ZRLocationController::locationServicesEnabled()
{
    return authorization() != QLatin1String("off");
}

void ZRLocationController::start()
{
    m_hasError = false;
    m_isOn = false;
    m_running = true;
    const QString permission = authorization();
    if (permission == QLatin1String("denied") || permission == QLatin1String("off")) {
        failLater(kDenied);
        return;
    }
    const QString log = nmeaFile();
    m_replaying = !log.isEmpty();
    PositionSource &positions = source();
    positions.setNmeaFile(log);
    if (!positions.start()) {
        Console::warning(lcKit, QStringLiteral("No position source: %1").arg(positions.errorString()));
        failLater(kLocationUnknown);
        return;
    }
    m_firstFix.start();
}

void ZRLocationController::stop()
{
    m_running = false;
    m_firstFix.stop();
    if (m_source)
        m_source->stop();
}

void ZRLocationController::failLater(qint64 code)
{
    // Errors reach the delegate from the event loop, as the platform's do,
    // never inside the caller's start().
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            if (m_running)
                didFailWithError(code);
        },
        Qt::QueuedConnection);
}

void ZRLocationController::startSimulate(double latitude, double longitude)
{
    m_currentLocation = GeoPosition();
    m_currentLocation.latitude = latitude;
    m_currentLocation.longitude = longitude;
    m_currentLocation.timestamp = Clock::now();
    scheduleSimulationStep(kSimulationFirstDelay);
}

void ZRLocationController::simulate(double latitude, double longitude)
{
    sharedInstance().startSimulate(latitude, longitude);
}

void ZRLocationController::scheduleSimulationStep(double seconds)
{
    // Only the step scheduled last runs: a restart or a step run by hand
    // replaces the one pending, as a timer started again would.
    MainQueue::after(seconds, [self = QPointer<ZRLocationController>(this), walk = ++m_simulation] {
        if (self && self->m_simulation == walk)
            self->timerFired();
    });
}

void ZRLocationController::timerFired()
{
    if (m_delegate)
        m_delegate->location(m_currentLocation);
    QRandomGenerator *random = QRandomGenerator::global();
    m_currentLocation.latitude -= random->bounded(1, 3) / 10000.0;
    m_currentLocation.longitude -= random->bounded(1, 3) / 10000.0;
    m_currentLocation.timestamp = Clock::now();
    scheduleSimulationStep(random->bounded(1, 11));
}

void ZRLocationController::didUpdateLocation(const GeoPosition &position)
{
    if (!position.isValid() || !position.timestamp.isValid() || position.timestamp < m_initDate)
        return;
    // NaN (no accuracy given) is not negative and passes.
    if (position.horizontalAccuracy < 0)
        return;
    m_firstFix.stop();
    m_currentLocation = position;
    m_isOn = true;
    m_hasError = false;
    if (m_delegate)
        m_delegate->location(position);
}

void ZRLocationController::didFailWithError(qint64 code)
{
    m_firstFix.stop();
    m_hasError = true;
    m_isOn = false;
    if (m_delegate)
        m_delegate->locationError(messageFor(code));
    if (m_delegate)
        m_delegate->locationErrorWithCode(code);
}

qint64 ZRLocationController::codeFor(PositionBackend::Error kind)
{
    switch (kind) {
    case PositionBackend::Error::Access:
        return kDenied;
    case PositionBackend::Error::Timeout:
        return kLocationUnknown;
    case PositionBackend::Error::Closed:
        return kClosed;
    case PositionBackend::Error::Other:
        break;
    }
    return kOther;
}

QString ZRLocationController::messageFor(qint64 code)
{
    if (code == kLocationUnknown)
        return Localization::text(QStringLiteral("118-LocationUnknown"));
    if (code == kDenied)
        return Localization::text(QStringLiteral("117-LocationDenied"));
    QString format = Localization::text(QStringLiteral("119-LocationGenericError"));
    return format.replace(QStringLiteral("%ld"), QString::number(code));
}
