#pragma once

#include <cmath>

// A point on the earth in decimal degrees.
struct GeoCoordinate
{
    double latitude = 0;
    double longitude = 0;

    // Both finite and within -90..90 and -180..180.
    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
            && std::abs(longitude) <= 180;
    }
    bool operator==(const GeoCoordinate &) const = default;
};
