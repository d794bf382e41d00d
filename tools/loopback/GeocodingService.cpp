// "/geocoding/": the public geocoding web service, for the sample clubs of
// data/directory/clubs. GET /geocoding/maps/api/geocode/json?address=<text>
// answers the position of the first club whose street ("address_1") and
// town ("city_town") both appear in the address (case and spacing aside),
// in the service's JSON form; no match, or a club without a position, gives
// no results ("ZERO_RESULTS"), and a request without an address
// "INVALID_REQUEST".

#include "LoopbackService.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace {

QString simplified(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return text.toCaseFolded().replace(separators, QStringLiteral(" ")).trimmed();
}

class GeocodingService
{
public:
    explicit GeocodingService(const LoopbackContext &context)
    {
        const QDir clubs(context.dataFolder(QStringLiteral("directory")) + QStringLiteral("/clubs"));
        for (const QString &name : clubs.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
            const QJsonObject club
                = QJsonDocument::fromJson(Loopback::readFile(clubs.filePath(name))).object();
            if (!club.isEmpty())
                m_clubs.append(club);
        }
    }

    void install(httplib::Server &server)
    {
        server.Get("/geocoding/maps/api/geocode/json",
            [this](const httplib::Request &request, httplib::Response &response) {
                const QJsonObject reply = request.has_param("address")
                    ? geocode(QString::fromStdString(request.get_param_value("address")))
                    : QJsonObject { { "results", QJsonArray() }, { "status", "INVALID_REQUEST" } };
                response.set_content(
                    QJsonDocument(reply).toJson(QJsonDocument::Indented).toStdString(), "application/json");
            });
    }

private:
    QJsonObject geocode(const QString &address) const
    {
        const QString wanted = simplified(address);
        for (const QJsonValue &value : m_clubs) {
            const QJsonObject club = value.toObject();
            const QString street = simplified(club.value("address_1").toString());
            const QString town = simplified(club.value("city_town").toString());
            if (street.isEmpty() || town.isEmpty() || !wanted.contains(street) || !wanted.contains(town))
                continue;
            bool okLat = false;
            bool okLng = false;
            const double lat = club.value("latitude").toString().toDouble(&okLat);
            const double lng = club.value("longitude").toString().toDouble(&okLng);
            if (!okLat || !okLng)
                break;
            const QJsonObject result { { "formatted_address", address },
                { "geometry",
                    QJsonObject { { "location", QJsonObject { { "lat", lat }, { "lng", lng } } } } } };
            return { { "results", QJsonArray { result } }, { "status", "OK" } };
        }
        return { { "results", QJsonArray() }, { "status", "ZERO_RESULTS" } };
    }

    QJsonArray m_clubs;
};

} // namespace

static void registerGeocoding(httplib::Server &server, const LoopbackContext &context)
{
    // Lives as long as the program.
    static std::unique_ptr<GeocodingService> service;
    service = std::make_unique<GeocodingService>(context);
    service->install(server);
}

LOOPBACK_SERVICE(geocoding, registerGeocoding)
