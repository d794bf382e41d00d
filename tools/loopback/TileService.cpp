// "/tiles/": a map tile server of sample tiles that this program draws
// itself. GET /tiles/<style>/<z>/<x>/<y>.png, style "map" or "satellite",
// answers a 256 x 256 PNG in the usual web map tiling (zoom 0 to 19): a
// made-up land with lakes and a line every degree (every ten below zoom
// 6), so that tiles join up across zoom levels. A tile outside its zoom's
// range gets 404. Like public tile servers, it refuses (403) clients that
// don't name themselves in a User-Agent (none, or a library's default).
// Replies say they stay fresh for a week, as real tile servers do.

#include "LoopbackService.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cmath>

namespace {

constexpr int kTileSize = 256;
constexpr int kMaxZoom = 19;

bool isWater(double longitude, double latitude)
{
    const double shape = std::sin(longitude / 9.0) * std::cos(latitude / 7.0)
        + 0.6 * std::sin((longitude + 2 * latitude) / 5.0);
    return shape > 1.05 || latitude < -60;
}

QByteArray drawTile(bool satellite, int zoom, int x, int y)
{
    const double worldPixels = kTileSize * std::ldexp(1.0, zoom);
    const double degreesPerPixel = 360.0 / worldPixels;
    const double step = zoom >= 6 ? 1.0 : 10.0;
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    const QRgb land = satellite ? qRgb(58, 88, 48) : qRgb(242, 239, 233);
    const QRgb water = satellite ? qRgb(22, 44, 72) : qRgb(170, 211, 223);
    const QRgb line = satellite ? qRgb(140, 150, 120) : qRgb(190, 190, 196);
    for (int row = 0; row < kTileSize; ++row) {
        const double worldY = (y * kTileSize + row + 0.5) / worldPixels;
        const double latitude = std::atan(std::sinh(M_PI * (1 - 2 * worldY))) * 180 / M_PI;
        const double nextLatitude
            = std::atan(std::sinh(M_PI * (1 - 2 * (worldY + 1 / worldPixels)))) * 180 / M_PI;
        const bool latitudeLine = std::floor(latitude / step) != std::floor(nextLatitude / step);
        auto *pixels = reinterpret_cast<QRgb *>(tile.scanLine(row));
        for (int column = 0; column < kTileSize; ++column) {
            const double longitude = (x * kTileSize + column + 0.5) * degreesPerPixel - 180;
            const bool longitudeLine
                = std::floor(longitude / step) != std::floor((longitude + degreesPerPixel) / step);
            QRgb colour = isWater(longitude, latitude) ? water : land;
            if (satellite && colour == land) {
                // Fields: a coarse checker of two greens.
                const int field = int(std::floor(longitude * 20) + std::floor(latitude * 30)) & 1;
                colour = field ? land : qRgb(72, 104, 56);
            }
            pixels[column] = latitudeLine || longitudeLine ? line : colour;
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return buffer.data();
}

void install(httplib::Server &server)
{
    server.Get(R"(/tiles/(map|satellite)/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
        [](const httplib::Request &request, httplib::Response &response) {
            const std::string agent = request.get_header_value("User-Agent");
            if (agent.empty() || agent.rfind("curl/", 0) == 0 || agent.rfind("libcurl", 0) == 0) {
                response.status = 403;
                response.set_content("Name your application in the User-Agent.\n", "text/plain");
                return;
            }
            const bool satellite = request.matches[1] == "satellite";
            const int zoom = std::stoi(request.matches[2]);
            const long x = std::stol(request.matches[3]);
            const long y = std::stol(request.matches[4]);
            const long tiles = 1L << std::min(zoom, kMaxZoom);
            if (zoom > kMaxZoom || x >= tiles || y >= tiles) {
                response.status = 404;
                return;
            }
            const QByteArray png = drawTile(satellite, zoom, int(x), int(y));
            response.set_header("Cache-Control", "max-age=604800");
            response.set_content(png.toStdString(), "image/png");
        });
}

} // namespace

static void registerTiles(httplib::Server &server, const LoopbackContext &)
{
    install(server);
}

LOOPBACK_SERVICE(tiles, registerTiles)
