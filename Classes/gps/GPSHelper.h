#pragma once

#include "ZRDataItem.h"

#include <optional>

// A green point of a hole's GPS record.
struct GreenLocation
{
    double latitude = 0;
    double longitude = 0;
};

// Reads the green points of a hole's GPS record: the keys "lat_gps_<name>"
// and "long_gps_<name>" for "front", "center" and "back", decimal text.
// Any thread (records guard themselves).
class GPSHelper
{
public:
    // The point, or none when a key is missing or its value reads as 0
    // (garbage reads as 0, so a real coordinate of exactly 0 counts as
    // missing too: the service writes 0 for an unknown point).
    static std::optional<GreenLocation> locationFromHole(const ZRDataItem::Ptr &gpsItem, const QString &name);
};
