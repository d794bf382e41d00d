/*
 * Serves every request the club map page makes below its path prefix: package files and marker
 * pictures from the app bundle, map tiles through MapTileCache, and club logos for the pins last
 * given by setPins. answer sorts the path by four anchored patterns and passes the caller's Reply
 * on; "not found" is a reply with empty type and body. Tiles wait in m_waiting and run as at most
 * kMaxParallelTiles executor jobs, and each finished job frees its slot and starts the next.
 * Results come back through MainQueue and are dropped once the destructor has cleared the shared
 * m_alive flag.
 */
#include "ClubMapResources.h"

#include "Bundle.h"
#include "ClubPictures.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "Executor.h"
#include "MainQueue.h"
#include "PlainFile.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {

// The content type is chosen by the file ending alone: .js, .css and .png cover the package files
// and marker pictures, and anything else goes out as a generic byte stream.
QByteArray mimeTypeOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".js")))
        return "text/javascript;charset=utf-8";
    if (name.endsWith(QLatin1String(".css")))
        return "text/css;charset=utf-8";
    if (name.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}

// Answers with the bytes when they are a picture, else "not found".
void replyPicture(const ClubMapResources::Reply &reply, const QByteArray &bytes)
{
    // Empty, oversized or undecodable bytes are answered as not found. The type sent is then
    // sniffed from the content, not taken from the URL.
    if (bytes.isEmpty() || ClubPictures::decode(bytes).isNull()) {
        reply(QByteArray(), QByteArray());
        return;
    }
    reply(QMimeDatabase().mimeTypeForData(bytes).name().toLatin1(), bytes);
}

} // namespace

ClubMapResources::ClubMapResources(const QString &prefix)
    : m_prefix(prefix)
{ }

// Clearing the shared flag first makes every result still on its way back return without touching
// this object or calling its reply.
ClubMapResources::~ClubMapResources()
{
    *m_alive = false;
    // The page is going: nothing waits for these any more.
    for (const TileRequest &request : m_waiting)
        request.reply(QByteArray(), QByteArray());
}

void ClubMapResources::answer(const QUrl &url, const Reply &reply)
{
    const QString path = url.path();
    // A path outside the prefix answers not found.
    if (!path.startsWith(m_prefix)) {
        reply(QByteArray(), QByteArray());
        return;
    }
    const QString name = path.mid(m_prefix.size());
    // The patterns are anchored and limit both the characters and the length of each part, so a
    // name containing ".." or an extra slash matches none of them. For example,
    // "tiles/map/12/2145/1434.png" gives layer Map, zoom 12, x 2145 and y 1434.
    static const QRegularExpression packageFile(
        QStringLiteral("^(leaflet\\.js|leaflet\\.css|clubmap\\.js|images/[A-Za-z0-9_-]{1,40}\\.png)$"));
    static const QRegularExpression picture(QStringLiteral("^pictures/(Marker_[A-Za-z]{1,20})\\.png$"));
    static const QRegularExpression tile(
        QStringLiteral("^tiles/(map|satellite)/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    static const QRegularExpression pinPicture(QStringLiteral("^(logo|thumb)/(\\d{1,6})$"));
    if (const auto match = packageFile.match(name); match.hasMatch()) {
        // The matched name is appended to "map/" as it stands, so "images/layers.png" is looked up
        // as "map/images/layers.png".
        answerFile(Bundle::pathForResource(QStringLiteral("map/") + name), reply);
    } else if (const auto match = picture.match(name); match.hasMatch()) {
        // Only the marker name is captured and the extension is passed on its own, so
        // "pictures/Marker_blau.png" looks up "Images/Marker_blau" of type png.
        answerFile(
            Bundle::pathForResource(QStringLiteral("Images/") + match.captured(1), QStringLiteral("png")),
            reply);
    } else if (const auto match = tile.match(name); match.hasMatch()) {
        queueTile({ match.captured(1) == QLatin1String("map") ? MapTileCache::Layer::Map
                                                              : MapTileCache::Layer::Satellite,
            match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(), reply });
    } else if (const auto match = pinPicture.match(name); match.hasMatch()) {
        // The number is the pin's position in m_pins. With at most six digits, toInt cannot
        // overflow.
        answerPinPicture(match.captured(1), match.captured(2).toInt(), reply);
    } else {
        reply(QByteArray(), QByteArray());
    }
}

void ClubMapResources::answerFile(const QString &path, const Reply &reply) const
{
    QFile file(path);
    // An empty path means the bundle has no such resource. Both that and a file that cannot be
    // opened answer not found.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        reply(QByteArray(), QByteArray());
        return;
    }
    reply(mimeTypeOf(path), file.readAll());
}

void ClubMapResources::queueTile(TileRequest request)
{
    // The newest view matters most; what the map scrolled past long ago is
    // not fetched at all.
    m_waiting.push_front(std::move(request));
    // Beyond the limit, the oldest requests at the back are answered not found and removed, so the
    // queue never holds more than kMaxWaitingTiles.
    while (int(m_waiting.size()) > kMaxWaitingTiles) {
        m_waiting.back().reply(QByteArray(), QByteArray());
        m_waiting.pop_back();
    }
    startTiles();
}

void ClubMapResources::startTiles()
{
    // Takes requests from the front (the newest) until two jobs are running or nothing waits. Each
    // finished job calls this again, so the queue drains at most two at a time.
    while (m_running < kMaxParallelTiles && !m_waiting.empty()) {
        TileRequest request = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        // The job holds only a weak reference to the flag. It uses this pointer only after the
        // flag has been checked on the main thread.
        const std::weak_ptr<bool> alive = m_alive;
        const bool started = Executor::shared().run(
            [this, alive, request](const StopToken &stop) {
                const QByteArray bytes
                    = MapTileCache::tile(request.layer, request.zoom, request.x, request.y, stop);
                MainQueue::async([this, alive, bytes, reply = request.reply] {
                    const auto living = alive.lock();
                    if (!living || !*living)
                        return;
                    // The slot is freed only while the object still lives; after destruction, both
                    // the result and its reply are dropped.
                    --m_running;
                    replyPicture(reply, bytes);
                    startTiles();
                });
            },
            m_stop.token());
        // When the executor refuses the job, the slot is given back at once, the request is
        // answered not found, and the loop goes on to the next waiting request.
        if (!started) {
            --m_running;
            request.reply(QByteArray(), QByteArray());
        }
    }
}

void ClubMapResources::answerPinPicture(const QString &kind, int index, const Reply &reply)
{
    // An index outside the current pins, or a pin without a club record, answers not found.
    if (index < 0 || index >= m_pins.size() || !m_pins.at(index).clubItems) {
        reply(QByteArray(), QByteArray());
        return;
    }
    const SCPlaceMapAnnotation &pin = m_pins.at(index);
    // "thumb" reads the file stored with the club's downloaded records, synchronously on this
    // thread.
    if (kind == QLatin1String("thumb")) {
        const QString path
            = DirectoryRecords::thumbnailPath(pin.clubItems->stringProperty(DirectoryKeys::kId));
        QFile file(path);
        replyPicture(reply, !path.isEmpty() && PlainFile::open(file) ? file.readAll() : QByteArray());
        return;
    }
    // A record whose thumbnail already holds picture bytes is answered from memory. Otherwise
    // objectImageName is the address to fetch.
    if (ClubPictures::holdsPicture(pin.clubItems)) {
        replyPicture(reply, ClubPictures::pictureBytes(pin.clubItems));
        return;
    }
    const QString address = pin.objectImageName;
    const std::weak_ptr<bool> alive = m_alive;
    // Unlike tiles, logo fetches are not counted against any limit. The job stops with m_stop's
    // token, and its answer is sent only while this object lives.
    const bool started = Executor::shared().run(
        [alive, address, reply](const StopToken &stop) {
            const QByteArray bytes = ClubPictures::fetch(address, stop);
            MainQueue::async([alive, bytes, reply] {
                const auto living = alive.lock();
                if (living && *living)
                    replyPicture(reply, bytes);
            });
        },
        m_stop.token());
    // A refused job answers not found at once.
    if (!started)
        reply(QByteArray(), QByteArray());
}
