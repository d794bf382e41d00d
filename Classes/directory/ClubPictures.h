#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Club logos and search thumbnails from the addresses the directory service
// sends. An address is fetched only when it is https, or http to this
// machine; anything else (file:, another scheme, a broken text) is refused
// without a request. A picture larger than the setting
// "directory/picture_max_bytes" or bytes that are no picture are dropped.
// Addresses never reach the console.
//
// Any thread; fetch() blocks for up to the directory's time-out, so callers
// use worker threads.
class ClubPictures
{
public:
    static bool isAllowedAddress(const QString &address);
    // The picture's bytes, or empty ones when the address is refused, the
    // request fails or stops, or the bytes are no picture.
    static QByteArray fetch(const QString &address, const StopToken &stop);
    // The bytes as a picture; a null picture when they are none.
    static QImage decode(const QByteArray &bytes);

    // The record's "thumbnail": picture bytes once the club screen loaded
    // them, else an address.
    static bool holdsPicture(const ZRDataItem::Ptr &club);
    static QByteArray pictureBytes(const ZRDataItem::Ptr &club);

    // The search thumbnails' cache: Caches/ClubThumbImages/thumbnail-<id>.jpg,
    // or a null text for an id that is not a plain number.
    static QString cacheFolder();
    static QString cachedThumbnailPath(const QString &clubId);
    // Writes the picture as JPEG (best quality) into the cache, creating the
    // folder; a failure is logged and leaves no file.
    static bool storeThumbnail(const QString &clubId, const QImage &picture);
    // The cached picture, or a null one.
    static QImage cachedThumbnail(const QString &clubId);
};
