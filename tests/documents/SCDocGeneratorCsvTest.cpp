/*
 * Checks the CSV text that SCDocGenerator builds from the shared round. It compares whole
 * documents with golden files, reads chosen cells of hole and sum rows, and checks the quoting of
 * outside text, the files written to disk, a round that starts on hole 10 and a player whose tee
 * the course lacks. The DocumentRounds fixture fills the round through its play... methods before
 * any generator reads it. The helpers split the text by line break and then by comma, which only
 * works while no cell in the round's text holds either.
 */
#include "SCDocGenerator.h"

#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "Sandbox.h"

#include <QFile>

namespace {

class SCDocGeneratorCsvTest : public DocumentRounds
{
protected:
    // Splits on '\n' only, so a trailing line end would leave an empty last row; the eighteen-hole
    // test checks that there is none.
    static QStringList rows(const QString &csv) { return csv.split(u'\n'); }
    // Cells of a row (no test text holds a comma).
    static QStringList cells(const QString &row) { return row.split(u','); }
    // Matches on the first cell plus its comma, so "1" does not find the row of hole 10. Hole
    // labels are bare numbers and sum labels are quoted, so callers pass "\"Out\"" for a sum row.
    // Returns an empty QString when no row matches.
    static QString rowStartingWith(const QString &csv, const QString &first)
    {
        for (const QString &r : rows(csv))
            if (r.startsWith(first + u','))
                return r;
        return {};
    }
};

} // namespace

TEST_F(SCDocGeneratorCsvTest, CompleteNineHoleRoundMatchesTheHandWrittenDocument)
{
    playNineHoleRound();
    const QString csv = SCDocGenerator().createCSVForScoreCard();
    // Both sides are turned into std::string so gtest prints the two texts when they differ.
    EXPECT_EQ(csv.toStdString(), readGolden(QStringLiteral("nine_hole_round.csv")).toStdString());
    // Building again gives the same text; the round is not changed.
    EXPECT_EQ(SCDocGenerator().createCSVForScoreCard(), csv);
}

TEST_F(SCDocGeneratorCsvTest, GreenAboveOneShowsOneAndAddsItsValue)
{
    // The cards send 0 or 1; a round file (or the round's API) may hold 2.
    playNineHoleRound();
    yesNo(1, 3, 1, 2);
    const QString csv = SCDocGenerator().createCSVForScoreCard();
    // Finn's green is the 17th cell of a row: hole 3 shows 1, and the sums
    // add 2 for it: 8 x 1 + 2.
    EXPECT_EQ(cells(rowStartingWith(csv, QStringLiteral("3"))).at(17), QStringLiteral("1"));
    // Out and Total hold the same "10" because a nine-hole round has no back nine to add. Sum
    // cells are quoted, while the hole cell above is a bare number.
    EXPECT_EQ(cells(rowStartingWith(csv, QStringLiteral("\"Out\""))).at(17), QStringLiteral("\"10\""));
    EXPECT_EQ(cells(rowStartingWith(csv, QStringLiteral("\"Total\""))).at(17), QStringLiteral("\"10\""));
}

TEST_F(SCDocGeneratorCsvTest, EighteenHolesFourPlayersWithStatistics)
{
    playEighteenHoleRound();
    const QString csv = SCDocGenerator().createCSVForScoreCard();
    expectGolden(QStringLiteral("eighteen_hole_round.csv"), csv);

    // 3 title rows, names, handicaps, header, 9 holes, Out, 9 holes, In,
    // Out, Total, differential; no line end after the last row.
    EXPECT_EQ(rows(csv).size(), 3 + 3 + 18 + 4 + 1);
    // A last line end would also add an empty row and upset the count above.
    EXPECT_FALSE(csv.endsWith(u'\n'));
    // Group widths: Anna 8 + 2, Ben 8, Cléo 8 + 4, Dan 8 + 1.
    for (const QString &r : rows(csv).mid(3, rows(csv).size() - 4))
        EXPECT_EQ(cells(r).size(), 1 + 10 + 8 + 12 + 9) << r.toStdString();

    // Outside text: quotes doubled, a leading "=" defused, markup kept as text.
    const QString names = rows(csv).at(3);
    EXPECT_TRUE(names.contains(QStringLiteral("\"'=Cléo\"")));
    EXPECT_TRUE(names.contains(QStringLiteral("\"Dan \"\"The Man\"\" <b>\"")));
    // The title row is a single quoted cell. Quotes are doubled and angle brackets stay as they
    // are, because CSV is not markup.
    EXPECT_EQ(rows(csv).at(0), QStringLiteral("\"Golf <Club> \"\"Nord\"\"\""));
    EXPECT_EQ(cells(rows(csv).at(4)).at(5), QStringLiteral("\"(18.4/18)\""));

    // Worked out by hand (see DocumentRounds).
    const QStringList out = cells(rowStartingWith(csv, QStringLiteral("\"Out\"")));
    // Cells 1 to 10 belong to the first player, 11 to 18 to the second, 19 to 30 to the third and
    // 31 to 39 to the fourth. A value in square brackets is a sum over a struck or unentered hole,
    // as the half-entered test shows.
    EXPECT_EQ(out.mid(1, 10).join(u','),
        QStringLiteral("\"2745\",\"36\", ,\" \",\"[41]\",\"16\",\"8\",\"47\",\"5\",\"18\""));
    const QStringList in = cells(rowStartingWith(csv, QStringLiteral("\"In\"")));
    EXPECT_EQ(in.mid(1, 10).join(u','),
        QStringLiteral("\"2826\",\"36\", ,\" \",\"49\",\"16\",\"8\",\"47\",\"4\",\"[16]\""));
    EXPECT_EQ(in.mid(19, 12).join(u','),
        QStringLiteral("\"2826\",\"36\", ,\" \",\"49\",\"23\",\"5\",\"49\",\"9\",\"0\",\"0\",\"27\""));
    const QStringList total = cells(rowStartingWith(csv, QStringLiteral("\"Total\"")));
    // The second player has only the 8 base cells, so there is no statistics cell after 72.
    EXPECT_EQ(total.mid(1, 10).join(u','),
        QStringLiteral("\"5571\",\"72\", ,\" \",\"[90]\",\"32\",\"16\",\"94\",\"9\",\"[34]\""));
    EXPECT_EQ(
        total.mid(11, 8).join(u','), QStringLiteral("\"5571\",\"72\", ,\" \",\"72\",\"36\",\"36\",\"72\""));
    // The fourth player's block has a single statistics cell, the trailing "1".
    EXPECT_EQ(total.mid(31, 9).join(u','),
        QStringLiteral("\"5571\",\"72\", ,\" \",\"73\",\"44\",\"35\",\"73\",\"1\""));
    // Hole 1: Cléo's eagle with two strokes, 6 points, 4 gross Stableford.
    const QStringList hole1 = cells(rows(csv).at(6));
    EXPECT_EQ(hole1.mid(19, 12).join(u','),
        QStringLiteral("\"301\",\"4\",\"7\",\"2\",\"2\",\"6\",4,2,1,0,\"0\",\"3\""));
    // Each player: 7 + s blanks, a " ," joint before every player but the first.
    const QString joint = QStringLiteral(" ,");
    // In each block the differential sits in the last cell. For the first player's 10 cells that
    // means 9 blanks before "20.0".
    EXPECT_EQ(rows(csv).last(),
        QStringLiteral("\"Score differential\",") + joint.repeated(9) + QStringLiteral("20.0")
            + joint.repeated(1 + 7) + QStringLiteral("0.1") + joint.repeated(1 + 11) + QStringLiteral("24.5")
            + joint.repeated(1 + 8) + QStringLiteral("1.0"));
}

TEST_F(SCDocGeneratorCsvTest, HalfEnteredCardShowsNoDifferential)
{
    playNineHoleRound();
    round().changeBruttoValue(-1, 1, 6); // Finn's hole 7 emptied
    const QString csv = SCDocGenerator().createCSVForScoreCard();
    const QStringList hole7 = cells(rowStartingWith(csv, QStringLiteral("7")));
    // The emptied gross shows as "--" and the cells after it as 0.
    EXPECT_EQ(hole7.mid(13, 4).join(u','), QStringLiteral("--,0,0,0"));
    // The sum is bracketed because one of its holes has no score.
    EXPECT_EQ(cells(rowStartingWith(csv, QStringLiteral("\"Out\""))).at(13), QStringLiteral("\"[33]\""));
    // The first player's differential stays; the player with the empty hole gets "--" in the last
    // cell.
    EXPECT_TRUE(rows(csv).last().endsWith(QStringLiteral("20.7 , , , , , , , , , ,--")));
}

TEST_F(SCDocGeneratorCsvTest, DocumentsAreWrittenAtomicallyAndFailuresReported)
{
    playNineHoleRound();
    // The second argument is the base name, so the three files are 0.csv, 0.html and 0_Print.html.
    ASSERT_TRUE(SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0")));
    for (const char *name : { "0.csv", "0.html", "0_Print.html" })
        EXPECT_TRUE(QFile::exists(Sandbox::caches() + u'/' + QLatin1String(name))) << name;
    QFile csv(Sandbox::caches() + QStringLiteral("/0.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file is read as UTF-8 and must match the text the generator builds in memory.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()), readGolden(QStringLiteral("nine_hole_round.csv")));

    ConsoleCapture console;
    EXPECT_FALSE(
        SCDocGenerator::writeDocuments(Sandbox::caches() + QStringLiteral("/missing"), QStringLiteral("0")));
    // When the directory does not exist, the call returns false and the failing path appears on
    // the console.
    EXPECT_TRUE(console.contains(QStringLiteral("missing/0.csv")));
}

TEST(SCDocGeneratorCsvCell, OutsideTextIsQuotedAndDefused)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral("Anna"), QStringLiteral("\"Anna\"") },
        { QStringLiteral("Dan \"D\""), QStringLiteral("\"Dan \"\"D\"\"\"") },
        { QStringLiteral("=1+2"), QStringLiteral("\"'=1+2\"") },
        { QStringLiteral("+49 Club"), QStringLiteral("\"'+49 Club\"") },
        { QStringLiteral("-Ben"), QStringLiteral("\"'-Ben\"") },
        { QStringLiteral("@SUM(A1)"), QStringLiteral("\"'@SUM(A1)\"") },
        { QStringLiteral("a,b\nc"), QStringLiteral("\"a,b\nc\"") },
        { QStringLiteral("\t=1+2"), QStringLiteral("\"'\t=1+2\"") },
        { QStringLiteral("\r@SUM(A1)"), QStringLiteral("\"'\r@SUM(A1)\"") },
        { QStringLiteral("\r\n\t-Ben"), QStringLiteral("\"'\r\n\t-Ben\"") },
        { QStringLiteral("\tAnna"), QStringLiteral("\"\tAnna\"") },
        { QString(), QStringLiteral("\"\"") },
    };
    // Every value is put in quotes with inner quotes doubled. An apostrophe goes in front when the
    // first non-blank character is =, +, - or @, even after a tab, CR or LF; "\tAnna" gets none.
    // Commas and line breaks stay inside the quotes, and a null QString becomes a pair of quotes.
    for (const auto &c : cases)
        EXPECT_EQ(SCDocGenerator::csvText(c.in), c.out) << c.in.toStdString();
}

TEST_F(SCDocGeneratorCsvTest, BackNineRoundNumbersItsHolesFromTen)
{
    using namespace CourseFixture;
    writeScorecard(
        QStringLiteral("910"), { tee(QStringLiteral("T"), QStringLiteral("White"), holes(18, 10, 18)) });
    writeClub(QStringLiteral("9"), QStringLiteral("Club"));
    // The course record points at scorecard "910", whose holes are 10 to 18.
    round().addCourse(courseRecord(QStringLiteral("910"), QStringLiteral("9"), QStringLiteral("Back nine")));
    ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Eva"), 0, 20.0, 0)));
    round().startRound();
    ASSERT_EQ(round().startingHoleNumber(), 10);
    for (int h = 10; h <= 18; ++h)
        gross(0, h, CourseFixture::kPars[h - 1]);
    const QStringList r = rows(SCDocGenerator().createCSVForScoreCard());
    // Nine holes, so there are three sum rows and no In row.
    ASSERT_EQ(r.size(), 3 + 3 + 9 + 3 + 1);
    for (int h = 10; h <= 18; ++h)
        EXPECT_TRUE(r.at(6 + h - 10).startsWith(QString::number(h) + u',')) << r.at(6 + h - 10).toStdString();
    // Lengths 310 to 318 (2826), par 36; the first sum row is labelled Out here.
    EXPECT_EQ(r.at(15), QStringLiteral("\"Out\",\"2826\",\"36\", ,\" \",\"36\",\"18\",\"18\",\"36\""));
    // The 18 in the points column is what a nine-hole round adds. The Total below therefore shows
    // 36 points, which is 18 + 18.
    EXPECT_EQ(r.at(16), QStringLiteral("\"9 holes\", , , , , ,18, , "));
    EXPECT_EQ(r.at(17), QStringLiteral("\"Total\",\"2826\",\"36\", ,\" \",\"36\",\"36\",\"18\",\"36\""));
}

TEST_F(SCDocGeneratorCsvTest, PlayerOnATeeTheCourseLacksIsLoggedAndStillListed)
{
    playNineHoleRound();
    // Tee index 5 is not a tee of the course.
    round().players().at(1)->addIntegerProperty(QStringLiteral("$deductionIndex$"), 5);
    ConsoleCapture console;
    const QString csv = SCDocGenerator().createCSVForScoreCard();
    EXPECT_TRUE(console.contains(QStringLiteral("EXC> Tee 5 of Finn is not on the course")));
    EXPECT_TRUE(rows(csv).at(3).contains(QStringLiteral("\"Finn\"")));
    // The row count is the same as for a normal nine-hole round, so the player's columns are still
    // built.
    EXPECT_EQ(rows(csv).size(), 3 + 3 + 9 + 3 + 1);
}
