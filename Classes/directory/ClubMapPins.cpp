/*
 * Turns club records into map pins and the pins into the JSON and script text the map page reads.
 * pinsFromClubs reads each child club's latitude and longitude and builds a pin through
 * annotation. pinsJson and areaJson serialise a pin list, and scriptCall wraps such JSON values
 * into a call of a page function. No state is kept between calls, so the functions may be called
 * in any order.
 */
#include "ClubMapPins.h"

#include "DirectoryKeys.h"
#include "NumberText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace DirectoryKeys;

namespace {

// Reads a string property by a plain C key and strips the surrounding whitespace; streetAddress
// reads each of its parts this way.
QString trimmedProperty(const ZRDataItem::Ptr &club, const char *key)
{
    return club->stringProperty(QLatin1String(key)).trimmed();
}

} // namespace

// The thresholds are checked from the top down and the first that holds wins: 30 holes gives
// "Marker_blau", 18 gives "Marker_gruen", 9 gives "Marker_orange", and 0 or a negative count gives
// an empty name.
QString ClubMapPins::markerForHoles(qint64 holes)
{
    if (holes >= 27)
        return QStringLiteral("Marker_blau");
    if (holes >= 18)
        return QStringLiteral("Marker_gruen");
    if (holes >= 1)
        return QStringLiteral("Marker_orange");
    return QString();
}

SCPlaceMapAnnotation ClubMapPins::annotation(const ZRDataItem::Ptr &club, const GeoCoordinate &position)
{
    // The subtitle stays empty, though pinsJson still writes it. The club pointer is kept so that
    // pinsJson can read the hole count and answerPinPicture can reach the record.
    SCPlaceMapAnnotation pin;
    pin.objectLocation = position;
    pin.objectTitle = club->stringProperty(kFullOfficialName);
    pin.objectImageName = club->stringProperty(kThumbnail);
    pin.annotationId = club->integerProperty(kId);
    pin.clubItems = club;
    return pin;
}

QList<SCPlaceMapAnnotation> ClubMapPins::pinsFromClubs(const ZRDataItem::Ptr &list)
{
    QList<SCPlaceMapAnnotation> pins;
    // A null list gives no pins rather than failing.
    if (!list)
        return pins;
    for (const ZRDataItem::Ptr &club : list->children()) {
        const QString latitude = club->stringProperty(kLatitude).trimmed();
        const QString longitude = club->stringProperty(kLongitude).trimmed();
        // Blank coordinates are skipped before any number is read from them.
        if (latitude.isEmpty() || longitude.isEmpty())
            continue;
        const GeoCoordinate position { NumberText::doubleValue(latitude),
            NumberText::doubleValue(longitude) };
        // A position that isValid rejects is dropped without a pin.
        if (position.isValid())
            pins.append(annotation(club, position));
    }
    return pins;
}

QString ClubMapPins::placeAddress(const ZRDataItem::Ptr &club)
{
    if (!club)
        return QString();
    QStringList parts;
    // Empty fields stay in the list. A club without zip code and state gives "Main
    // St,,Town,,Country".
    for (const char *key : { "address_1", "zip_code", "city_town", "state_province", "country" })
        parts.append(club->stringProperty(QLatin1String(key)));
    return parts.join(QLatin1Char(','));
}

QString ClubMapPins::streetAddress(const ZRDataItem::Ptr &club)
{
    if (!club)
        return QString();
    // The multi-argument arg fills all four places in one pass, so a "%1" inside a club's text is
    // not expanded again. With address_2 and address_3 both empty, the middle line is a single
    // space rather than an empty line.
    return QStringLiteral("%1\n%2 %3\n%4")
        .arg(trimmedProperty(club, "address_1"), trimmedProperty(club, "address_2"),
            trimmedProperty(club, "address_3"), trimmedProperty(club, "city_town"));
}

QJsonArray ClubMapPins::pinsJson(const QList<SCPlaceMapAnnotation> &pins, Mode mode)
{
    QJsonArray array;
    for (const SCPlaceMapAnnotation &pin : pins) {
        // lat and lng go out as JSON numbers. Title and subtitle are plain JSON strings, so the
        // page receives them as data.
        QJsonObject object { { QStringLiteral("lat"), pin.objectLocation.latitude },
            { QStringLiteral("lng"), pin.objectLocation.longitude },
            { QStringLiteral("title"), pin.objectTitle },
            { QStringLiteral("subtitle"), pin.objectSubtitle } };
        if (mode == Mode::ResultList) {
            // A pin without a club record counts as 0 holes. That gives an empty marker name and
            // the label for 0.
            const qint64 holes = pin.clubItems ? pin.clubItems->integerProperty(kTotalHoles) : 0;
            object.insert(QStringLiteral("marker"), markerForHoles(holes));
            object.insert(QStringLiteral("label"), NumberText::fromInt(holes));
        }
        array.append(object);
    }
    return array;
}

QJsonArray ClubMapPins::areaJson(const QList<SCPlaceMapAnnotation> &pins)
{
    const auto point = [](double latitude, double longitude) {
        return QJsonObject { { QStringLiteral("lat"), latitude }, { QStringLiteral("lng"), longitude } };
    };
    // One pin gives a one-element array, which the page reads as a single point rather than a box.
    if (pins.size() == 1)
        return { point(pins[0].objectLocation.latitude, pins[0].objectLocation.longitude) };
    if (pins.isEmpty())
        return {};
    // Both corners start at the first pin, so no sentinel values are needed. Pins at (47,8) and
    // (46,9) give a south-west corner of (46,8) and a north-east corner of (47,9).
    GeoCoordinate south = pins[0].objectLocation;
    GeoCoordinate north = south;
    for (const SCPlaceMapAnnotation &pin : pins) {
        south.latitude = std::min(south.latitude, pin.objectLocation.latitude);
        south.longitude = std::min(south.longitude, pin.objectLocation.longitude);
        north.latitude = std::max(north.latitude, pin.objectLocation.latitude);
        north.longitude = std::max(north.longitude, pin.objectLocation.longitude);
    }
    return { point(south.latitude, south.longitude), point(north.latitude, north.longitude) };
}

QString ClubMapPins::scriptCall(const QString &function, const QJsonArray &arguments)
{
    // Each argument is serialised on its own and joined by commas. The function "showPins" with
    // the arguments [[...], 1] gives "showPins([...],1);".
    QString source = function + QLatin1Char('(');
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            source += QLatin1Char(',');
        // A bare value is not a JSON document: wrap it and take it out.
        QString literal
            = QString::fromUtf8(QJsonDocument(QJsonArray { arguments.at(i) }).toJson(QJsonDocument::Compact));
        // Drops the "[" and "]" that the wrapping array added, leaving the bare JSON literal.
        literal = literal.mid(1, literal.size() - 2);
        // U+2028 and U+2029 are valid inside a JSON string but end a line for older script
        // parsers. They are written as escapes so the literal stays in one piece.
        literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
        literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
        source += literal;
    }
    return source + QStringLiteral(");");
}
