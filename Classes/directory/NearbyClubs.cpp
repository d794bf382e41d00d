/*
 * Builds a club's distance and hole-count texts from its stored text properties. Miles are
 * converted to kilometres when asked, and the word for holes comes from a function the caller
 * gives.
 */
#include "NearbyClubs.h"

#include "DirectoryKeys.h"
#include "NumberText.h"

#include <QStringList>

QString NearbyClubs::formatDistance(float miles, bool metric)
{
    // E.g. 10 miles in a metric locale becomes about 16.09 and prints as "16 km".
    const float value = metric ? miles * 1.609344f : miles;
    return (NumberText::fixed(double(value), 0) + (metric ? QStringLiteral(" km") : QStringLiteral(" mi")))
        .trimmed();
}

bool NearbyClubs::usesMetricSystem(const QString &countryCode)
{
    // The countries whose locales measure in the US system; the United
    // Kingdom counts as metric, as phones have it.
    static const QStringList imperial { QStringLiteral("US"), QStringLiteral("LR"), QStringLiteral("MM") };
    // The code is upper-cased before comparing, so "us" counts as imperial; an empty code counts
    // as metric.
    return !imperial.contains(countryCode.toUpper());
}

QString NearbyClubs::distanceText(const ZRDataItem::Ptr &club, bool metric)
{
    return formatDistance(
        club ? NumberText::floatValue(club->stringProperty(DirectoryKeys::kDistance)) : 0.0f, metric);
}

QString NearbyClubs::holesText(const ZRDataItem::Ptr &club, const CountWord &holesWord)
{
    const QString holes = club ? club->stringProperty(DirectoryKeys::kTotalHoles) : QString();
    if (holes.isEmpty())
        return QString();
    bool whole = false;
    // "18" passes 18 to the word function and "18a" passes -1, while the text shown is still the
    // stored one.
    const qint64 count = holes.trimmed().toLongLong(&whole);
    return QStringLiteral("%1 %2").arg(holes, holesWord(whole ? count : -1));
}
