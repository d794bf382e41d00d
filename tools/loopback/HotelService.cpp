// "/hotels/": the hotel list, one JSON file for all clubs, from
// data/hotels/test/hotels3.json, and the hotels' logos from data/hotels/logos/.
//   GET /hotels/test/hotels3.json  the list; a "logo_image" starting with
//                                  "logos/" becomes an address on this program
//   GET /hotels/logos/<name>.png   a logo
// Failures (status, slow, truncated, empty replies) come from the shared
// fault switches with the prefix "/hotels/"; their request log counts the
// downloads.

#include "LoopbackService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const std::string kPrefix = "/hotels/";

} // namespace

static void registerHotels(httplib::Server &server, const LoopbackContext &context)
{
    const QString folder = context.dataFolder(QStringLiteral("hotels"));
    const QString logoBase = context.baseUrl + QString::fromStdString(kPrefix);
    server.Get(kPrefix + "test/hotels3.json",
        [folder, logoBase](const httplib::Request &, httplib::Response &response) {
            const QByteArray bytes = Loopback::readFile(folder + QStringLiteral("/test/hotels3.json"));
            if (bytes.isNull()) {
                response.status = 404;
                return;
            }
            QJsonArray entries = QJsonDocument::fromJson(bytes).array();
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (!entries.at(i).isObject())
                    continue;
                QJsonObject entry = entries.at(i).toObject();
                const QString logo = entry.value("logo_image").toString();
                if (logo.startsWith(QStringLiteral("logos/")))
                    entry.insert("logo_image", logoBase + logo);
                entries.replace(i, entry);
            }
            response.set_content(QJsonDocument(entries).toJson().toStdString(), "application/json");
        });
    server.Get(kPrefix + R"(logos/([a-z0-9-]+)\.png)",
        [folder](const httplib::Request &request, httplib::Response &response) {
            Loopback::sendFile(response,
                folder + QStringLiteral("/logos/") + QString::fromStdString(request.matches[1])
                    + QStringLiteral(".png"),
                "image/png");
        });
}

LOOPBACK_SERVICE(hotels, registerHotels)
