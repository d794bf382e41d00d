/*
 * Implements the GPS screens' plain calculations. It covers haversine distance, unit checks and
 * conversions keyed on the "Yard" setting, locale-independent whole-number text, accuracy levels
 * and their localized text, font sizes from a length table, the layout of the tee labels and hole
 * paging with wraparound. Nothing here keeps state between calls.
 */
#include "GpsMath.h"

#include "Localization.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GpsMath {

double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2)
{
    // a is the haversine of the central angle. One degree of latitude gives about 111.2 km with
    // this radius.
    constexpr double radians = std::numbers::pi / 180.0;
    const double phi1 = latitude1 * radians;
    const double phi2 = latitude2 * radians;
    const double sinDPhi = std::sin((latitude2 - latitude1) * radians / 2);
    const double sinDLambda = std::sin((longitude2 - longitude1) * radians / 2);
    const double a = sinDPhi * sinDPhi + std::cos(phi1) * std::cos(phi2) * sinDLambda * sinDLambda;
    return 2 * std::asin(std::sqrt(a)) * kEarthRadius;
}

bool isYard(const QString &unitSetting)
{
    // The comparison is exact and case-sensitive, so "yard" means metres.
    return unitSetting == QLatin1String("Yard");
}

double toUserUnit(double metres, const QString &unitSetting)
{
    return isYard(unitSetting) ? metres * kYardsPerMetre : metres;
}

QString distanceText(double value)
{
    return NumberText::fixed(value, 0);
}

qint64 holeLengthInUserUnit(const QString &length, const QString &measuredIn, const QString &unitSetting)
{
    const qint64 value = NumberText::integerValue(length);
    // An empty unit counts as metres.
    const bool courseInMetres = measuredIn.isEmpty() || measuredIn == QLatin1String("meter");
    // Course in yards, user in metres: 400 gives 365.76, cut to 365. Course in metres, user in
    // yards: 400 gives 437.4, cut to 437. Matching units pass through unchanged.
    if (!isYard(unitSetting) && !courseInMetres)
        return qint64(std::trunc(double(value) * kMetresPerYard));
    if (isYard(unitSetting) && courseInMetres)
        return qint64(std::trunc(double(value) * kYardsPerMetre));
    return value;
}

QString unitTitleKey(const QString &unitSetting)
{
    return isYard(unitSetting) ? QStringLiteral("3158-ScorecardYards") : QStringLiteral("97-ScorecardMeter");
}

QString measuredDistanceText(double metres, const QString &unitSetting)
{
    // Uses the slightly smaller factor: 100 m gives 109.361, shown as "109".
    return distanceText(isYard(unitSetting) ? metres * kMeasureYardsPerMetre : metres);
}

int accuracyLevel(double accuracy)
{
    // Checks run from the best level down: 10 is level 5 and 10.1 is level 4. NaN fails every
    // comparison and ends at level 1.
    if (accuracy <= 10)
        return 5;
    if (accuracy <= 20)
        return 4;
    if (accuracy <= 30)
        return 3;
    if (accuracy <= 50)
        return 2;
    return 1;
}

QString accuracyText(double accuracy)
{
    // The localized text's placeholder receives "---" for NaN, or else the accuracy as a rounded
    // whole number.
    return Localization::text(kAccuracyTextKey)
        .arg(std::isnan(accuracy) ? QStringLiteral("---") : distanceText(accuracy));
}

int fontSizeFor(qsizetype textLength, GreenPoint point)
{
    struct Sizes
    {
        int front, center, back;
    };
    // By text length: up to 2, 3, 4, 5, 6, 7, 8, 9 or more.
    static constexpr Sizes table[] { { 38, 40, 34 }, { 36, 38, 30 }, { 32, 36, 26 }, { 26, 30, 22 },
        { 22, 26, 18 }, { 19, 22, 17 }, { 17, 20, 16 }, { 15, 16, 15 } };
    // The row is the length minus 2, clamped to 0 through 7. Lengths 0 to 2 use row 0, length 5
    // uses row 3 (26, 30, 22), and 9 or more use row 7.
    const qsizetype row = std::clamp<qsizetype>(textLength - 2, 0, 7);
    const Sizes &sizes = table[row];
    switch (point) {
    case GreenPoint::Front:
        return sizes.front;
    case GreenPoint::Center:
        return sizes.center;
    case GreenPoint::Back:
        // Back leaves the switch so that every path returns a size.
        break;
    }
    return sizes.back;
}

QList<QRect> teeRowGeometry(int count, int width, int parBottom, int parHeight)
{
    QList<QRect> row;
    if (count <= 0)
        return row;
    // The labels share 90% of the width with 3 px gaps, after a 5% left margin. Width 320 with 3
    // labels gives (288 − 6) / 3 = 94 each, at x 16, 113 and 210. Each label starts 10 px below
    // the par line and is 20 px shorter than it.
    const int labelWidth = int(std::floor((0.9 * width - 3.0 * (count - 1)) / count));
    int x = int(std::floor(0.05 * width));
    for (int i = 0; i < count; ++i) {
        row.append(QRect(x, parBottom + 10, labelWidth, parHeight - 20));
        x += labelWidth + 3;
    }
    return row;
}

std::optional<qint64> pageTarget(qint64 current, qint64 first, qint64 last, bool forward)
{
    if (forward) {
        // Forward from the last hole wraps to the first; for holes 1 to 18, 18 goes to 1. A
        // current hole past the last gives a step beyond it, for example 20 gives 21, which yields
        // none.
        const qint64 next = current == last ? first : current + 1;
        return next > last ? std::nullopt : std::optional<qint64>(next);
    }
    // Back from the first hole wraps to the last; for holes 10 to 18, 10 goes to 18. A result
    // below 1 yields none, for example current 1 gives 0.
    const qint64 previous = current == first ? last : current - 1;
    return previous < 1 ? std::nullopt : std::optional<qint64>(previous);
}

} // namespace GpsMath
