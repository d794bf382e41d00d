#include "MapTileCache.h"

#include "AtomicFile.h"
#include "Console.h"
#include "MapSettings.h"
#include "PlainFile.h"
#include "Sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int kMaxZoom = 19;
// The map page asks for tiles of this size.
constexpr int kTileSize = 256;

QString cacheRoot()
{
    return Sandbox::caches() + QStringLiteral("/MapTiles");
}

// Reads a cached tile and notes its use: a cached tile's access time is
// when it was last used, its modification time when it goes stale.
QByteArray readTile(const QString &path)
{
    QFile file(path);
    if (!PlainFile::open(file))
        return QByteArray();
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileAccessTime);
    return file.readAll();
}

// An error page or a captive portal's sign-in page comes with status 200
// too; cached, it would blank its square of the map until it went stale.
bool isTilePicture(const QByteArray &bytes)
{
    const QImage picture = QImage::fromData(bytes);
    return !picture.isNull() && picture.size() == QSize(kTileSize, kTileSize);
}

// Keeps the tile cache within "map/tile_cache_max_bytes". The bytes in the
// cache are counted once per process and kept up to date as tiles are
// stored, so that only a cache over its cap costs a walk through the
// folder; that walk trims it to nine tenths of the cap, so it is rare.
class TileCacheBudget
{
public:
    void noteStored(qint64 addedBytes)
    {
        const qint64 cap
            = std::max<qint64>(0, AppConfig::shared().value(MapSettings::kTileCacheMaxBytes).toLongLong());
        const QString root = cacheRoot();
        std::lock_guard lock(m_mutex);
        if (root != m_root) {
            m_root = root;
            m_bytes = trim(root, -1);
        } else {
            m_bytes += addedBytes;
        }
        if (m_bytes > cap)
            m_bytes = trim(root, cap / 10 * 9);
    }

private:
    struct Entry
    {
        QString path;
        qint64 size = 0;
        QDateTime staleAt;
        QDateTime lastUsed;
    };

    // Removes tiles until at most `target` bytes stay (none with a negative
    // target): stale tiles first, then the least recently used. Returns the
    // bytes that stay.
    static qint64 trim(const QString &root, qint64 target)
    {
        std::vector<Entry> entries;
        qint64 total = 0;
        QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            entries.push_back({ info.filePath(), info.size(), info.lastModified(), info.lastRead() });
            total += info.size();
        }
        if (target < 0 || total <= target)
            return total;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::sort(entries.begin(), entries.end(), [&now](const Entry &a, const Entry &b) {
            const bool aStale = a.staleAt <= now;
            const bool bStale = b.staleAt <= now;
            if (aStale != bStale)
                return aStale;
            return a.lastUsed < b.lastUsed;
        });
        for (const Entry &entry : entries) {
            if (total <= target)
                break;
            if (QFile::remove(entry.path))
                total -= entry.size;
        }
        return total;
    }

    std::mutex m_mutex;
    QString m_root;
    qint64 m_bytes = 0;
};

TileCacheBudget &budget()
{
    static TileCacheBudget instance;
    return instance;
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
    if (cached.exists() && cached.lastModified() > QDateTime::currentDateTimeUtc()) {
        const QByteArray bytes = readTile(path);
        if (isTilePicture(bytes))
            return bytes;
        // Not a tile (stored before tiles were checked): ask again.
        QFile::remove(path);
    }

    HttpRequest request;
    request.url = url;
    request.headers.append({ "User-Agent", AppConfig::shared().value(MapSettings::kUserAgent).toUtf8() });
    request.timeoutSeconds = std::max(1, AppConfig::shared().intValue(MapSettings::kTileTimeout));
    request.maxBodyBytes
        = std::max<qint64>(1, AppConfig::shared().value(MapSettings::kTileMaxBytes).toLongLong());
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    const bool isTile = response.isSuccess() && isTilePicture(response.body);
    if (!isTile) {
        if (!response.stopped)
            Console::warning(lcDirectory,
                QStringLiteral("Map tile not loaded: %1: %2")
                    .arg(url.toString(QUrl::RemoveQuery),
                        !response.error.isEmpty()  ? response.error
                            : response.isSuccess() ? QStringLiteral("not a %1 x %1 picture").arg(kTileSize)
                                                   : QStringLiteral("status %1").arg(response.status)));
        if (!QFileInfo::exists(path))
            return QByteArray();
        const QByteArray stale = readTile(path);
        return isTilePicture(stale) ? stale : QByteArray();
    }

    const qint64 replacedBytes = QFileInfo(path).size();
    QDir().mkpath(QFileInfo(path).path());
    if (!AtomicFile::write(path, response.body)) // reports a failure
        return response.body;
    QFile stored(path);
    if (stored.open(QIODevice::ReadWrite))
        stored.setFileTime(QDateTime::currentDateTimeUtc().addSecs(freshSeconds(response)),
            QFileDevice::FileModificationTime);
    budget().noteStored(response.body.size() - replacedBytes);
    return response.body;
}
