#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The arithmetic of the GPS screens, free of records and widgets: distances,
// units, texts, accuracy levels, font sizes, the tee row and hole paging.
// Stateless: any thread.
namespace GpsMath {

// The Earth's radius that Qt Positioning's distanceTo uses (metres).
inline constexpr double kEarthRadius = 6371007.2;
inline constexpr double kYardsPerMetre = 1.0936133;
inline constexpr double kMetresPerYard = 0.9144;
// The measured shot's factor, a little shorter than the one above.
inline constexpr double kMeasureYardsPerMetre = 1.09361;

enum class GreenPoint { Front, Center, Back };

// Great-circle distance in metres (haversine), as Qt Positioning gives it.
double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2);

// True when the user's "unitSetting" asks for yards; anything else is metres.
bool isYard(const QString &unitSetting);
// The resource key of the unit's name shown beside distances: yards for
// "Yard", metres otherwise (no setting included).
QString unitTitleKey(const QString &unitSetting);
// A GPS distance in the user's unit.
double toUserUnit(double metres, const QString &unitSetting);
// "%.0f" as C rounds it (ties to even), the same under every locale.
QString distanceText(double value);
// A hole length (read as a whole number) from the course's unit ("meter" or
// empty: metres, else yards) into the user's, cut toward zero.
qint64 holeLengthInUserUnit(const QString &length, const QString &measuredIn, const QString &unitSetting);
// The measured shot in the user's unit, as text.
QString measuredDistanceText(double metres, const QString &unitSetting);

// Level 5 (best) to 1 from the horizontal accuracy in metres; bounds 10,
// 20, 30 and 50 m belong to the better level. No accuracy (NaN) is level 1.
int accuracyLevel(double accuracy);
// The accuracy in whole metres (always metres) in the app's language:
// "Accuracy: 31m" in English, from the text "GpsAccuracy".
inline const QString kAccuracyTextKey = QStringLiteral("GpsAccuracy");
QString accuracyText(double accuracy);

// The bold font size of a distance label by the length of its text.
int fontSizeFor(qsizetype textLength, GreenPoint point);

// The labels of `count` tee colours in a screen `width` wide, below the par
// line that ends at `parBottom` and is `parHeight` high.
QList<QRect> teeRowGeometry(int count, int width, int parBottom, int parHeight);

// The hole paged to from `current` among the holes in play `first` to
// `last`, going forward or back; none when the step leaves the holes.
std::optional<qint64> pageTarget(qint64 current, qint64 first, qint64 last, bool forward);

} // namespace GpsMath
