#pragma once

#include "ScorecardModel.h"

#include <QString>

#include <array>
#include <optional>

// One player's hole as every scorecard document shows it.
struct SheetHole
{
    enum class Kind { Played, Struck, Empty };

    qint64 number = 0;
    Kind kind = Kind::Empty;
    qint64 gross = 0; // Played only
    qint64 netPoints = 0; // 0 unless Played
    qint64 grossStableford = 0; // 0 unless Played
    qint64 adjusted = 0; // capped gross; the cap when struck; 0 when empty
    qint64 grossToPar = 0; // Played only
    // As shown: fairway and green show 1 for any value of 1 or more.
    std::array<std::optional<qint64>, kStatisticCount> statistics {}; // empty: not entered
    // As added to the sums: the stored value itself.
    std::array<std::optional<qint64>, kStatisticCount> statisticValues {};
};

// A row of sums below the holes.
struct SheetSums
{
    qint64 length = 0;
    qint64 par = 0;
    qint64 gross = 0;
    bool grossMarked = false; // a struck or empty hole in the sum
    qint64 netPoints = 0;
    qint64 grossStableford = 0;
    qint64 adjusted = 0;
    std::array<qint64, kStatisticCount> statistics {};
    std::array<bool, kStatisticCount> statisticsMarked {};
};

// Everything the sheet, the CSV and the HTML show for one player, computed
// once, so that the three can never disagree.
struct PlayerSheet
{
    QList<SheetHole> holes;
    SheetSums out; // the front nine (9 holes: all of them)
    SheetSums in; // 18 holes: the back nine
    SheetSums total; // 9 holes: net points include the extra 18
    // Empty while a hole in play has no score, or when the tee has no slope
    // rating: a half-entered card must not show a false, low value.
    std::optional<double> differential;
};

// The scorecard arithmetic: adjusted hole scores, gross Stableford points,
// sums per nine with their marks for incomplete nines, the 9-hole extra
// row and the score differential. Pure functions; any thread.
namespace SheetArithmetic {

// Points of the 9-hole extra row, added to a 9-hole round's net total.
constexpr qint64 kNineHoleExtraPoints = 18;

// Capped at par + strokes received + 2; a struck hole gives the cap; an
// empty hole 0.
qint64 adjustedHoleScore(const SCHoleScore &score);

// By gross - par truncated: -4 -> 6 ... +1 -> 1; +2 or more and -5 or less -> 0.
qint64 grossStablefordPoints(qint64 grossMinusPar);

// 18 holes: (113 / SR) x (S - CR); 9 holes: (S - CR/2) x (113 / SR) + (1.04 HI + 2.4) / 2.
// Empty for a slope rating of 0.
std::optional<double> scoreDifferential(
    qint64 adjustedTotal, double courseRating, double slopeRating, double handicapIndex, bool nineHoles);

// The differential as text, the same in every document: "%0.1f" from 0 up;
// below 0 through ScorecardHelper::roundDownWithNumber (-2.45 -> "-2.4",
// -0.04 -> "-0.0"); "--" when empty.
QString differentialText(const std::optional<double> &value);

PlayerSheet compute(const ScorecardPlayer &player, bool eighteenHoles);

// Sums of the tee column (lengths, par) for the front nine, back nine and all.
struct TeeSums
{
    qint64 outLength = 0, outPar = 0, inLength = 0, inPar = 0, totalLength = 0, totalPar = 0;
};
TeeSums teeSums(const ScorecardPlayer &player);

} // namespace SheetArithmetic
