/*
 * Reads a named green point's longitude and latitude text from a GPS record and returns it as a
 * location; a missing key or a value that reads as zero means no point.
 */
#include "GPSHelper.h"

#include "NumberText.h"

std::optional<GreenLocation> GPSHelper::locationFromHole(const ZRDataItem::Ptr &gpsItem, const QString &name)
{
    if (!gpsItem)
        return std::nullopt;
    // For the name "front" the keys are "long_gps_front" and "lat_gps_front".
    const QString longitudeKey = QStringLiteral("long_gps_%1").arg(name);
    const QString latitudeKey = QStringLiteral("lat_gps_%1").arg(name);
    if (!gpsItem->hasProperty(longitudeKey))
        return std::nullopt;
    const double longitude = NumberText::doubleValue(gpsItem->stringProperty(longitudeKey));
    // A zero longitude returns at once, so latitude is never looked up.
    if (longitude == 0)
        return std::nullopt;
    if (!gpsItem->hasProperty(latitudeKey))
        return std::nullopt;
    const double latitude = NumberText::doubleValue(gpsItem->stringProperty(latitudeKey));
    if (latitude == 0)
        return std::nullopt;
    return GreenLocation { latitude, longitude };
}
