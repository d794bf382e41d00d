#pragma once

#include "../scorecard/CourseFixture.h"

#include "../support/NmeaLog.h"
#include "GeoPosition.h"
#include "SCRoundDC.h"
#include "ShellServices.h"
#include "WatchLink.h"
#include "ZRSettings.h"

#include <QStringList>

#include <memory>

// A course with green positions as the directory writes it, and a watch link
// that keeps every call, for the GPS tests. The greens of holes 1 and 2 are
// those of the sample course "Alder"; hole 3 lacks its centre point; hole 4
// has none (latitudes "0"); holes 5 to 18 have no GPS record at all.
namespace GpsFixture {

// Expected texts below were computed apart from the app (haversine with
// Qt's radius 6371007.2 m, printf "%.0f"): fix, then front/centre/back of
// holes 1 and 2 in metres and in yards (x 1.0936133).
inline const NmeaLog::Fix kFixA { 52, 22.5000, 9, 44.2800, 0.8 };
inline const NmeaLog::Fix kFixB { 52, 22.4000, 9, 44.2800, 1.5 };
inline const NmeaLog::Fix kFixC { 52, 22.5400, 9, 44.2500, 2.5 };
inline const NmeaLog::Fix kFixD { 52, 22.6000, 9, 44.2000, 6.0 };

struct Record
{
    QString call;
    QVariantMap args;
};

// Keeps the link's calls in order.
class WatchRecorder : public WatchLink
{
public:
    void sendGpsIsInactive(bool inactive) override
    {
        calls.append({ "inactive", { { "inactive", inactive } } });
    }
    void sendHoleInfoWith(const QVariantList &holes, const QString &current, const QString &total) override
    {
        calls.append({ "holeInfo", { { "holes", holes }, { "current", current }, { "total", total } } });
    }
    void sendDistanceBack(
        const QString &back, const QString &front, const QString &center, const QString &hole) override
    {
        calls.append(
            { "distance", { { "back", back }, { "front", front }, { "center", center }, { "hole", hole } } });
    }
    void sendChangeHoleTo(const QString &hole) override
    {
        calls.append({ "changeHole", { { "hole", hole } } });
    }
    void sendAccuracy(qint64 level, qint64 hole) override
    {
        calls.append({ "accuracy", { { "level", level }, { "hole", hole } } });
    }

    QStringList names() const
    {
        QStringList list;
        for (const Record &r : calls)
            list << r.call;
        return list;
    }

    QList<Record> calls;
};

inline std::shared_ptr<WatchRecorder> installWatch()
{
    auto watch = std::make_shared<WatchRecorder>();
    ShellServices::shared().setWatch(watch);
    return watch;
}

inline void writeGreens(const QString &courseId)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    const ZRDataItem::Ptr list = ZRDataItem::create();
    struct Green
    {
        const char *front[2];
        const char *center[2];
        const char *back[2];
    };
    const Green greens[] {
        { { "52.37578", "9.738" }, { "52.3759", "9.738" }, { "52.37602", "9.738" } },
        { { "52.377155", "9.737597" }, { "52.377268", "9.737638" }, { "52.377381", "9.737679" } },
        { { "52.378379", "9.736519" }, { nullptr, nullptr }, { "52.378563", "9.736673" } },
        { { "0", "0" }, { "0", "0" }, { "0", "0" } },
    };
    for (const Green &g : greens) {
        const ZRDataItem::Ptr point = ZRDataItem::create();
        const auto add = [&](const char *name, const char *const value[2]) {
            if (!value[0])
                return;
            point->addStringProperty(
                QStringLiteral("lat_gps_%1").arg(QLatin1String(name)), QLatin1String(value[0]));
            point->addStringProperty(
                QStringLiteral("long_gps_%1").arg(QLatin1String(name)), QLatin1String(value[1]));
        };
        add("front", g.front);
        add("center", g.center);
        add("back", g.back);
        list->addChild(point);
    }
    root->addChild(list);
    root->save(QStringLiteral("xdata-") + courseId);
}

// Course 2001 of club 1042 in metres, with four tees in three colours, made
// the active round's course; holes in play `first` to `last`.
inline void chooseCourse(int first = 1, int last = 18, const QString &gpsActive = QStringLiteral("1"),
    const QString &measuredIn = QStringLiteral("meter"))
{
    using namespace CourseFixture;
    const QString id = QStringLiteral("2001");
    writeScorecard(id,
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("White"), holes(18, first, last)),
            tee(QStringLiteral("MITTLERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"),
                holes(18, first, last)),
            tee(QStringLiteral("VORDERE_STANDARDABSCHLAEGE_HERREN"), QStringLiteral("White"),
                holes(18, first, last)),
            tee(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QStringLiteral("Red"), holes(18, first, last)) });
    writeClub(QStringLiteral("1042"), QStringLiteral("Example Golf Club Alder Heath (Sample)"));
    writeGreens(id);
    const ZRDataItem::Ptr course
        = courseRecord(id, QStringLiteral("1042"), QStringLiteral("Alder Course 1-18"));
    course->addStringProperty(QStringLiteral("gps_active"), gpsActive);
    course->addStringProperty(QStringLiteral("measured_in"), measuredIn);
    SCRoundDC::sharedInstanceOf().addCourse(course);
}

inline void startRound()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player(QStringLiteral("Anna"), 0, 18.4));
    round.startRound();
}

inline void setUnit(const QString &unit)
{
    ZRSettings::sharedInstanceOf()->addStringProperty(QStringLiteral("unitSetting"), unit);
}

inline GeoPosition position(const NmeaLog::Fix &fix, double accuracy = 5)
{
    GeoPosition p;
    p.latitude = fix.latitude();
    p.longitude = fix.longitude();
    p.horizontalAccuracy = accuracy;
    p.timestamp = QDateTime::currentDateTimeUtc();
    return p;
}

} // namespace GpsFixture
