#pragma once

#include "HttpClient.h"
#include "StopToken.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The club map's tiles. The app fetches them itself, never the page: one
// GET per tile from the tile server of the settings ("map/tile_url",
// "map/satellite_tile_url": addresses with {z}, {x} and {y}), with the
// User-Agent of "map/user_agent", and keeps each in
// Caches/MapTiles/<server>/<z>/<x>/<y>.png for as long as the server's
// Cache-Control max-age says, at least "map/tile_cache_days", as tile
// servers' usage policies ask. A stale tile is fetched again; when that
// fails, the stale one still serves. Only a picture of the map's tile size
// is kept (an error page answered with 200 is dropped and asked for again),
// and the cache stays within "map/tile_cache_max_bytes", dropping stale and
// then least recently used tiles.
//
// Any thread (the cache's byte count is guarded by a lock); tile() blocks for up to "map/tile_timeout",
// so callers use worker threads.
class MapTileCache
{
public:
    enum class Layer { Map, Satellite };

    // The layer's address template; empty when the settings name none.
    static QString urlTemplate(Layer layer);
    // The tile's address, or an invalid one for a tile outside the zoom's
    // range (zoom 0 to 19) or a template without {z}, {x} and {y}.
    static QUrl tileUrl(const QString &urlTemplate, int zoom, int x, int y);
    // The cache file of a tile of that server.
    static QString cachePath(const QString &urlTemplate, int zoom, int x, int y);
    // How long a reply stays fresh: its Cache-Control max-age, never less
    // than the settings' days.
    static qint64 freshSeconds(const HttpResponse &response);

    // The tile's PNG (or whatever picture the server sends), or empty bytes
    // when there is none to be had.
    static QByteArray tile(Layer layer, int zoom, int x, int y, const StopToken &stop);
};
