// An NMEA log replayed as the device's position (the setting location.nmea
// may name any file): any bytes must give fixes with coordinates on the
// globe, or none, and the GPS screen's distance texts must come out of every
// fix without a crash. Each input replays for a short, bounded time.

#include "AppConfig.h"
#include "FuzzSupport.h"
#include "GpsScreenModel.h"
#include "ZRLocationController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kReplayMs = 40;

class Collector : public ZRLocationControllerDelegate
{
public:
    void location(const GeoPosition &position) override { fixes.append(position); }
    void locationError(const QString &) override { }
    void locationErrorWithCode(qint64) override { }

    QList<GeoPosition> fixes;
};

ZRDataItem::Ptr green()
{
    const ZRDataItem::Ptr item = ZRDataItem::create();
    item->addStringProperty(QStringLiteral("lat_gps_center"), QStringLiteral("52.3759"));
    item->addStringProperty(QStringLiteral("long_gps_center"), QStringLiteral("9.738"));
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_nmea_walk";
    static char *argv[] = { name, nullptr };
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    FuzzSupport::silenceConsole();
    static const ZRDataItem::Ptr hole = green();

    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/walk.nmea");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FuzzSupport::bytes(data, size)) < 0)
        return 0;
    file.close();
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, path);

    ZRLocationController service;
    Collector collector;
    service.setDelegate(&collector);
    service.start();
    const QDeadlineTimer deadline(kReplayMs);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    service.stop();
    service.setDelegate(nullptr);

    for (const GeoPosition &fix : collector.fixes) {
        if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude) || std::fabs(fix.latitude) > 90
            || std::fabs(fix.longitude) > 180 || fix.horizontalAccuracy < 0)
            __builtin_trap();
        for (const QString &unit : { QStringLiteral("Meter"), QStringLiteral("Yard") }) {
            const QString center = GpsScreenModel::distancesFor(hole, fix, unit).center;
            if (center.isEmpty() || center.size() > 12)
                __builtin_trap();
        }
    }
    return 0;
}
