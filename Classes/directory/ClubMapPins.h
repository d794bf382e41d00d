#pragma once

#include "GeoCoordinate.h"
#include "ZRDataItem.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// The map pin of one club.
struct SCPlaceMapAnnotation
{
    GeoCoordinate objectLocation;
    QString objectTitle;
    QString objectSubtitle;
    // The club's logo address ("thumbnail"); never handed to the page.
    QString objectImageName;
    ZRDataItem::Ptr clubItems;
    qint64 annotationId = 0;
};

// What the club map shows, as plain functions of the club records. Pure:
// any thread.
namespace ClubMapPins {

// The map's modes: one club at its address, the clubs of a result list at
// their stored positions, the clubs near the device placed by geocoding.
enum class Mode { Address = 0, ResultList = 1, Nearby = 2 };

// The marker picture by number of holes: 1-17 "Marker_orange", 18-26
// "Marker_gruen", 27 and more "Marker_blau", none for 0 or less.
QString markerForHoles(qint64 holes);

// A pin for the club at the position, titled with its official name.
SCPlaceMapAnnotation annotation(const ZRDataItem::Ptr &club, const GeoCoordinate &position);

// Result list: a pin for every child club whose "latitude" and "longitude"
// are not blank (read as numbers; positions off the earth get none).
QList<SCPlaceMapAnnotation> pinsFromClubs(const ZRDataItem::Ptr &list);

// The address of one club for its own map: "address_1", "zip_code",
// "city_town", "state_province" and "country" joined by commas.
QString placeAddress(const ZRDataItem::Ptr &club);
// The street address the nearby map geocodes: "address_1", then
// "address_2" and "address_3" on one line, then "city_town", each trimmed.
QString streetAddress(const ZRDataItem::Ptr &club);

// The pins as the map page reads them, one object each, in order:
// "lat", "lng", "title", "subtitle"; in the result list also "marker" (the
// picture's name, or empty) and "label" (the number of holes). Club texts
// are data here; the page never reads them as markup.
QJsonArray pinsJson(const QList<SCPlaceMapAnnotation> &pins, Mode mode);

// The area to fit the map to, as the map page reads it: the corners of the
// box around the pins ({"lat", "lng"} each; south-west, then north-east),
// the one pin alone, or none. Thousands of pins cost the page no more than
// two.
QJsonArray areaJson(const QList<SCPlaceMapAnnotation> &pins);

// A call of a page function with JSON arguments, as script source whose
// arguments are JSON literals (line and paragraph separators escaped), so
// no text inside them can end the literal or run as script.
QString scriptCall(const QString &function, const QJsonArray &arguments);

} // namespace ClubMapPins
