#include "SCScoring.h"

#include <cmath>
#include <limits>

#include "TestSandbox.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace SCScoring;

namespace {

QStringList lengths(int total, int firstPlayed, int lastPlayed)
{
    QStringList list;
    for (int n = 1; n <= total; ++n)
        list.append(n >= firstPlayed && n <= lastPlayed ? QStringLiteral("350") : QString());
    return list;
}

// Stroke indexes of a typical 18-hole tee, holes 1 to 18.
const int kIndexes[18] = { 7, 15, 3, 11, 1, 17, 9, 5, 13, 8, 16, 2, 12, 4, 18, 10, 6, 14 };

QList<TeeHole> eighteenHoleTee()
{
    QList<TeeHole> holes;
    for (int n = 1; n <= 18; ++n)
        holes.append({ n, kIndexes[n - 1] });
    return holes;
}

PlayerRow resetRow()
{
    PlayerRow row;
    row.fill(SCHoleScore::resetRecord());
    return row;
}

} // namespace

TEST(SCScoring, HolesInPlayFromTheLengthsOfTheFirstTee)
{
    struct Case
    {
        const char *name;
        QStringList lengths;
        HolesInPlay previous;
        HolesInPlay expected;
    };
    const Case cases[] = {
        { "18 holes", lengths(18, 1, 18), {}, { 1, 18, 18 } },
        { "front nine of an 18-hole tee", lengths(18, 1, 9), {}, { 1, 9, 9 } },
        { "back nine of an 18-hole tee", lengths(18, 10, 18), {}, { 10, 18, 9 } },
        { "9-hole tee", lengths(9, 1, 9), { 10, 18, 9 }, { 1, 9, 9 } },
        { "neither hole 1 nor 10 played keeps the start", lengths(18, 2, 8), { 10, 18, 9 }, { 10, 18, 7 } },
        { "never loaded before", lengths(18, 2, 8), {}, { 0, 0, 7 } },
        { "no holes at all, start 1", {}, { 1, 18, 18 }, { 1, 9, 0 } },
        { "no holes at all, start 10", {}, { 10, 18, 9 }, { 10, 18, 0 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(holesInPlay(c.lengths, c.previous), c.expected) << c.name;
}

TEST(SCScoring, PlayingHandicap)
{
    struct Case
    {
        const char *name;
        double index, slope, rating, par;
        bool eighteen;
        double expected;
    };
    const Case cases[] = {
        { "18 holes", 18.4, 125, 71.9, 72, true, 20 },
        { "front nine of the same tee", 18.4, 125, 71.9, 36, false, 10 },
        { "18 holes, exact half rounds away from zero", 12.5, 113, 72, 72, true, 13 },
        { "18 holes, plus half rounds away from zero", -0.5, 113, 72, 72, true, -1 },
        { "nine holes, exact half", 13.0, 113, 72, 36, false, 7 },
        { "nine holes, plus half", -1.0, 113, 72, 36, false, -1 },
        { "plus handicap", -2.0, 125, 71.9, 72, true, -2 },
        { "scratch", 0, 140, 72, 72, true, 0 },
        { "course rating above par", 36.0, 131, 74.2, 72, true, 44 },
        // 33.9 x 110/113 - 5.5 is 27.4999... in one fused step; a separate
        // multiply and add would round the product up to 27.5 and play 28.
        { "fused multiply-add decides the half", 33.9, 110, 66.5, 72, true, 27 },
        // A tee without ratings: neutral slope and par as rating, so the
        // handicap index is played as it is instead of a plus-72.
        { "no ratings, 18 holes", 18.4, 0, 0, 72, true, 18 },
        { "no ratings, nine holes", 18.4, 0, 0, 36, false, 9 },
        { "no slope only", 18.4, 0, 70, 72, true, 16 },
        { "no course rating only", 10, 136, 0, 72, true, 12 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(playingHandicap(c.index, c.slope, c.rating, c.par, c.eighteen), c.expected) << c.name;
}

TEST(SCScoring, StrokesDealtByStrokeIndex)
{
    const HolesInPlay all { 1, 18, 18 };
    const HolesInPlay front { 1, 9, 9 };
    const HolesInPlay back { 10, 18, 9 };

    // 22 on 18 holes: one everywhere, a second on stroke index 1 to 4.
    auto strokes = dealStrokes(eighteenHoleTee(), 22, all);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(strokes[n - 1], kIndexes[n - 1] <= 4 ? 2 : 1) << "hole " << n;

    // 40: two rounds and four more.
    strokes = dealStrokes(eighteenHoleTee(), 40, all);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(strokes[n - 1], kIndexes[n - 1] <= 4 ? 3 : 2) << "hole " << n;

    // 5 on the front nine: the five front holes with the lowest indexes
    // (5, 3, 8, 1, 7: indexes 1, 3, 5, 7, 9).
    strokes = dealStrokes(eighteenHoleTee(), 5, front);
    const std::array<double, 18> expectedFront = { 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(strokes, expectedFront);

    // 12 on the back nine: one on each of 10 to 18, a second on the three
    // lowest indexes there (12, 14 and 17: indexes 2, 4 and 6).
    strokes = dealStrokes(eighteenHoleTee(), 12, back);
    const std::array<double, 18> expectedBack = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 2, 1, 1, 2, 1 };
    EXPECT_EQ(strokes, expectedBack);

    // A 9-hole tee (numbers 1 to 9, indexes 1 to 17 odd) with 11 strokes.
    QList<TeeHole> nine;
    for (int n = 1; n <= 9; ++n)
        nine.append({ n, 2 * n - 1 });
    strokes = dealStrokes(nine, 11, front);
    const std::array<double, 18> expectedNine = { 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(strokes, expectedNine);

    const std::array<double, 18> none {};
    EXPECT_EQ(dealStrokes(eighteenHoleTee(), 0.9, all), none) << "below one stroke";
    EXPECT_EQ(dealStrokes(eighteenHoleTee(), 0, all), none) << "scratch";
    EXPECT_EQ(dealStrokes(eighteenHoleTee(), -3, all), none) << "plus handicap";
    EXPECT_EQ(dealStrokes({}, 10, all), none) << "tee without holes";
    // 1000 strokes: 55 rounds, then indexes 1 to 10 once more.
    strokes = dealStrokes(eighteenHoleTee(), 1000, all);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(strokes[n - 1], kIndexes[n - 1] <= 10 ? 56 : 55) << "hole " << n;
    // Past a million nothing is cut: 1,000,001 = 18 x 55,555 + 11.
    strokes = dealStrokes(eighteenHoleTee(), 1000001, all);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(strokes[n - 1], kIndexes[n - 1] <= 11 ? 55556 : 55555) << "hole " << n;
    // The largest stored integer handicap deals finite strokes:
    // 2^53 = 18 x 500,399,958,596,721 + 14 (exact in doubles).
    strokes = dealStrokes(eighteenHoleTee(), 9007199254740992.0, all);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(strokes[n - 1], kIndexes[n - 1] <= 14 ? 500399958596722.0 : 500399958596721.0)
            << "hole " << n;
    EXPECT_EQ(dealStrokes(eighteenHoleTee(), std::numeric_limits<double>::infinity(), all), none);
    EXPECT_EQ(dealStrokes(eighteenHoleTee(), std::nan(""), all), none);

    // Hole numbers outside 1 to 18 never get a stroke, the rest still do.
    const QList<TeeHole> odd = { { 0, 1 }, { 19, 2 }, { 4, 3 } };
    strokes = dealStrokes(odd, 3, all);
    EXPECT_EQ(strokes[3], 3);
    EXPECT_EQ(std::accumulate(strokes.begin(), strokes.end(), 0), 3);
    // No qualifying hole for a back-nine round on a front-only tee.
    EXPECT_EQ(dealStrokes(nine, 5, back), none);
}

TEST(SCScoring, PointsAndOverParOfAGross)
{
    struct Case
    {
        const char *name;
        double par, strokes, gross;
        double point, overPar;
    };
    const Case cases[] = {
        { "gross equal to max (par + strokes + 1)", 4, 1, 6, 1, 2 },
        { "max + 1", 4, 1, 7, 0, 3 },
        { "net par", 4, 1, 5, 2, 1 },
        { "hole in one on a par 3 with a stroke", 3, 1, 1, 5, -2 },
        { "net albatros without strokes", 5, 0, 2, 5, -3 },
        { "two strokes", 4, 2, 7, 1, 3 },
        { "far above", 4, 0, 12, 0, 8 },
        { "struck out", 4, 1, 0, 0, 0 },
        { "not entered again", 4, 1, -1, 0, 0 },
    };
    for (const Case &c : cases) {
        SCHoleScore score = SCHoleScore::resetRecord();
        score.par = c.par;
        score.vorgabewert = c.strokes;
        score.point = 7; // whatever an earlier entry left
        score.overPar = 7;
        enterGross(score, c.gross);
        EXPECT_EQ(score.bruttoschlag, c.gross) << c.name;
        EXPECT_EQ(score.point, c.point) << c.name;
        EXPECT_EQ(score.overPar, c.overPar) << c.name;
    }
}

TEST(SCScoring, RunningTotalsWithEmptyAndStruckHoles)
{
    const HolesInPlay back { 10, 18, 9 };
    PlayerRow row = resetRow();
    for (int c = 9; c < 18; ++c) {
        row[c].par = 4;
        row[c].vorgabewert = 1;
    }
    // Holes 10 to 13: 5, not entered, 4, 7.
    enterGross(row[9], 5);
    enterGross(row[11], 4);
    enterGross(row[12], 7);
    calculateSummaryPoints(row, back);
    const double stableford[] = { 2, 2, 5, 5, 5, 5, 5, 5, 5 };
    const double overParSum[] = { 1, 1, 1, 4, 4, 4, 4, 4, 4 };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(row[9 + i].stableford, stableford[i]) << "hole " << 10 + i;
        EXPECT_EQ(row[9 + i].overParSum, overParSum[i]) << "hole " << 10 + i;
    }
    EXPECT_EQ(totalPoints(row, back), 5);
    EXPECT_EQ(row[0].stableford, 0) << "columns outside the holes in play are left alone";

    // Striking hole 11 poisons the running over par on every hole in play.
    enterGross(row[10], 0);
    calculateSummaryPoints(row, back);
    for (int c = 9; c < 18; ++c)
        EXPECT_EQ(row[c].overParSum, -9999) << "hole " << c + 1;
    EXPECT_EQ(row[12].stableford, 5);

    // A gross above 0 on that hole restores the totals.
    enterGross(row[10], 4);
    calculateSummaryPoints(row, back);
    EXPECT_EQ(row[10].overParSum, 1);
    EXPECT_EQ(row[17].overParSum, 4);
    EXPECT_EQ(row[17].stableford, 8);
    EXPECT_EQ(totalPoints(row, back), 8);
}

TEST(SCScoring, StatisticsColumns)
{
    const HolesInPlay front { 1, 9, 9 };
    PlayerRow row = resetRow();
    EXPECT_EQ(analyticsColumnsList(row, front), QString());
    EXPECT_EQ(analyticsColumnsCount(row, front), 0);

    row[3].fairway = 0; // "no" counts as entered
    row[8].putts = 2;
    row[12].grun = 1; // outside the holes in play
    EXPECT_EQ(analyticsColumnsList(row, front), QStringLiteral("1,4"));
    EXPECT_EQ(analyticsColumnsCount(row, front), 2);

    row[0].grun = 1;
    row[1].strafe = 0;
    EXPECT_EQ(analyticsColumnsList(row, front), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(analyticsColumnsCount(row, front), 4);
}

TEST(SCScoring, ScoreTerms)
{
    const auto localize = [](const QString &key) { return QStringLiteral("<%1>").arg(key); };
    struct Case
    {
        double gross, overPar;
        const char *expected;
    };
    const Case cases[] = {
        { -1, 0, "" },
        { 0, 0, "<86-TextGestrichen>" },
        { 2, -3, "<107-TextAlbatros>" },
        { 3, -2, "<108-TextEagle>" },
        { 3, -1, "<109-TextBirdie>" },
        { 4, 0, "<110-TextPar>" },
        { 5, 1, "<111-TextBogey>" },
        { 6, 2, "<112-TextDoppelbogey>" },
        { 7, 3, "<113-TextTripelbogey>" },
        { 8, 4, "-" },
        { 1, -4, "-" },
    };
    for (const Case &c : cases) {
        SCHoleScore score;
        score.bruttoschlag = c.gross;
        score.overPar = c.overPar;
        EXPECT_EQ(scoreTerm(score, localize), QString::fromLatin1(c.expected)) << c.gross << " " << c.overPar;
    }
    EXPECT_EQ(scoreTerm(SCHoleScore::outOfRangeRecord(), localize), QStringLiteral("-"));
}

TEST(SCScoring, StrokeMarks)
{
    ConsoleCapture console;
    EXPECT_EQ(textForVorgabwert(2), QStringLiteral("//"));
    EXPECT_EQ(textForVorgabwert(2.9f), QStringLiteral("//"));
    EXPECT_EQ(textForVorgabwert(-1), QStringLiteral("-/"));
    EXPECT_EQ(textForVorgabwert(10), QStringLiteral("//////////"));
    EXPECT_EQ(textForVorgabwert(-10), QStringLiteral("-//////////"));
    EXPECT_EQ(textForVorgabwert(0.5f), QString());
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_EQ(textForVorgabwert(11), QString());
    EXPECT_EQ(textForVorgabwert(-11), QString());
    EXPECT_EQ(console.lines().size(), 2);
    EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("EXC> ")));
}

TEST(SCScoring, TeeColours)
{
    ConsoleCapture console;
    EXPECT_EQ(colorForName(QStringLiteral("Gold")), QColor(0xF0, 0xD1, 0x86));
    EXPECT_EQ(colorForName(QStringLiteral("yellow")), QColor(0xFF, 0xEA, 0x59));
    EXPECT_EQ(colorForName(QStringLiteral("RED")), QColor(0xDF, 0x5E, 0x5E));
    EXPECT_EQ(colorForName(QStringLiteral("white")), QColor(Qt::white));
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_EQ(colorForName(QStringLiteral("Purple")), QColor(Qt::white));
    EXPECT_EQ(console.lines(), QStringList { QStringLiteral("Color for 'purple' not defined") });
}

TEST(SCScoring, PointsTextWrittenAndReadBack)
{
    const HolesInPlay front { 1, 9, 9 };
    PointsTable table;
    for (auto &row : table)
        row.fill(SCHoleScore::resetRecord());
    SCHoleScore &example = table[0][0];
    example = { 4, 7, 12.3, 14, 1, 6, 5, 2, 1, 2, 1, 1, 0, -1, 2 };
    const QString text = pointsText(table, 1, front);
    EXPECT_TRUE(text.startsWith(QStringLiteral("4,7,12.3,14,1,6,5,2,1,2,1,1,0,-1,2,0,0,0.0,0,0,0,-1,0,")));
    EXPECT_EQ(text.split(u',').size(), 9 * 15);

    // Two players on the back nine: only their columns are written.
    const HolesInPlay back { 10, 18, 9 };
    for (int c = 9; c < 18; ++c) {
        table[0][c] = { double(c), 10, 18.7, 21, 2, 7, double(c % 5), 1, -1, 3, -2, 1, 0, 2, 2 };
        table[1][c] = { 4, double(c), -2.3, -2, 0, 5, 0, 0, 0, 0, -9999, -1, -1, -1, -1 };
    }
    const QString backText = pointsText(table, 2, back);
    EXPECT_EQ(backText.split(u',').size(), 2 * 9 * 15);

    PointsTable read;
    for (auto &row : read)
        row.fill(SCHoleScore::resetRecord());
    EXPECT_TRUE(readPointsText(backText, read, 2, back));
    for (int p = 0; p < 2; ++p) {
        for (int c = 9; c < 18; ++c) {
            SCHoleScore expected = table[p][c];
            // The handicap index comes back as the nearest single-precision value.
            expected.exactHcp = double(float(expected.exactHcp));
            EXPECT_EQ(read[p][c], expected) << p << " " << c;
        }
    }
    EXPECT_EQ(read[0][0], SCHoleScore::resetRecord()) << "front columns untouched";
    EXPECT_NE(read[0][9].exactHcp, 18.7);
    EXPECT_EQ(read[0][9].exactHcp, double(18.7f));

    // A text that ends early fills what it holds and keeps the rest.
    ConsoleCapture console;
    PointsTable partial;
    for (auto &row : partial)
        row.fill(SCHoleScore::resetRecord());
    const QString shortText = backText.section(u',', 0, 15 + 6); // one record and 7 values
    EXPECT_FALSE(readPointsText(shortText, partial, 2, back));
    EXPECT_EQ(partial[0][9], read[0][9]);
    EXPECT_EQ(partial[0][10].par, 10);
    EXPECT_EQ(partial[0][10].bruttoschlag, 0);
    EXPECT_EQ(partial[0][10].point, 0) << "not in the text: kept";
    EXPECT_EQ(partial[0][10].putts, -1);
    EXPECT_EQ(partial[1][9], SCHoleScore::resetRecord());
    EXPECT_EQ(console.lines().size(), 1);

    // The text of one player read for two (the second added since it was
    // written): the first player's row is read, the second's kept, and
    // nothing is wrong.
    ConsoleCapture quiet;
    PointsTable grown;
    for (auto &row : grown)
        row.fill(SCHoleScore::resetRecord());
    EXPECT_TRUE(readPointsText(pointsText(table, 1, back), grown, 2, back));
    EXPECT_EQ(grown[0][12], read[0][12]);
    EXPECT_EQ(grown[1][12], SCHoleScore::resetRecord());
    EXPECT_TRUE(quiet.lines().isEmpty());

    // Blank text leaves the table unchanged.
    PointsTable untouched = read;
    EXPECT_TRUE(readPointsText(QStringLiteral("  "), untouched, 2, back));
    EXPECT_EQ(untouched, read);
    EXPECT_EQ(pointsText(table, 0, back), QString());
}
