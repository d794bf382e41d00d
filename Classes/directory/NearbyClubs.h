#pragma once

#include "ZRDataItem.h"

#include <QString>

#include <functional>

// The texts of the clubs-nearby list. Pure: any thread.
namespace NearbyClubs {

// The distance of a club: miles × 1.609344 (in single precision) as
// "<n> km" (the unit's symbol, lower case) in a metric locale, else
// "<n> mi", rounded to whole units as printf's "%5.0f" does and trimmed:
// 0.2 mi gives "0 km".
QString formatDistance(float miles, bool metric);

// Whether the country measures in metres: everywhere but the United
// States, Liberia and Myanmar (and with no country).
bool usesMetricSystem(const QString &countryCode);

// The club's "distance" (a text of miles) as formatDistance gives it.
QString distanceText(const ZRDataItem::Ptr &club, bool metric);

// "<holes> <word>", the word in the form the number asks for ("1 Loch",
// "27 Löcher"; a number that is no whole count takes the many form), or an
// empty text when the club's "nTotal_Holes" is missing or empty.
using CountWord = std::function<QString(qint64 count)>;
QString holesText(const ZRDataItem::Ptr &club, const CountWord &holesWord);

} // namespace NearbyClubs
