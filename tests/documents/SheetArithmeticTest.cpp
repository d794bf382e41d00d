/*
 * Checks SheetArithmetic's hole and player calculations, the rounding of the differential text,
 * ScorecardHelper's rounding of negative values and ScorecardModel's length conversion. The
 * helpers build SCHoleScore and ScorecardPlayer values directly, with no round behind them. By the
 * tests below, a gross of 0 is a struck hole and -1 an empty one.
 */
#include "SheetArithmetic.h"

#include "DocumentTestSupport.h"
#include "ScorecardHelper.h"

namespace {

SCHoleScore hole(double par, double strokes, double gross, double points = 0)
{
    // The record starts from resetRecord, so every field not set here keeps its reset value.
    SCHoleScore s = SCHoleScore::resetRecord();
    s.par = par;
    s.vorgabewert = strokes;
    s.bruttoschlag = gross;
    s.point = points;
    return s;
}

// A player on `count` par-4 holes with one stroke each and the given grosses.
ScorecardPlayer playerWith(const QList<int> &grosses)
{
    ScorecardPlayer p;
    p.courseRating = 71.2;
    p.slopeRating = 128;
    p.handicapIndex = 20.0;
    for (int i = 0; i < grosses.size(); ++i) {
        p.teeHoles.append({ i + 1, 300, 4, i + 1 });
        // Each entered gross earns 2 points; a struck or empty hole earns 0.
        p.scores.append(hole(4, 1, grosses[i], grosses[i] > 0 ? 2 : 0));
        p.strokesTexts.append(QStringLiteral("/"));
    }
    return p;
}

} // namespace

TEST(SheetArithmetic, AdjustedHoleScore)
{
    // The cap is par 4 + 1 stroke + 2 = 7.
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(4, 1, 9)), 7); // capped at par + strokes + 2
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(4, 1, 7)), 7);
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(4, 1, 5)), 5);
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(4, 1, 0)), 7); // struck: the cap
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(4, 1, -1)), 0); // empty
    EXPECT_EQ(SheetArithmetic::adjustedHoleScore(hole(3, 0, 1)), 1);
}

TEST(SheetArithmetic, GrossStablefordPoints)
{
    // Index d + 6: -4 gives 6 and 0 gives 2, while -6, -5 and anything from +2 up give 0.
    const int expected[] = { 0, 0, 6, 5, 4, 3, 2, 1, 0, 0, 0 }; // gross - par from -6 to +4
    for (int d = -6; d <= 4; ++d)
        EXPECT_EQ(SheetArithmetic::grossStablefordPoints(d), expected[d + 6]) << d;
}

TEST(SheetArithmetic, ScoreDifferentialAndItsText)
{
    // From 0 up "%0.1f"; below 0 rounded first to hundredths, then
    // hundredths of 6 to 9 away from zero and 0 to 5 toward it.
    const struct
    {
        qint64 adjustedTotal;
        double courseRating, slopeRating, handicapIndex;
        bool nineHoles;
        const char *text;
    } rounds[] = {
        // (113 / 128) x (90 - 71.2) = 16.596...
        { 90, 71.2, 128, 20, false, "16.6" },
        // (45 - 35.6) x 0.8828125 + 0.5 x 23.2 = 19.898...
        { 45, 71.2, 128, 20, true, "19.9" },
        { 72, 72.0, 128, 20, false, "0.0" },
        // (113 / 128) x (70 - 71.2) = -1.059...: -1.06, hundredths 6.
        { 70, 71.2, 128, 0, false, "-1.1" },
        // 70 - 72.45 = -2.45: hundredths 5 go toward zero.
        { 70, 72.45, 113, 0, false, "-2.4" },
        { 70, 72.46, 113, 0, false, "-2.5" },
        { 70, 71.05, 113, 0, false, "-1.0" },
        // -0.96: the tenth carries into the units.
        { 71, 71.96, 113, 0, false, "-1.0" },
        // -0.04: below 0, so not "0.0".
        { 72, 72.04, 113, 0, false, "-0.0" },
        // 9 holes: 33 - 36.45 + 0.5 x 2.4 = -2.25 -> -2.2.
        { 33, 72.9, 113, 0, true, "-2.2" },
        // 9 holes: (30 - 36) x (113 / 120) + 0.5 x (1.04 x 4.5 + 2.4) = -5.65 + 3.54 = -2.11.
        { 30, 72.0, 120, 4.5, true, "-2.1" },
    };
    for (const auto &r : rounds) {
        EXPECT_EQ(SheetArithmetic::differentialText(SheetArithmetic::scoreDifferential(
                      r.adjustedTotal, r.courseRating, r.slopeRating, r.handicapIndex, r.nineHoles)),
            QLatin1String(r.text))
            << r.text;
    }
    const struct
    {
        std::optional<double> value;
        const char *text;
    } texts[] = { { 0.0, "0.0" }, { -0.0, "0.0" }, { 0.05, "0.1" }, { -2.449, "-2.4" }, { -7.26, "-7.3" },
        { std::nullopt, "--" } };
    // -0.0 prints as "0.0", while a computed -0.04 prints as "-0.0": the minus sign follows the
    // value being below zero.
    for (const auto &t : texts)
        EXPECT_EQ(SheetArithmetic::differentialText(t.value), QLatin1String(t.text)) << t.text;
    // No slope rating on the tee: no differential rather than infinity.
    EXPECT_FALSE(SheetArithmetic::scoreDifferential(90, 71.2, 0, 20, false).has_value());
}

TEST(SheetArithmetic, SumsMarksAndDifferentialOfOnePlayer)
{
    // 18 par-4 holes, a stroke each: bogeys, hole 3 struck, hole 10 struck.
    QList<int> grosses(18, 5);
    grosses[2] = 0;
    grosses[9] = 0;
    // Each struck hole adds 0 to gross, so Out is 8 x 5 = 40 and adjusted is 40 + 7 = 47. Over 16
    // bogeys that makes 32 net points and 16 gross Stableford points.
    const PlayerSheet sheet = SheetArithmetic::compute(playerWith(grosses), true);
    EXPECT_EQ(sheet.holes[2].kind, SheetHole::Kind::Struck);
    EXPECT_EQ(sheet.holes[2].adjusted, 7);
    EXPECT_EQ(sheet.out.gross, 40);
    EXPECT_TRUE(sheet.out.grossMarked);
    EXPECT_EQ(sheet.out.adjusted, 47);
    EXPECT_EQ(sheet.in.gross, 40);
    EXPECT_TRUE(sheet.in.grossMarked);
    EXPECT_EQ(sheet.total.gross, 80);
    EXPECT_TRUE(sheet.total.grossMarked);
    EXPECT_EQ(sheet.total.netPoints, 32);
    EXPECT_EQ(sheet.total.grossStableford, 16);
    EXPECT_EQ(sheet.total.adjusted, 94);
    // Struck holes count with their cap: (113 / 128) x (94 - 71.2) = 20.128...
    EXPECT_EQ(SheetArithmetic::differentialText(sheet.differential), QStringLiteral("20.1"));

    // Only the back nine struck: Out stays unmarked.
    grosses[2] = 5;
    // Hole 3 is played again, so only the struck hole 10 remains.
    const PlayerSheet back = SheetArithmetic::compute(playerWith(grosses), true);
    EXPECT_FALSE(back.out.grossMarked);
    EXPECT_TRUE(back.in.grossMarked);
    EXPECT_TRUE(back.total.grossMarked);
}

TEST(SheetArithmetic, NineHoleRoundAddsEighteenPointsAndHalfEnteredCardHasNoDifferential)
{
    QList<int> grosses(9, 5);
    grosses[8] = 4; // 3 points
    ScorecardPlayer player = playerWith(grosses);
    player.scores[8].point = 3;
    PlayerSheet sheet = SheetArithmetic::compute(player, false);
    // 8 x 2 + 3 = 19; the total adds 18 for nine holes.
    EXPECT_EQ(sheet.out.netPoints, 19);
    EXPECT_EQ(sheet.total.netPoints, 19 + 18);
    EXPECT_EQ(sheet.out.adjusted, sheet.total.adjusted);
    ASSERT_TRUE(sheet.differential.has_value());

    // Emptying hole 5 removes the differential, marks the Out sum and gives that hole an adjusted
    // 0.
    player.scores[4].bruttoschlag = -1;
    player.scores[4].point = 0;
    sheet = SheetArithmetic::compute(player, false);
    EXPECT_FALSE(sheet.differential.has_value());
    EXPECT_EQ(SheetArithmetic::differentialText(sheet.differential), QStringLiteral("--"));
    EXPECT_TRUE(sheet.out.grossMarked);
    EXPECT_EQ(sheet.holes[4].adjusted, 0);
}

TEST(ScorecardHelper, RoundDownWithNumber)
{
    const struct
    {
        float in;
        const char *out;
    } cases[] = {
        { -2.46f, "-2.5" },
        { -2.45f, "-2.4" },
        { -2.449f, "-2.4" },
        { -7.26f, "-7.3" },
        { -1.05f, "-1.0" },
        { -0.06f, "-0.1" },
        { -0.05f, "-0.0" },
        { -0.004f, "-0.0" },
        { -2.5f, "-2.5" },
        { -3.0f, "-3.0" },
        { -2.96f, "-3.0" },
        { -0.96f, "-1.0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScorecardHelper::roundDownWithNumber(c.in), QLatin1String(c.out)) << c.in;
}

TEST(ScorecardModel, HoleLengthsInTheUsersUnit)
{
    // 400 x 0.9144 = 365.76, truncated to 365.
    EXPECT_EQ(ScorecardModel::convertedLength(400, QStringLiteral("yard"), QStringLiteral("Meter")), 365);
    // An empty target unit is taken as metres.
    EXPECT_EQ(ScorecardModel::convertedLength(400, QStringLiteral("yard"), QString()), 365);
    EXPECT_EQ(ScorecardModel::convertedLength(365, QStringLiteral("meter"), QStringLiteral("Yard")), 399);
    // An empty source unit is taken as metres: 350 x 1.0936 = 382.76, truncated to 382.
    EXPECT_EQ(ScorecardModel::convertedLength(350, QString(), QStringLiteral("Yard")), 382);
    EXPECT_EQ(ScorecardModel::convertedLength(350, QStringLiteral("meter"), QStringLiteral("Meter")), 350);
    // A source spelled "yards" leaves the value as it is.
    EXPECT_EQ(ScorecardModel::convertedLength(350, QStringLiteral("yards"), QStringLiteral("Yard")), 350);
}
