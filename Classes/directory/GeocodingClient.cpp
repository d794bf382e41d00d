/*
 * Builds the geocoding request from settings, runs one blocking GET through HttpClient, and turns
 * the JSON reply into a checked position. addressLocation reads the base address, time-out and
 * body limit from AppConfig on every call, so a changed setting applies to the next request.
 * parseReply takes only the reply's bytes and uses no settings or network.
 */
#include "GeocodingClient.h"

#include "Console.h"
#include "HttpClient.h"
#include "MapSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// A JSON number is taken as it is. A text is parsed in the C locale, so '.' is the decimal point,
// e.g. " 48.13 " gives 48.13. Anything else, including a missing key, gives none.
std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double parsed = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

} // namespace

QUrl GeocodingClient::requestUrl(const QString &address)
{
    QString base = AppConfig::shared().value(MapSettings::kGeocodingBaseUrl);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("maps/api/geocode/json?sensor=false&address=")
            + HttpClient::encodeQueryValue(address),
        QUrl::StrictMode);
}

std::optional<GeoCoordinate> GeocodingClient::addressLocation(const QString &address, const StopToken &stop)
{
    HttpRequest request;
    request.url = requestUrl(address);
    // A time-out setting below 1 becomes 1 second, and a body limit that is below 1 or not a
    // number becomes 1 byte.
    request.timeoutSeconds = std::max(1, AppConfig::shared().intValue(MapSettings::kGeocodingTimeout));
    request.maxBodyBytes
        = std::max<qint64>(1, AppConfig::shared().value(MapSettings::kGeocodingMaxBodyBytes).toLongLong());
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    if (!response.isSuccess()) {
        // The address stays out of the console: it is the query.
        if (!response.stopped)
            Console::warning(lcDirectory,
                QStringLiteral("Geocoding failed: %1: %2")
                    .arg(request.url.toString(QUrl::RemoveQuery),
                        response.error.isEmpty() ? QStringLiteral("status %1").arg(response.status)
                                                 : response.error));
        return std::nullopt;
    }
    return parseReply(response.body);
}

std::optional<GeoCoordinate> GeocodingClient::parseReply(const QByteArray &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const QJsonValue first
        = QJsonDocument::fromJson(reply).object().value(QStringLiteral("results")).toArray().first();
    const QJsonObject location = first.toObject()
                                     .value(QStringLiteral("geometry"))
                                     .toObject()
                                     .value(QStringLiteral("location"))
                                     .toObject();
    // A missing "lat" or "lng" gives an undefined value, which number() turns into none.
    const std::optional<double> latitude = number(location.value(QStringLiteral("lat")));
    const std::optional<double> longitude = number(location.value(QStringLiteral("lng")));
    if (!latitude || !longitude)
        return std::nullopt;
    const GeoCoordinate position { *latitude, *longitude };
    // Rejects infinite values and points off the earth, e.g. latitude 91 or longitude -181.
    if (!position.isValid())
        return std::nullopt;
    return position;
}
