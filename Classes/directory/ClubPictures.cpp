/*
 * Fetches, checks and caches club pictures. fetch accepts only addresses that pass
 * isAllowedAddress, asks HttpClient with the configured time-out and size limit, and keeps the
 * body only when decode makes a picture of it. holdsPicture and pictureBytes read a record's
 * thumbnail once it holds bytes. The cache functions write and read JPEG thumbnails by club id in
 * one cache folder.
 */
#include "ClubPictures.h"

#include "AppConfig.h"
#include "AtomicFile.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "DirectorySettings.h"
#include "FileFailure.h"
#include "HttpClient.h"
#include "PlainFile.h"
#include "ZRFileUtility.h"

#include <QBuffer>
#include <QDir>
#include <QUrl>

using namespace DirectoryKeys;

namespace {

qint64 maxBytes()
{
    // A missing, zero or negative setting falls back to 524288 bytes (512 KiB).
    const qint64 bytes = AppConfig::shared().value(DirectorySettings::kPictureMaxBytes).toLongLong();
    return bytes > 0 ? bytes : 524288;
}

int timeoutSeconds()
{
    // The same fallback rule applies: 60 seconds unless the setting is positive.
    const int seconds = AppConfig::shared().intValue(DirectorySettings::kTimeout);
    return seconds > 0 ? seconds : 60;
}

} // namespace

bool ClubPictures::isAllowedAddress(const QString &address)
{
    // StrictMode makes malformed text invalid instead of repairing it. An address without a host
    // is refused, and plain http passes only for a loopback host.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && HttpClient::isLoopbackHost(url.host()));
}

QImage ClubPictures::decode(const QByteArray &bytes)
{
    // The size limit is checked before decoding, so an oversized body is never parsed.
    if (bytes.isEmpty() || bytes.size() > maxBytes())
        return {};
    return QImage::fromData(bytes);
}

QByteArray ClubPictures::fetch(const QString &address, const StopToken &stop)
{
    if (!isAllowedAddress(address) || stop.stopRequested())
        return {};
    HttpRequest request;
    request.url = QUrl(address);
    request.timeoutSeconds = timeoutSeconds();
    request.stop = stop;
    request.maxBodyBytes = maxBytes();
    const HttpResponse response = HttpClient::request(request);
    // The stop token is checked again after the request, so a result that arrives after a stop is
    // discarded.
    if (stop.stopRequested() || !response.isSuccess() || decode(response.body).isNull())
        return {};
    return response.body;
}

bool ClubPictures::holdsPicture(const ZRDataItem::Ptr &club)
{
    // The thumbnail property holds bytes once loaded and a text address before, so the variant's
    // type tells the two apart.
    return club && club->objectProperty(kThumbnail).typeId() == QMetaType::QByteArray;
}

QByteArray ClubPictures::pictureBytes(const ZRDataItem::Ptr &club)
{
    return holdsPicture(club) ? club->objectProperty(kThumbnail).toByteArray() : QByteArray();
}

QString ClubPictures::cacheFolder()
{
    return ZRFileUtility::cachePath() + QStringLiteral("/ClubThumbImages");
}

QString ClubPictures::cachedThumbnailPath(const QString &clubId)
{
    // An id that fails the check gives a null path, which storeThumbnail and cachedThumbnail treat
    // as no cache entry.
    if (!DirectoryRecords::isValidId(clubId))
        return QString();
    return cacheFolder() + QStringLiteral("/thumbnail-") + clubId + QStringLiteral(".jpg");
}

bool ClubPictures::storeThumbnail(const QString &clubId, const QImage &picture)
{
    const QString path = cachedThumbnailPath(clubId);
    if (path.isEmpty() || picture.isNull())
        return false;
    QDir().mkpath(cacheFolder());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The JPEG is encoded into memory first, so nothing is written when encoding fails.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG", 100)) {
        FileFailure::saveFailed(path, QStringLiteral("the picture could not be encoded"));
        return false;
    }
    return AtomicFile::write(path, bytes); // reports a failure
}

QImage ClubPictures::cachedThumbnail(const QString &clubId)
{
    const QString path = cachedThumbnailPath(clubId);
    if (path.isEmpty())
        return {};
    return QImage::fromData(PlainFile::read(path).bytes);
}
