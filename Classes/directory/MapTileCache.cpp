#include "MapTileCache.h"

#include "AtomicFile.h"
#include "Console.h"
#include "MapSettings.h"
#include "Sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kMaxZoom = 19;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString MapTileCache::urlTemplate(Layer layer)
{
    return AppConfig::shared()
        .value(layer == Layer::Map ? MapSettings::kTileUrl : MapSettings::kSatelliteTileUrl)
        .trimmed();
}

QUrl MapTileCache::tileUrl(const QString &urlTemplate, int zoom, int x, int y)
{
    if (zoom < 0 || zoom > kMaxZoom || x < 0 || y < 0 || x >= (1 << zoom) || y >= (1 << zoom))
        return QUrl();
    for (const char *part : { "{z}", "{x}", "{y}" }) {
        if (!urlTemplate.contains(QLatin1String(part)))
            return QUrl();
    }
    QString address = urlTemplate;
    address.replace(QLatin1String("{z}"), QString::number(zoom));
    address.replace(QLatin1String("{x}"), QString::number(x));
    address.replace(QLatin1String("{y}"), QString::number(y));
    return QUrl(address, QUrl::StrictMode);
}

QString MapTileCache::cachePath(const QString &urlTemplate, int zoom, int x, int y)
{
    // One folder per server, so that a changed setting never shows the
    // other server's tiles.
    const QString server = QString::fromLatin1(
        QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return QStringLiteral("%1/MapTiles/%2/%3/%4/%5.png")
        .arg(Sandbox::caches(), server)
        .arg(zoom)
        .arg(x)
        .arg(y);
}

qint64 MapTileCache::freshSeconds(const HttpResponse &response)
{
    const qint64 minimum
        = qint64(std::max(0, AppConfig::shared().intValue(MapSettings::kTileCacheDays))) * 86400;
    static const QRegularExpression maxAge(QStringLiteral("(?:^|[,\\s])max-age\\s*=\\s*(\\d{1,10})"));
    const QRegularExpressionMatch match
        = maxAge.match(QString::fromLatin1(response.header("cache-control")).toLower());
    const qint64 given = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    return std::max(minimum, given);
}

QByteArray MapTileCache::tile(Layer layer, int zoom, int x, int y, const StopToken &stop)
{
    const QString pattern = urlTemplate(layer);
    const QUrl url = tileUrl(pattern, zoom, x, y);
    if (!url.isValid())
        return QByteArray();
    const QString path = cachePath(pattern, zoom, x, y);
    // A cached tile's modification time is the moment it goes stale.
    const QFileInfo cached(path);
    if (cached.exists() && cached.lastModified() > QDateTime::currentDateTimeUtc())
        return readFile(path);

    HttpRequest request;
    request.url = url;
    request.headers.append({ "User-Agent", AppConfig::shared().value(MapSettings::kUserAgent).toUtf8() });
    request.timeoutSeconds = std::max(1, AppConfig::shared().intValue(MapSettings::kTileTimeout));
    request.maxBodyBytes
        = std::max<qint64>(1, AppConfig::shared().value(MapSettings::kTileMaxBytes).toLongLong());
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    if (!response.isSuccess() || response.body.isEmpty()) {
        if (!response.stopped)
            Console::warning(lcDirectory,
                QStringLiteral("Map tile not loaded: %1: %2")
                    .arg(url.toString(QUrl::RemoveQuery),
                        response.error.isEmpty() ? QStringLiteral("status %1").arg(response.status)
                                                 : response.error));
        return cached.exists() ? readFile(path) : QByteArray();
    }

    QDir().mkpath(QFileInfo(path).path());
    if (!AtomicFile::write(path, response.body)) // reports a failure
        return response.body;
    QFile stored(path);
    if (stored.open(QIODevice::ReadWrite))
        stored.setFileTime(QDateTime::currentDateTimeUtc().addSecs(freshSeconds(response)),
            QFileDevice::FileModificationTime);
    return response.body;
}
