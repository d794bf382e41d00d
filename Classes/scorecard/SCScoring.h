#pragma once

#include "SCHoleScore.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The scoring rules of a round as functions over plain values, so that they
// can be checked without records, files or screens. SCRoundDC feeds them.
// Stateless: any thread (logFailure writes through the thread-safe log).
namespace SCScoring {

constexpr int kMaxPlayers = 10;
constexpr int kMaxHoles = 18;

using PlayerRow = std::array<SCHoleScore, kMaxHoles>;
using PointsTable = std::array<PlayerRow, kMaxPlayers>;

// The holes of the round: hole numbers start to end, count of them played.
struct HolesInPlay
{
    qint64 start = 0;
    qint64 end = 0;
    qint64 count = 0;

    bool isEighteen() const { return count == 18; }
    // First and last column (hole number - 1) that a loop over the holes in
    // play may touch; empty (first > last) when none lies within 1 to 18.
    int firstColumn() const;
    int lastColumn() const;

    bool operator==(const HolesInPlay &) const = default;
};

// The last hole for a count and a first hole; other first holes keep
// `previousEnd`.
qint64 endingHoleFor(qint64 count, qint64 start, qint64 previousEnd);

// Decides the holes in play from the hole lengths of a tee, in hole order (an
// empty text is a hole that is not played). A tee on which neither the first
// nor the tenth hole has a length keeps the previous first hole.
HolesInPlay holesInPlay(const QStringList &lengths, const HolesInPlay &previous);

// The rating used when a tee has none (absent, empty or not positive): a
// neutral slope, and a course rating equal to the par, so that a missing
// rating gives the handicap index as playing handicap instead of a huge
// plus handicap. The nine-hole formula takes an 18-hole rating, hence twice
// the par of the nine.
constexpr double kNeutralSlope = 113.0;
bool isRatingMissing(double rating);

// Playing handicap for handicap index `handicapIndex` on a tee with the
// given ratings; `par` is the par of the holes in play.
double playingHandicap(
    double handicapIndex, double slopeRating, double courseRating, double par, bool eighteenHoles);

struct TeeHole
{
    qint64 number = 0;
    qint64 hcp = 0; // stroke index
};

// Handicap strokes per column (hole number - 1), dealt by stroke index over
// all holes of the tee, round after round, to the holes that count for the
// holes in play. No strokes below a playing handicap of 1, nor for one that
// is not a finite number.
std::array<double, kMaxHoles> dealStrokes(
    const QList<TeeHole> &teeHoles, double playingHcp, const HolesInPlay &holes);

// Net Stableford points of a gross above 0.
double stablefordPoints(double gross, double strokes, double par);

// Stores the gross and the points and over par it gives. The caller
// recomputes the running totals afterwards.
void enterGross(SCHoleScore &score, double gross);

// Running points and running over par over the holes in play.
void calculateSummaryPoints(PlayerRow &row, const HolesInPlay &holes);

// Sum of the points over the holes in play.
double totalPoints(const PlayerRow &row, const HolesInPlay &holes);

// Statistics 0 fairway, 1 green, 2 penalty, 3 putts: those entered (0 or more)
// on at least one hole in play, as the list "1,2,3,4" or a part of it.
QString analyticsColumnsList(const PlayerRow &row, const HolesInPlay &holes);
int analyticsColumnsCount(const PlayerRow &row, const HolesInPlay &holes);

// The resource key of the score term of a hole ("" when nothing is entered,
// "-" when no term fits); `localize` turns a key into its text.
QString scoreTerm(const SCHoleScore &score, const std::function<QString(const QString &)> &localize);

// Handicap strokes as slash marks: 2 -> "//", -1 -> "-/"; more than ten
// either way is logged and gives "".
QString textForVorgabwert(float strokes);

// A tee's colour by its colour name, any letter case; white (and a logged
// line) for a name outside the palette.
QColor colorForName(const QString &name);

// The whole table as the round file keeps it: 15 values per player and hole
// in play, players 0 to players - 1.
QString pointsText(const PointsTable &table, qint64 players, const HolesInPlay &holes);

// Reads that text back into the table. Blank text leaves the table as it is,
// and so does a text of fewer players for the rows of the players it lacks
// (added since it was written); a text that ends within a player's row fills
// what it holds, logs and answers false.
bool readPointsText(const QString &text, PointsTable &table, qint64 players, const HolesInPlay &holes);

// Writes "EXC> <name>" to the console and the error log.
void logFailure(const QString &name);
// The same for a lookup that misses as a matter of course (a hole without
// GPS points, asked on every position fix): the line goes to the
// scorecard's detail category instead of the console.
void logExpectedMiss(const QString &name);

} // namespace SCScoring
