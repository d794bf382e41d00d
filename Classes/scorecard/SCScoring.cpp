/*
 * Pure helpers behind the round's scoring: they derive the holes in play from a tee's hole
 * lengths, turn a handicap index into a playing handicap and spread its strokes over the holes,
 * score each gross entry in Stableford points, and keep per-player running sums and analytics
 * columns. A player's row is indexed by zero-based column, and every loop runs from firstColumn()
 * to lastColumn(), so nine-hole rounds touch only their nine columns. pointsText and
 * readPointsText round-trip the whole table as one flat comma list of 15 values per hole per
 * player, in the same field order both ways.
 */
#include "SCScoring.h"

#include "Console.h"
#include "NumberText.h"
#include "ZRLogging.h"

#include <algorithm>
#include <cmath>

namespace SCScoring {

int HolesInPlay::firstColumn() const
{
    // Clamping start to 1..kMaxHoles+1 keeps the column in range; start 10 gives column 9, and an
    // out-of-range start gives kMaxHoles, which makes every loop empty.
    return int(std::clamp<qint64>(start, 1, kMaxHoles + 1)) - 1;
}

int HolesInPlay::lastColumn() const
{
    // End is clamped to 0..kMaxHoles, so an unset end of 0 gives -1 and the loops run zero times;
    // end 9 gives column 8.
    return int(std::clamp<qint64>(end, 0, kMaxHoles)) - 1;
}

// Only a full count of 18 forces 18; a partial count keeps the nine that start implies (1 gives 9,
// 10 gives 18), and any other start keeps the previous end.
qint64 endingHoleFor(qint64 count, qint64 start, qint64 previousEnd)
{
    if (count == 18)
        return 18;
    if (start == 1)
        return 9;
    if (start == 10)
        return 18;
    return previousEnd;
}

// Start changes only on a length at index 0 (start 1) or at index 9 with nothing before it (start
// 10); otherwise the previous start stays. Lengths filled only at 9..17 give start 10, count 9,
// end 18.
HolesInPlay holesInPlay(const QStringList &lengths, const HolesInPlay &previous)
{
    HolesInPlay result = previous;
    result.count = 0;
    bool earlierHadLength = false;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        if (lengths.at(i).isEmpty())
            continue;
        if (i == 0)
            result.start = 1;
        else if (i == 9 && !earlierHadLength)
            result.start = 10;
        earlierHadLength = true;
        ++result.count;
    }
    result.end = endingHoleFor(result.count, result.start, previous.end);
    return result;
}

bool isRatingMissing(double rating)
{
    // Written as a negated comparison so NaN, zero, negatives and infinities all count as missing.
    return !(rating > 0) || !std::isfinite(rating);
}

double playingHandicap(
    double handicapIndex, double slopeRating, double courseRating, double par, bool eighteenHoles)
{
    const double slope = isRatingMissing(slopeRating) ? kNeutralSlope : slopeRating;
    const double parOf18 = eighteenHoles ? par : 2 * par;
    // A nine-hole par is doubled and the result halved at the end. Index 18, slope 130, rating 72,
    // par 72 over 18 gives 18*130/113 = 20.71, rounded 21; over nine with par 36 and the same
    // rating the result is 10.35, rounded 10.
    const double rating = isRatingMissing(courseRating) ? parOf18 : courseRating;
    // The slope factor is formed first and the rest is one fused
    // multiply-add, so that exact halves land where the formula puts them.
    const double factor = slope / 113.0;
    const double raw = std::fma(handicapIndex, factor, rating - parOf18);
    return eighteenHoles ? std::round(raw) : std::round(raw * 0.5);
}

std::array<double, kMaxHoles> dealStrokes(
    const QList<TeeHole> &teeHoles, double playingHcp, const HolesInPlay &holes)
{
    std::array<double, kMaxHoles> strokes {};
    // Handicaps below 1 after truncation, including negative ones, receive no strokes.
    if (!std::isfinite(playingHcp) || std::trunc(playingHcp) < 1)
        return strokes;
    QList<TeeHole> sorted = teeHoles;
    // The sort is stable, so holes with equal hcp keep the tee's order when the strokes are dealt.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const TeeHole &a, const TeeHole &b) { return a.hcp < b.hcp; });
    QList<qint64> qualifying;
    for (const TeeHole &hole : sorted) {
        if (hole.number < 1 || hole.number > kMaxHoles)
            continue;
        // Eighteen-hole rounds count every hole, start 10 counts only the back nine, and any other
        // start only the front nine.
        const bool counts = holes.isEighteen() || (holes.start == 10 ? hole.number >= 10 : hole.number <= 9);
        if (counts)
            qualifying.append(hole.number);
    }
    if (qualifying.isEmpty())
        return strokes;
    // Walking the sorted list round after round until the strokes are used up
    // gives every qualifying visit the same share, the first ones one more.
    // In doubles, which hold every whole number a stored integer handicap
    // can bring (up to 2^53 exactly), so no handicap is cut short.
    const double total = std::trunc(playingHcp);
    const double count = double(qualifying.size());
    const double rounds = std::floor(total / count);
    // Playing handicap 20 over 18 qualifying holes gives rounds 1 and rest 2: the two lowest-hcp
    // holes get 2 strokes, the rest get 1.
    const double rest = total - rounds * count;
    for (qsizetype i = 0; i < qualifying.size(); ++i)
        strokes[qualifying.at(i) - 1] += rounds + (double(i) < rest ? 1 : 0);
    return strokes;
}

double stablefordPoints(double gross, double strokes, double par)
{
    // Net score against par, truncated: 2 or more over scores 0, 1 over scores 1, net par scores
    // 2, and each stroke under adds one.
    const double d = std::trunc(gross - strokes - par);
    if (d > 1)
        return 0;
    if (d == 1)
        return 1;
    return 2 - d;
}

void enterGross(SCHoleScore &score, double gross)
{
    score.bruttoschlag = gross;
    // A gross of 0 or below clears point and overPar so that the summary sums ignore the hole.
    if (gross <= 0) {
        score.point = 0;
        score.overPar = 0;
        return;
    }
    score.point = stablefordPoints(gross, score.vorgabewert, score.par);
    score.overPar = gross - score.par;
}

void calculateSummaryPoints(PlayerRow &row, const HolesInPlay &holes)
{
    double points = 0;
    double overPar = 0;
    bool struck = false;
    for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c) {
        SCHoleScore &score = row[c];
        points += score.point;
        score.stableford = points;
        // The running Stableford sum is still written for a struck hole (gross 0), but its overPar
        // is left out of the running total.
        if (score.bruttoschlag == 0) {
            struck = true;
            continue;
        }
        overPar += score.overPar;
        score.overParSum = overPar;
    }
    // A single struck hole sets every overParSum in the range to -9999.
    if (struck) {
        for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c)
            row[c].overParSum = -9999;
    }
}

double totalPoints(const PlayerRow &row, const HolesInPlay &holes)
{
    double sum = 0;
    for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c)
        sum += row[c].point;
    return sum;
}

namespace {

std::array<bool, 4> usedStatistics(const PlayerRow &row, const HolesInPlay &holes)
{
    std::array<bool, 4> used {};
    for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c) {
        const SCHoleScore &s = row[c];
        // A statistic counts as used once any hole in range holds a value of 0 or more; negatives
        // mean not entered.
        used[0] = used[0] || s.fairway >= 0;
        used[1] = used[1] || s.grun >= 0;
        used[2] = used[2] || s.strafe >= 0;
        used[3] = used[3] || s.putts >= 0;
    }
    return used;
}

} // namespace

QString analyticsColumnsList(const PlayerRow &row, const HolesInPlay &holes)
{
    const auto used = usedStatistics(row, holes);
    QStringList list;
    for (int k = 0; k < 4; ++k) {
        if (used[k])
            list.append(QString::number(k + 1));
    }
    return list.join(u',');
}

int analyticsColumnsCount(const PlayerRow &row, const HolesInPlay &holes)
{
    const auto used = usedStatistics(row, holes);
    return int(std::count(used.begin(), used.end(), true));
}

QString scoreTerm(const SCHoleScore &score, const std::function<QString(const QString &)> &localize)
{
    const double gross = std::trunc(score.bruttoschlag);
    // Gross -1 gives no text and 0 the struck term; otherwise overPar from -3 to 3 picks
    // keys[overPar + 3], so +1 gives index 4 and outside that range gives "-".
    if (gross == -1)
        return QString();
    if (gross == 0)
        return localize(QStringLiteral("86-TextGestrichen"));
    const double overPar = std::trunc(score.overPar);
    static const char *const keys[] = { "107-TextAlbatros", "108-TextEagle", "109-TextBirdie", "110-TextPar",
        "111-TextBogey", "112-TextDoppelbogey", "113-TextTripelbogey" };
    if (overPar >= -3 && overPar <= 3)
        return localize(QString::fromLatin1(keys[int(overPar) + 3]));
    return QStringLiteral("-");
}

QString textForVorgabwert(float strokes)
{
    // Truncation toward zero: -3.7 becomes -3 and shows "-///"; zero or NaN shows nothing, and
    // beyond 10 is logged and shows nothing.
    const double n = std::trunc(double(strokes));
    if (n == 0 || std::isnan(n))
        return QString();
    if (std::fabs(n) > 10) {
        logFailure(QStringLiteral("IndexOutOfRange"));
        return QString();
    }
    const QString marks = QStringLiteral("//////////").left(int(std::fabs(n)));
    return n > 0 ? marks : QStringLiteral("-%1").arg(marks);
}

QColor colorForName(const QString &name)
{
    // Matching ignores case; an unknown name is logged and falls back to white.
    const QString lower = name.toLower();
    struct Entry
    {
        const char *name;
        QRgb rgb;
    };
    static const Entry palette[] = {
        { "yellow", 0xFFEA59 },
        { "black", 0x8D8C8C },
        { "white", 0xFFFFFF },
        { "blue", 0x75A5E7 },
        { "red", 0xDF5E5E },
        { "orange", 0xEC7E26 },
        { "gold", 0xF0D186 },
        { "green", 0x66FF99 },
        { "rose", 0xFF99FF },
    };
    for (const Entry &entry : palette) {
        if (lower == QLatin1String(entry.name))
            return QColor::fromRgb(entry.rgb);
    }
    const QString message = QStringLiteral("Color for '%1' not defined").arg(lower);
    Console::warning(lcScorecard, message);
    ZRLogging::error(message);
    return QColor(Qt::white);
}

QString pointsText(const PointsTable &table, qint64 players, const HolesInPlay &holes)
{
    QStringList records;
    // The player count is clamped to 0..kMaxPlayers, so the row index never leaves the table.
    const qint64 rows = std::clamp<qint64>(players, 0, kMaxPlayers);
    for (qint64 p = 0; p < rows; ++p) {
        for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c) {
            const SCHoleScore &s = table[p][c];
            // par and hcp are written with no decimals and exactHcp with one, all in the order
            // readPointsText reads them back.
            const double whole[] = { s.par, s.hcp };
            QStringList values;
            for (double v : whole)
                values.append(NumberText::fixed(v, 0));
            values.append(NumberText::fixed(s.exactHcp, 1));
            for (double v : { s.playingHcp, s.vorgabewert, s.max, s.bruttoschlag, s.point, s.overPar,
                     s.stableford, s.overParSum })
                values.append(NumberText::fixed(v, 0));
            for (qint64 v : { s.fairway, s.grun, s.strafe, s.putts })
                values.append(NumberText::fromInt(v));
            records.append(values.join(u','));
        }
    }
    return records.join(u',');
}

bool readPointsText(const QString &text, PointsTable &table, qint64 players, const HolesInPlay &holes)
{
    // Empty text leaves the table as it is and counts as success.
    if (text.trimmed().isEmpty())
        return true;
    const QStringList values = text.split(u',');
    qsizetype next = 0;
    const qint64 rows = std::clamp<qint64>(players, 0, kMaxPlayers);
    for (qint64 p = 0; p < rows; ++p) {
        // A player added since the scores were last written has no row yet:
        // the text ends where that player's row would start.
        if (next == values.size())
            return true;
        for (int c = holes.firstColumn(); c <= holes.lastColumn(); ++c) {
            SCHoleScore &s = table[p][c];
            double *const doubles[] = { &s.par, &s.hcp, &s.exactHcp, &s.playingHcp, &s.vorgabewert, &s.max,
                &s.bruttoschlag, &s.point, &s.overPar, &s.stableford, &s.overParSum };
            qint64 *const integers[] = { &s.fairway, &s.grun, &s.strafe, &s.putts };
            // Stored as single precision, as the round file has always been
            // read: 12.3 comes back as the nearest float.
            for (double *field : doubles) {
                // A text that ends inside a row returns false, and the fields read before that
                // point stay in the table.
                if (next >= values.size()) {
                    logFailure(QStringLiteral("IndexOutOfRange"));
                    return false;
                }
                *field = double(NumberText::floatValue(values.at(next++)));
            }
            for (qint64 *field : integers) {
                if (next >= values.size()) {
                    logFailure(QStringLiteral("IndexOutOfRange"));
                    return false;
                }
                *field = NumberText::intValue(values.at(next++));
            }
        }
    }
    return true;
}

void logFailure(const QString &name)
{
    // Failures go to the console as warnings; logExpectedMiss below logs the same way but only as
    // console detail.
    Console::warning(lcScorecard, QStringLiteral("EXC> %1").arg(name));
    ZRLogging::error(name);
}

void logExpectedMiss(const QString &name)
{
    Console::detail(lcScorecard, QStringLiteral("EXC> %1").arg(name));
    ZRLogging::error(name);
}

} // namespace SCScoring
