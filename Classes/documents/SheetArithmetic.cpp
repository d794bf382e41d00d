/*
 * Turns one player's stored hole scores into the figures every scorecard document shows. compute
 * walks the scores in order and builds a SheetHole for each. It adds each hole into the front-nine
 * or back-nine sums through addHole, then builds the total from the two nines. Last it adds the
 * 9-hole extra points and computes the differential, but only when no hole is left empty.
 */
#include "SheetArithmetic.h"

#include "NumberText.h"
#include "ScorecardHelper.h"

#include <cmath>

namespace SheetArithmetic {

qint64 adjustedHoleScore(const SCHoleScore &score)
{
    // Example: par 4 with 1 stroke received gives a cap of 7; a gross of 9 becomes 7, a struck
    // hole (0) becomes 7, and an empty hole (negative) becomes 0.
    const qint64 cap = qint64(score.par + score.vorgabewert + 2);
    const qint64 gross = qint64(score.bruttoschlag);
    if (gross < 0)
        return 0;
    if (gross == 0 || gross > cap)
        return cap;
    return gross;
}

qint64 grossStablefordPoints(qint64 grossMinusPar)
{
    // Example: one under par (-1) gives 3 points; four under (-4) gives 6; one over (+1) gives 1.
    if (grossMinusPar <= -5 || grossMinusPar >= 2)
        return 0;
    return 2 - grossMinusPar;
}

std::optional<double> scoreDifferential(
    qint64 adjustedTotal, double courseRating, double slopeRating, double handicapIndex, bool nineHoles)
{
    // A zero or non-finite slope would divide into an infinite or meaningless value, so the result
    // is empty instead.
    if (slopeRating == 0 || !std::isfinite(slopeRating))
        return std::nullopt;
    const double s = double(adjustedTotal);
    if (nineHoles)
        return (s - 0.5 * courseRating) * (113.0 / slopeRating) + 0.5 * (1.04 * handicapIndex + 2.4);
    // Example: 90 strokes on a rating of 72, slope 113 gives 18.0.
    return (113.0 / slopeRating) * (s - courseRating);
}

QString differentialText(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("--");
    if (*value < 0)
        return ScorecardHelper::roundDownWithNumber(float(*value));
    // Exactly 0 (of either sign) is "0.0".
    return NumberText::fixed(*value == 0 ? 0.0 : *value, 1);
}

namespace {

void addHole(SheetSums &sums, const SheetHole &hole, const TeeHoleInfo &tee)
{
    // Length and par are added for every hole, played or not.
    sums.length += tee.length;
    sums.par += tee.par;
    sums.adjusted += hole.adjusted;
    if (hole.kind == SheetHole::Kind::Played) {
        sums.gross += hole.gross;
        sums.netPoints += hole.netPoints;
        sums.grossStableford += hole.grossStableford;
    } else {
        // A struck or empty hole adds no strokes but marks the sum as short of a full nine.
        sums.grossMarked = true;
    }
    for (int s = 0; s < kStatisticCount; ++s) {
        // A statistic that wasn't entered marks that column's sum instead of adding to it.
        if (hole.statisticValues[s])
            sums.statistics[s] += *hole.statisticValues[s];
        else
            sums.statisticsMarked[s] = true;
    }
}

std::optional<qint64> statistic(qint64 value, bool yesNo)
{
    if (value < 0)
        return std::nullopt;
    // Fairway and green show 1 for any value of 1 or more.
    return yesNo ? std::min<qint64>(value, 1) : value;
}

} // namespace

PlayerSheet compute(const ScorecardPlayer &player, bool eighteenHoles)
{
    PlayerSheet sheet;
    bool complete = true;
    qint64 adjustedTotal = 0;
    // The tee's holes must be at least as many as the scores: each score reads the tee hole at the
    // same index.
    for (qsizetype i = 0; i < player.scores.size(); ++i) {
        const SCHoleScore &score = player.scores.at(i);
        SheetHole hole;
        hole.number = player.teeHoles.at(i).number;
        const qint64 gross = qint64(score.bruttoschlag);
        if (gross > 0) {
            hole.kind = SheetHole::Kind::Played;
            hole.gross = gross;
            hole.netPoints = qint64(score.point);
            hole.grossToPar = qint64(score.bruttoschlag - score.par);
            hole.grossStableford = grossStablefordPoints(hole.grossToPar);
        } else {
            hole.kind = gross == 0 ? SheetHole::Kind::Struck : SheetHole::Kind::Empty;
            // Only an empty hole spoils completeness; a struck hole still counts, through its
            // capped score.
            complete = complete && gross == 0;
        }
        hole.adjusted = adjustedHoleScore(score);
        adjustedTotal += hole.adjusted;
        hole.statistics = { statistic(score.fairway, true), statistic(score.grun, true),
            statistic(score.strafe, false), statistic(score.putts, false) };
        // A fairway or green above 1 (only a round file can hold one) shows 1
        // and adds its value.
        hole.statisticValues = { statistic(score.fairway, false), statistic(score.grun, false),
            statistic(score.strafe, false), statistic(score.putts, false) };
        // The first nine holes in play are the front nine.
        addHole(i < 9 ? sheet.out : sheet.in, hole, player.teeHoles.at(i));
        sheet.holes.append(hole);
    }

    SheetSums &t = sheet.total;
    // The total starts as a copy of the front nine, and each back-nine field is added to it.
    t = sheet.out;
    const SheetSums &in = sheet.in;
    t.length += in.length;
    t.par += in.par;
    t.gross += in.gross;
    t.grossMarked = sheet.out.grossMarked || in.grossMarked;
    t.netPoints += in.netPoints;
    t.grossStableford += in.grossStableford;
    // Taken from the running total, which equals out.adjusted + in.adjusted.
    t.adjusted = adjustedTotal;
    for (int s = 0; s < kStatisticCount; ++s) {
        t.statistics[s] += in.statistics[s];
        t.statisticsMarked[s] = sheet.out.statisticsMarked[s] || in.statisticsMarked[s];
    }
    if (!eighteenHoles)
        t.netPoints += kNineHoleExtraPoints;
    // A card with no scores at all has no differential either.
    if (complete && !player.scores.isEmpty())
        sheet.differential = scoreDifferential(
            adjustedTotal, player.courseRating, player.slopeRating, player.handicapIndex, !eighteenHoles);
    return sheet;
}

TeeSums teeSums(const ScorecardPlayer &player)
{
    TeeSums sums;
    for (qsizetype i = 0; i < player.teeHoles.size(); ++i) {
        const TeeHoleInfo &h = player.teeHoles.at(i);
        (i < 9 ? sums.outLength : sums.inLength) += h.length;
        (i < 9 ? sums.outPar : sums.inPar) += h.par;
    }
    sums.totalLength = sums.outLength + sums.inLength;
    sums.totalPar = sums.outPar + sums.inPar;
    return sums;
}

} // namespace SheetArithmetic
