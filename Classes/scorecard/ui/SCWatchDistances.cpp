/*
 * Works out a watch's front, centre and back green distances from a location fix and the hole's
 * GPS item. Each point is measured with the haversine formula on a sphere, converted to yards on
 * request, and written with no decimals. notAvailable and userUnitIsYard supply the fallback text
 * and the unit choice.
 */
#include "SCWatchDistances.h"

#include "DirectoryRecords.h"
#include "NumberText.h"
#include "ProgramEntry.h"
#include "ZRSettings.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadiusMetres = 6371007.2;
constexpr double kYardsPerMetre = 1.0936133;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

double SCWatchDistances::metres(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double halfDeltaLatitude = radians(latitude2 - latitude1) / 2;
    const double halfDeltaLongitude = radians(longitude2 - longitude1) / 2;
    // a is the haversine of the central angle: the sin² of half the latitude difference plus the
    // cosines of both latitudes times the sin² of half the longitude difference.
    const double a = std::sin(halfDeltaLatitude) * std::sin(halfDeltaLatitude)
        + std::cos(radians(latitude1)) * std::cos(radians(latitude2)) * std::sin(halfDeltaLongitude)
            * std::sin(halfDeltaLongitude);
    // Rounding can push a slightly above 1 for points on opposite sides of the sphere; the clamp
    // keeps asin's argument in range.
    return 2 * std::asin(std::sqrt(std::min(1.0, a))) * kEarthRadiusMetres;
}

SCWatchDistances::Texts SCWatchDistances::texts(
    const ZRDataItem::Ptr &gpsItem, const SCLocationSource::Fix &fix, bool yards)
{
    const auto text = [&](const QString &which) {
        const std::optional<DirectoryRecords::GeoPoint> point = DirectoryRecords::gpsPoint(gpsItem, which);
        if (!point)
            return QStringLiteral("---");
        const double distance = metres(fix.latitude, fix.longitude, point->latitude, point->longitude);
        // 1000 m becomes 1093.6133 yards before it is formatted with no decimals.
        return NumberText::fixed(yards ? distance * kYardsPerMetre : distance, 0);
    };
    return { text(QStringLiteral("front")), text(QStringLiteral("center")), text(QStringLiteral("back")) };
}

SCWatchDistances::Texts SCWatchDistances::notAvailable()
{
    const QString na = QStringLiteral("NA");
    return { na, na, na };
}

bool SCWatchDistances::userUnitIsYard()
{
    // Anything other than the exact yard value, including an unset setting, means metres.
    return ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting) == ProgramEntry::kYard;
}
