#pragma once

#include "GeoCoordinate.h"
#include "StopToken.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Finds the position of a postal address with the geocoding web service:
// one HTTPS GET of "<base>maps/api/geocode/json?sensor=false&address=<text>"
// (base: setting "geocoding/base_url"), whose JSON reply gives the first
// result's "geometry" -> "location" -> "lat" and "lng". The address is one
// percent-encoded query value, blanks and line breaks included, so no
// address can add or change a parameter. Addresses never reach the console.
//
// Holds no state: any thread; addressLocation() blocks its thread for up to
// the time-out (setting "geocoding/timeout"), so callers use worker threads.
class GeocodingClient
{
public:
    static QUrl requestUrl(const QString &address);

    // The position, or none when the request failed or stopped, or the
    // reply gives no usable position.
    static std::optional<GeoCoordinate> addressLocation(const QString &address, const StopToken &stop = {});

    // The first result's position in a reply; none for an empty or broken
    // reply, no results, or a position that is missing, not a number or off
    // the earth. "lat"/"lng" may be numbers or texts holding numbers.
    static std::optional<GeoCoordinate> parseReply(const QByteArray &reply);
};
