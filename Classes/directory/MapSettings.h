#pragma once

#include "AppConfig.h"

// pinlore.conf settings of the club map and the geocoder.
namespace MapSettings {

// The geocoding web service's origin; requests go to
// "<base>maps/api/geocode/json". The default is the loopback services
// program on its usual port.
inline const ConfigKey kGeocodingBaseUrl { "geocoding", "base_url", "https://127.0.0.1:8443/geocoding/" };
// Seconds one geocoding request may take.
inline const ConfigKey kGeocodingTimeout { "geocoding", "timeout", "20" };
// Largest geocoding reply accepted, in bytes (after decompression).
inline const ConfigKey kGeocodingMaxBodyBytes { "geocoding", "max_body_bytes", "1048576" };

// The map's tile server: an address with {z}, {x} and {y}. The
// OpenStreetMap standard tiles by default, fetched by the app (never the
// page) with an identifying User-Agent and kept in a tile cache, as the
// server's usage policy asks.
inline const ConfigKey kTileUrl { "map", "tile_url", "https://tile.openstreetmap.org/{z}/{x}/{y}.png" };
// The satellite pictures' tile server, same form; empty: the map offers no
// satellite view.
inline const ConfigKey kSatelliteTileUrl { "map", "satellite_tile_url", "" };
// The credit the tile server asks to be shown on the map.
inline const ConfigKey kAttribution { "map", "attribution", "© OpenStreetMap contributors" };
// Sent with every tile request; tile servers block unnamed clients.
inline const ConfigKey kUserAgent { "map", "user_agent", "Pinlore/1.0 (desktop golf app; club map)" };
// Seconds one tile request may take, and the largest tile accepted.
inline const ConfigKey kTileTimeout { "map", "tile_timeout", "20" };
inline const ConfigKey kTileMaxBytes { "map", "tile_max_bytes", "1048576" };
// Days a cached tile stays fresh when the server gives no lifetime; the
// tile server's policy asks for at least 7.
inline const ConfigKey kTileCacheDays { "map", "tile_cache_days", "7" };
// The most the tile cache may hold, in bytes; beyond it the least recently
// used tiles go, stale ones first.
inline const ConfigKey kTileCacheMaxBytes { "map", "tile_cache_max_bytes", "104857600" };

// Driving directions in the desktop's map application or browser: an
// https address with {from} (the device's position, empty when unknown)
// and {to} (the club's), each "<latitude>,<longitude>".
inline const ConfigKey kRouteUrl { "map", "route_url",
    "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route={from}%3B{to}" };

} // namespace MapSettings
