#pragma once

#include <QDateTime>
#include <QMetaType>

#include <cmath>

// One position fix. Values the source did not give are NaN.
struct GeoPosition
{
    double latitude = std::nan("");
    double longitude = std::nan("");
    double altitude = std::nan("");
    // Metres.
    double horizontalAccuracy = std::nan("");
    // Metres per second, and degrees from true north.
    double speed = std::nan("");
    double direction = std::nan("");
    QDateTime timestamp;

    bool isValid() const { return !std::isnan(latitude) && !std::isnan(longitude); }
};
Q_DECLARE_METATYPE(GeoPosition)
