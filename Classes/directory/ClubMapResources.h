#pragma once

#include "ClubMapPins.h"
#include "MapTileCache.h"
#include "StopToken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>

// Everything the club map's page loads, answered by the app below the
// page's own path prefix ("/clubmap-3/"); the page loads nothing from
// elsewhere:
//   leaflet.js, leaflet.css, clubmap.js, images/<name>.png  package files
//                                                           (Resources/map)
//   pictures/<Marker_...>.png       the marker pictures (Resources/Images)
//   tiles/<map|satellite>/<z>/<x>/<y>.png   MapTileCache; at most two
//                                   fetches at a time, the newest request
//                                   first, at most 64 waiting (the oldest
//                                   waiting one is dropped beyond that)
//   logo/<pin>     the pin's club logo, fetched from its address
//   thumb/<pin>    the pin's club logo as downloaded with the club
// Anything else answers "not found".
//
// Main thread only; fetches run on the application's executor and end
// when this object goes.
class ClubMapResources
{
public:
    using Reply = std::function<void(const QByteArray &mimeType, const QByteArray &body)>;

    static constexpr int kMaxParallelTiles = 2;
    static constexpr int kMaxWaitingTiles = 64;

    explicit ClubMapResources(const QString &prefix);
    ~ClubMapResources();

    QString prefix() const { return m_prefix; }
    void setPins(const QList<SCPlaceMapAnnotation> &pins) { m_pins = pins; }

    void answer(const QUrl &url, const Reply &reply);

private:
    struct TileRequest
    {
        MapTileCache::Layer layer;
        int zoom;
        int x;
        int y;
        Reply reply;
    };

    void answerFile(const QString &path, const Reply &reply) const;
    void queueTile(TileRequest request);
    void startTiles();
    void answerPinPicture(const QString &kind, int index, const Reply &reply);

    QString m_prefix;
    QList<SCPlaceMapAnnotation> m_pins;
    std::deque<TileRequest> m_waiting;
    int m_running = 0;
    StopSource m_stop;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
