/*
 * Tests SCRoundDC, the shared current round: choosing a course and its holes in play, adding
 * players, starting, which deals handicap strokes per hole, entering scores, and keeping all of it
 * in $game$.data through saves, relaunches, finishing and archiving. The fixture writes course,
 * club and GPS files with CourseFixture into the sandbox before addCourse reads them; relaunch
 * drops the shared instances so the next call reads those files again; playSomeHoles builds the
 * three-player round several tests start from. Further tests cover lookups out of range and what
 * they log, failed saves, use from worker threads and texts taken from the localisation tables.
 */
#include "SCRoundDC.h"

#include "Clock.h"
#include "CourseFixture.h"
#include "Executor.h"
#include "Localization.h"
#include "QtMessages.h"
#include "SCRoundArchiveDC.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

using namespace CourseFixture;

namespace {

// The ids tie the written files to the course records, so addCourse finds the scorecard, club and
// GPS points written for them.
const QString kCourse = QStringLiteral("101");
const QString kClub = QStringLiteral("7");

class SCRoundDCTest : public TestSandbox
{
protected:
    // An 18-hole course with two tees; the second differs on hole 1 (par 5,
    // stroke index 8).
    void writeEighteenHoleCourse(std::vector<Hole> firstTeeHoles = holes(18, 1, 18))
    {
        std::vector<Hole> second = holes(18, 1, 18);
        second[0].par = 5;
        second[0].hcp = 8;
        writeScorecard(kCourse,
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"),
                  std::move(firstTeeHoles)),
                tee(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QStringLiteral("Red"), std::move(second),
                    QStringLiteral("120"), QStringLiteral("73.0")) });
        // This club name is what an archived round shows as its title.
        writeClub(kClub, QString(), QStringLiteral("Golfclub Sample"));
        // GPS points for all 18 holes; the GPS tests later write fewer.
        writeGps(kCourse, 18);
    }

    static SCRoundDC &round() { return SCRoundDC::sharedInstanceOf(); }

    // The app is closed and launched again on the same files.
    static SCRoundDC &relaunch()
    {
        // Dropping the shared instances makes the next sharedInstanceOf read the round file, as at
        // a launch.
        SingletonRegistry::resetAll();
        return SCRoundDC::sharedInstanceOf();
    }

    // Course, three players (computed, plus and own playing handicap),
    // started, and a few scores.
    void playSomeHoles()
    {
        writeEighteenHoleCourse();
        round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Championship")));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Anna"), 0, 18.4)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Ben"), 0, -2.0)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Cleo"), 1, 30.0, 15)));
        round().startRound();
        round().changeBruttoValue(5, 0, 0); // par 4, one stroke: 2 points
        round().changeBruttoValue(7, 0, 4); // par 4, two strokes: 1 point
        round().changeBruttoValue(0, 0, 2); // struck out
        round().changeBruttoValue(3, 1, 0); // birdie without strokes: 3 points
        round().changeBruttoValue(4, 0, 11); // par 5, two strokes: 5 points
        round().changeStatBoolValue(1, 0, 0, 0);
        round().changeStatCountValue(2, 0, 0, 3);
        // The hole the round is on; it is still 4 after a second start and after a relaunch.
        round().changeCurrentHole(4);
    }
};

} // namespace

TEST_F(SCRoundDCTest, NewInstallationHasAnEmptyRound)
{
    SCRoundDC &r = round();
    EXPECT_FALSE(r.hasActiveRound());
    EXPECT_FALSE(r.hasStartedRound());
    EXPECT_EQ(r.course(), nullptr);
    EXPECT_EQ(r.numberOfPlayers(), 0);
    // Even with no course the scorecard holds two children.
    EXPECT_EQ(r.scorecard()->numberOfChilds(), 2);
    EXPECT_TRUE(r.availableDeductions().isEmpty());
    // With no players any lookup gives the out-of-range record.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 0), SCHoleScore::outOfRangeRecord());
    // Nothing is written until there is a round to save.
    EXPECT_FALSE(QFile::exists(documents() + QStringLiteral("/data/$game$.data")));
}

TEST_F(SCRoundDCTest, HolesInPlayOfTheChosenCourse)
{
    struct Case
    {
        const char *name;
        std::vector<Hole> holes;
        qint64 start, end, count;
    };
    const Case cases[] = {
        { "18 holes", holes(18, 1, 18), 1, 18, 18 },
        { "front nine", holes(18, 1, 9), 1, 9, 9 },
        { "back nine", holes(18, 10, 18), 10, 18, 9 },
        { "9-hole course", holes(9, 1, 9), 1, 9, 9 },
    };
    // Each case gets a fresh course id, 201 to 204, so no tee file of an earlier case is read
    // again.
    int id = 200;
    for (const Case &c : cases) {
        const QString courseId = QString::number(++id);
        writeScorecard(courseId, { tee(QStringLiteral("T"), QStringLiteral("White"), c.holes) });
        round().addCourse(courseRecord(courseId, kClub, QStringLiteral("Course")));
        EXPECT_EQ(round().startingHoleNumber(), c.start) << c.name;
        EXPECT_EQ(round().endingHoleNumber(), c.end) << c.name;
        EXPECT_EQ(round().numberOfHoles(), c.count) << c.name;
        // Choosing a course puts the current hole on the first hole in play, e.g. 10 for the back
        // nine.
        EXPECT_EQ(round().currentHole(), c.start) << c.name;
        EXPECT_TRUE(round().hasActiveRound()) << c.name;
        EXPECT_EQ(round().course()->stringProperty(QStringLiteral("id")), courseId) << c.name;
        EXPECT_EQ(round().scorecard()->childrenAtIndex(0)->numberOfChilds(), 1) << c.name;
    }

    // A course whose tee file is missing: no holes, the end follows the start.
    round().addCourse(courseRecord(QStringLiteral("999"), kClub, QStringLiteral("Not downloaded")));
    EXPECT_EQ(round().numberOfHoles(), 0);
    EXPECT_EQ(round().startingHoleNumber(), 1);
    EXPECT_EQ(round().endingHoleNumber(), 9);
    // With no tee file there are no tees to choose from.
    EXPECT_EQ(round().numberOfDeductions(), 0);
}

TEST_F(SCRoundDCTest, StartingDealsStrokesPerPlayer)
{
    playSomeHoles();
    SCRoundDC &r = round();
    ASSERT_EQ(r.numberOfPlayers(), 3);

    // Anna: 18.4 on 125/71.9/par 72 plays 20: one stroke everywhere, two on
    // stroke index 1 and 2 (holes 5 and 12).
    for (int h = 0; h < 18; ++h) {
        const SCHoleScore s = r.pointsForPlayerAtIndex(0, h);
        // Holes 5 and 12 are indexes 4 and 11.
        const int strokes = (h == 4 || h == 11) ? 2 : 1;
        EXPECT_EQ(s.playingHcp, 20) << h;
        EXPECT_EQ(s.vorgabewert, strokes) << h;
        // The most a hole may count is par plus strokes plus one: a par 4 with one stroke allows
        // 6.
        EXPECT_EQ(s.max, kPars[h] + strokes + 1) << h;
        EXPECT_EQ(s.par, kPars[h]) << h;
        EXPECT_EQ(s.hcp, kIndexes[h]) << h;
        EXPECT_DOUBLE_EQ(s.exactHcp, 18.4);
    }
    // Ben: plus handicap, no strokes, max = par + 1.
    for (int h = 0; h < 18; ++h) {
        const SCHoleScore s = r.pointsForPlayerAtIndex(1, h);
        // Ben's -2 gives no strokes on any hole.
        EXPECT_EQ(s.playingHcp, -2) << h;
        EXPECT_EQ(s.vorgabewert, 0) << h;
        EXPECT_EQ(s.max, kPars[h] + 1) << h;
    }
    // Cleo: her own 15 on the second tee; stroke indexes 16 to 18 (holes 11,
    // 6 and 15) get none.
    double dealt = 0;
    // Stroke indexes 16, 17 and 18 sit at indexes 10, 5 and 14, so 18 − 3 = 15 strokes are dealt.
    for (int h = 0; h < 18; ++h) {
        const SCHoleScore s = r.pointsForPlayerAtIndex(2, h);
        EXPECT_EQ(s.playingHcp, 15);
        EXPECT_EQ(s.vorgabewert, (h == 10 || h == 5 || h == 14) ? 0 : 1) << h;
        dealt += s.vorgabewert;
    }
    EXPECT_EQ(dealt, 15);
    // Cleo's tee has par 5 on hole 1.
    EXPECT_EQ(r.pointsForPlayerAtIndex(2, 0).par, 5);

    // The entered scores.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 0).point, 2);
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 4).point, 1);
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 11).point, 5);
    // 2 + 1 + 5 = 8; the struck-out hole adds nothing.
    EXPECT_EQ(r.getTotalPointsForPlayerAtIndex(0), 8);
    // The running stableford sum on the last hole equals the total.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 17).stableford, 8);
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 17).overParSum, -9999) << "hole 3 is struck out";
    // Ben's birdie leaves him one under par.
    EXPECT_EQ(r.pointsForPlayerAtIndex(1, 17).overParSum, -1);
    EXPECT_EQ(r.getAnalyticsColumnsList(0), QStringLiteral("1,4"));
    EXPECT_EQ(r.getAnalyticsColumnsCount(1), 0);

    // Starting again changes nothing.
    r.startRound();
    // Neither the scores nor the current hole are reset.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 0).bruttoschlag, 5);
    EXPECT_EQ(r.currentHole(), 4);
}

TEST_F(SCRoundDCTest, RoundIsFoundAgainAfterARelaunch)
{
    playSomeHoles();
    // Every hole of every player, player by player, to compare one by one after the relaunch.
    std::vector<SCHoleScore> before;
    for (int p = 0; p < 3; ++p)
        for (int h = 0; h < 18; ++h)
            before.push_back(round().pointsForPlayerAtIndex(p, h));

    SCRoundDC &r = relaunch();
    EXPECT_TRUE(r.hasActiveRound());
    EXPECT_TRUE(r.hasStartedRound());
    EXPECT_EQ(r.currentHole(), 4);
    ASSERT_NE(r.course(), nullptr);
    EXPECT_EQ(r.course()->stringProperty(QStringLiteral("long_name")), QStringLiteral("Championship"));
    // The club id comes from the course record.
    EXPECT_EQ(r.getStartedRoundClubID(), kClub);
    EXPECT_EQ(r.numberOfDeductions(), 2);
    EXPECT_EQ(r.numberOfPlayers(), 3);
    EXPECT_EQ(r.playerAtIndex(2)->stringProperty(QStringLiteral("name")), QStringLiteral("Cleo"));
    EXPECT_EQ(r.numberOfHoles(), 18);
    size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        for (int h = 0; h < 18; ++h, ++i) {
            SCHoleScore expected = before[i];
            // The exact handicap comes back in single precision: 18.4 reads as
            // double(float(18.4)), 18.399999618530273, so the expectation is rounded the same way.
            expected.exactHcp = double(float(expected.exactHcp));
            EXPECT_EQ(r.pointsForPlayerAtIndex(p, h), expected) << p << " " << h;
        }
    }
    // Scoring goes on where it stopped.
    r.changeBruttoValue(6, 0, 1);
    // A gross 6 on Anna's hole 2 adds one point: 8 becomes 9.
    EXPECT_EQ(r.getTotalPointsForPlayerAtIndex(0), 9);
    EXPECT_EQ(relaunch().getTotalPointsForPlayerAtIndex(0), 9) << "every entry is saved at once";
}

TEST_F(SCRoundDCTest, RefreshedCourseFileDoesNotShiftSavedScores)
{
    playSomeHoles();
    // The directory refreshes the course during the round: now only the
    // front nine has lengths on the first tee.
    writeEighteenHoleCourse(holes(18, 1, 9));

    SCRoundDC &r = relaunch();
    // The round file keeps its own start and count of holes, so the shorter tee file does not cut
    // the round to nine.
    EXPECT_EQ(r.numberOfHoles(), 18);
    EXPECT_EQ(r.endingHoleNumber(), 18);
    // Scores stay on their holes: Anna's 4 on hole 12 and Ben's 3 on hole 1.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 11).bruttoschlag, 4);
    EXPECT_EQ(r.pointsForPlayerAtIndex(1, 0).bruttoschlag, 3);
    EXPECT_EQ(r.getTotalPointsForPlayerAtIndex(0), 8);

    // A round file written without the holes in play reads against the
    // current tee file, as such files always did.
    const ZRDataItem::Ptr game = ZRDataItem::load(QStringLiteral("$game$"));
    // Without these two properties the holes in play come from the tee file, which now has nine.
    game->removeProperty(QStringLiteral("$startingHoleNumber$"));
    game->removeProperty(QStringLiteral("$numberOfHoles$"));
    game->save(QStringLiteral("$game$"));
    SCRoundDC &old = relaunch();
    EXPECT_EQ(old.numberOfHoles(), 9);
    EXPECT_EQ(old.endingHoleNumber(), 9);
    EXPECT_EQ(old.pointsForPlayerAtIndex(0, 0).bruttoschlag, 5);
}

TEST_F(SCRoundDCTest, OutOfRangeRecords)
{
    writeScorecard(kCourse, { tee(QStringLiteral("T"), QStringLiteral("White"), holes(18, 10, 18)) });
    round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Back")));
    round().addPlayer(player(QStringLiteral("Anna"), 0, 10));
    round().startRound();
    SCRoundDC &r = round();
    // Back nine: the round starts on hole 10.
    EXPECT_EQ(r.currentHole(), 10);
    // Hole indexes run 0 to 17; 18 is one past the end.
    EXPECT_TRUE(r.pointsForPlayerAtIndex(0, 18).isOutOfRange()) << "hole index = last hole";
    EXPECT_TRUE(r.pointsForPlayerAtIndex(1, 10).isOutOfRange()) << "player beyond the round";
    EXPECT_TRUE(r.pointsForPlayerAtIndex(-1, 10).isOutOfRange());
    EXPECT_TRUE(r.pointsForPlayerAtIndex(0, -1).isOutOfRange());
    // A column before the back nine is not out of range; it is just not played.
    EXPECT_FALSE(r.pointsForPlayerAtIndex(0, 0).isOutOfRange());
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 0), SCHoleScore::resetRecord());

    // Nine-hole playing handicap: 10 on 125/71.9 with par 36 plays 5.
    EXPECT_EQ(r.pointsForPlayerAtIndex(0, 9).playingHcp, 5);
    // Both entries miss: hole index 18 is past the last hole, and player 1 does not exist.
    r.changeBruttoValue(5, 0, 18);
    r.changeBruttoValue(5, 1, 10);
    const QStringList values = r.scorecard()->stringProperty(QStringLiteral("$points$")).split(u',');
    // The list holds 9 × 15 values, and value 6 is still -1 since neither entry landed.
    EXPECT_EQ(values.size(), 9 * 15);
    EXPECT_EQ(values.at(6), QStringLiteral("-1")) << "nothing was entered";
}

TEST_F(SCRoundDCTest, TeeWithoutRatingsPlaysTheHandicapIndex)
{
    writeScorecard(kCourse,
        { tee(QStringLiteral("T"), QStringLiteral("White"), holes(18, 1, 18), QString(), QString()) });
    round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("No ratings")));
    // With no slope or course rating the playing handicap follows the index: 18.4 plays 18.
    EXPECT_EQ(round().getPlayingHCP(0, 18.4), 18);
    EXPECT_EQ(round().getSlopeRating(0), 0) << "no player yet";
    round().addPlayer(player(QStringLiteral("Anna"), 0, 18.4));
    EXPECT_EQ(round().getSlopeRating(0), 0) << "the documents leave the differential empty";
    EXPECT_EQ(round().getCourseRating(0), 0);
}

TEST_F(SCRoundDCTest, PlayersAreUniqueByTrimmedName)
{
    writeEighteenHoleCourse();
    round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Championship")));
    SCRoundDC &r = round();
    ASSERT_TRUE(r.addPlayer(player(QStringLiteral("Anna"), 1, 12)));
    // Names are compared trimmed, so "  Anna " is the same player as "Anna".
    EXPECT_FALSE(r.addPlayer(player(QStringLiteral("  Anna "), 0, 12)));
    EXPECT_TRUE(r.addPlayer(player(QStringLiteral("anna"), 0, 12))) << "letter case counts";
    // Blanks only are stored as the empty name; a second empty name is then refused, leaving three
    // players.
    EXPECT_TRUE(r.addPlayer(player(QStringLiteral("   "), 0, 12)));
    EXPECT_EQ(r.playerAtIndex(2)->stringProperty(QStringLiteral("name")), QString())
        << "blanks only: no name";
    EXPECT_FALSE(r.addPlayer(player(QString(), 0, 12))) << "a second empty name";
    EXPECT_EQ(r.numberOfPlayers(), 3);

    // Sorting by tee keeps the list order within a tee and numbers the rows.
    const auto sorted = r.playersSortedByDeduction();
    ASSERT_EQ(sorted.size(), 3u);
    // "anna" on the first tee comes first, then the blank player on the same tee, then "Anna" on
    // the second.
    EXPECT_EQ(sorted[0]->stringProperty(QStringLiteral("name")), QStringLiteral("anna"));
    EXPECT_EQ(sorted[2]->stringProperty(QStringLiteral("name")), QStringLiteral("Anna"));
    // Anna, third in the sorted list, has $index$ 0, her place in the player list.
    EXPECT_EQ(sorted[2]->integerProperty(QStringLiteral("$index$")), 0);
    // Player 0, Anna, plays the second tee, whose colour is Red.
    EXPECT_EQ(r.deductionColorForPlayerWithIndex(0), QColor(0xDF, 0x5E, 0x5E));

    // Removing "anna" moves the blank player to index 1, where it is renamed Dora.
    r.removeUserAtIndex(1);
    r.updatePlayerName(QStringLiteral("Dora"), 1);
    EXPECT_EQ(r.numberOfPlayers(), 2);
    SCRoundDC &again = relaunch();
    EXPECT_EQ(again.numberOfPlayers(), 2);
    EXPECT_EQ(again.playerAtIndex(1)->stringProperty(QStringLiteral("name")), QStringLiteral("Dora"));
}

TEST_F(SCRoundDCTest, CourseQueries)
{
    writeEighteenHoleCourse();
    round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Championship")));
    SCRoundDC &r = round();
    EXPECT_EQ(
        r.availableDeductionColors(), (QStringList { QStringLiteral("Yellow"), QStringLiteral("Red") }));
    EXPECT_EQ(r.availableDeductions().size(), 2);
    // Holes are counted from 1 here: hole 1 has par 4 on the first tee and par 5 on the second,
    // joined with "/".
    EXPECT_EQ(r.parListOfAllDeductions(1), QStringLiteral("4/5"));
    EXPECT_EQ(r.hcpListOfAllDeductions(1), QStringLiteral("7/8"));
    // On hole 2 both tees have par 4, so a single value is shown.
    EXPECT_EQ(r.parListOfAllDeductions(2), QStringLiteral("4"));
    // Yellow, the colour of the first tee.
    EXPECT_EQ(r.deductionColorWithIndex(0), QColor(0xFF, 0xEA, 0x59));
    ASSERT_NE(r.infoOfHoleWithProperty(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), 1), nullptr);
    EXPECT_EQ(r.infoOfHoleWithProperty(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), 1)
                  ->integerProperty(QStringLiteral("par")),
        5);
    ASSERT_NE(r.gpsInfoForHole(12), nullptr);
    // The fixture's GPS point for hole 12.
    EXPECT_EQ(
        r.gpsInfoForHole(12)->stringProperty(QStringLiteral("lat_gps_center")), QStringLiteral("55.12"));

    // Each lookup below fails and logs a line starting "EXC> ": a tee index past the two tees, a
    // colour index past them, which gives white, an unknown tee key, and hole 12 once the GPS file
    // has only nine holes.
    ConsoleCapture console;
    EXPECT_EQ(r.deductionAtIndex(2), nullptr);
    EXPECT_EQ(r.deductionColorWithIndex(5), QColor(Qt::white));
    EXPECT_EQ(r.infoOfHoleWithProperty(QStringLiteral("NONE"), 1), nullptr);
    writeGps(kCourse, 9);
    // Choosing the course again reads the shorter GPS file.
    round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Championship")));
    EXPECT_EQ(r.gpsInfoForHole(12), nullptr);
    EXPECT_GE(console.lines().size(), 4);
    for (const QString &line : console.lines())
        EXPECT_TRUE(line.startsWith(QStringLiteral("EXC> "))) << line.toStdString();
}

TEST_F(SCRoundDCTest, HolesWithoutGpsPointsLogDetailNotWarnings)
{
    // Courses with GPS points for the front nine only, and with none at all:
    // asking for a hole without points (as every position fix does) stays
    // off the console, and shows as detail when the category is on.
    const struct
    {
        const char *name;
        int gpsHoles;
    } courses[] = { { "nine holes with points", 9 }, { "no points", 0 } };
    for (const auto &course : courses) {
        SCOPED_TRACE(course.name);
        writeEighteenHoleCourse();
        if (course.gpsHoles > 0)
            writeGps(kCourse, course.gpsHoles);
        else
            ZRDataItem::create()->save(QStringLiteral("xdata-") + kCourse);
        round().addCourse(courseRecord(kCourse, kClub, QStringLiteral("Championship")));

        QtMessages messages;
        EXPECT_EQ(round().gpsInfoForHole(12), nullptr);
        // Holes within the written points still answer.
        EXPECT_EQ(round().gpsInfoForHole(3) != nullptr, course.gpsHoles >= 3);
        EXPECT_EQ(messages.all(), QStringList());

        // With the debug rule on, the miss shows as one detail line, marked "D".
        QLoggingCategory::setFilterRules(QStringLiteral("pinlore.scorecard.debug=true"));
        EXPECT_EQ(round().gpsInfoForHole(12), nullptr);
        EXPECT_EQ(messages.all(), QStringList { QStringLiteral("D pinlore.scorecard EXC> IndexOutOfRange") });

        // Other lookups out of range are still warnings.
        EXPECT_EQ(round().deductionAtIndex(2), nullptr);
        // The tee lookup past the end is the second message, at warning level "W".
        EXPECT_EQ(messages.all().value(1), QStringLiteral("W pinlore.scorecard EXC> IndexOutOfRange"));
    }
}

TEST_F(SCRoundDCTest, FinishingDeletesTheRoundFile)
{
    playSomeHoles();
    const QString file = documents() + QStringLiteral("/data/$game$.data");
    ASSERT_TRUE(QFile::exists(file));
    // Finishing removes the round file and clears players and tees.
    round().finishRound();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(round().hasActiveRound());
    EXPECT_EQ(round().numberOfPlayers(), 0);
    EXPECT_EQ(round().numberOfDeductions(), 0);
    EXPECT_NE(round().club(), nullptr) << "the club stays until the next course";
    EXPECT_EQ(round().pointsForPlayerAtIndex(0, 0), SCHoleScore::outOfRangeRecord());

    SCRoundDC &r = relaunch();
    EXPECT_FALSE(r.hasActiveRound());
    EXPECT_EQ(r.course(), nullptr);
    // After a relaunch there is no round file, so no club is read either.
    EXPECT_EQ(r.club(), nullptr);
    EXPECT_EQ(r.numberOfPlayers(), 0);
}

TEST_F(SCRoundDCTest, ArchivingCopiesTheRoundAndAddsItToTheArchive)
{
    // German locale and date format, so the archive record's info reads "15.11.2023".
    Localization::shared().setOverlay({ { QStringLiteral("123-Locale"), QStringLiteral("de_DE") },
        { QStringLiteral("124-DateFormat"), QStringLiteral("dd.MM.yyyy") } });
    // 2023-11-15 12:00 UTC: the same day in every time zone within 11 hours.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1700049600, Qt::UTC);
    // A fixed clock makes every archive date equal to moment.
    Clock::setCurrent(std::make_shared<ManualClock>(moment));
    playSomeHoles();
    // The argument is the id the archived copy and its archive record are found under.
    round().archiveWithScorecard(QStringLiteral("1700000000"));

    const ZRDataItem::Ptr copy = ZRDataItem::load(QStringLiteral("1700000000"), QStringLiteral("archive"));
    ASSERT_NE(copy, nullptr);
    // The copy is neither active nor started, and its scores match the round's.
    EXPECT_FALSE(copy->booleanProperty(QStringLiteral("$active$")));
    EXPECT_FALSE(copy->booleanProperty(QStringLiteral("$started$")));
    EXPECT_EQ(copy->stringProperty(QStringLiteral("$scorecardImageId$")), QStringLiteral("1700000000"));
    EXPECT_EQ(copy->dateProperty(QStringLiteral("$scorecardDate$")), moment);
    EXPECT_EQ(copy->stringProperty(QStringLiteral("$points$")),
        round().scorecard()->stringProperty(QStringLiteral("$points$")));

    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    ASSERT_EQ(archive.numberOfRecords(), 1);
    const ZRDataItem::Ptr record = archive.recordAtIndex(0);
    // The title is the club's name, the subtitle the course's long name.
    EXPECT_EQ(record->stringProperty(QStringLiteral("title")), QStringLiteral("Golfclub Sample"));
    EXPECT_EQ(record->stringProperty(QStringLiteral("subtitle")), QStringLiteral("Championship"));
    EXPECT_EQ(record->stringProperty(QStringLiteral("ObjectId")), QStringLiteral("0"));
    EXPECT_EQ(record->stringProperty(QStringLiteral("$scorecardImageId$")), QStringLiteral("1700000000"));
    EXPECT_EQ(record->dateProperty(QStringLiteral("$addedDate$")), moment);
    EXPECT_EQ(record->dateProperty(QStringLiteral("UpdateDate")), moment);
    EXPECT_EQ(record->stringProperty(QStringLiteral("info")), QStringLiteral("15.11.2023"));

    // Finishing the round leaves the archive record, also after a relaunch.
    round().finishRound();
    SingletonRegistry::resetAll();
    EXPECT_EQ(SCRoundArchiveDC::sharedInstanceOf().numberOfRecords(), 1);
}

TEST_F(SCRoundDCTest, FailedSaveIsLoggedWithTheFileAndTheReason)
{
    playSomeHoles();
    // Waits for pending background saves, so the failure below comes from the new entry.
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
    ASSERT_FALSE(round().lastSaveFailed());
    // The round file's place is taken by a folder, so no write can land.
    const QString file = documents() + QStringLiteral("/data/$game$.data");
    ASSERT_TRUE(QFile::remove(file));
    // A folder now takes the round file's path.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/blocked")));

    ConsoleCapture console;
    round().changeBruttoValue(6, 1, 1);
    // The entry's save runs in the background.
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
    // The background save of the entry failed, and an explicit save fails too: two "Not saved"
    // lines.
    EXPECT_TRUE(round().lastSaveFailed());
    EXPECT_FALSE(round().save());
    const QStringList failures
        = console.lines().filter(QStringLiteral("Not saved: ") + file + QStringLiteral(": "));
    ASSERT_EQ(failures.size(), 2) << console.lines().join(u'\n').toStdString();
    // A reason follows the file.
    EXPECT_GT(failures.first().size(), (QStringLiteral("Not saved: ") + file + QStringLiteral(": ")).size());
    // The score stays in memory for the next save that can land.
    EXPECT_EQ(round().pointsForPlayerAtIndex(1, 1).bruttoschlag, 6);

    // With the folder gone, the next save writes the score kept in memory, and a relaunch reads it
    // back.
    ASSERT_TRUE(QDir(file).removeRecursively());
    EXPECT_TRUE(round().save());
    EXPECT_FALSE(round().lastSaveFailed());
    EXPECT_EQ(relaunch().pointsForPlayerAtIndex(1, 1).bruttoschlag, 6);
}

TEST_F(SCRoundDCTest, WorkerThreadsAndTheMainThreadShareTheRound)
{
    playSomeHoles();
    // Two workers enter scores for players 1 and 2 on every hole while the
    // main thread reads the totals: every change lands whole.
    std::vector<std::thread> workers;
    for (qint64 player = 1; player <= 2; ++player) {
        // Each worker writes only its own player's row: 4 on all 18 holes.
        workers.emplace_back([player] {
            for (qint64 hole = 0; hole < 18; ++hole)
                round().changeBruttoValue(4, player, hole);
        });
    }
    // The main thread reads meanwhile; a total is never negative and the player list keeps its
    // size.
    for (int i = 0; i < 200; ++i) {
        const double total = round().getTotalPointsForPlayerAtIndex(1);
        EXPECT_GE(total, 0);
        EXPECT_EQ(round().players().size(), 3u);
    }
    for (auto &worker : workers)
        worker.join();
    // After both workers have joined, every entry is in the file a relaunch reads.
    SCRoundDC &r = relaunch();
    for (qint64 player = 1; player <= 2; ++player) {
        for (qint64 hole = 0; hole < 18; ++hole)
            EXPECT_EQ(r.pointsForPlayerAtIndex(player, hole).bruttoschlag, 4) << player << " " << hole;
    }
}

TEST_F(SCRoundDCTest, TextsComeFromTheLocalisationTables)
{
    // A key with an empty translation shows as empty text.
    Localization::shared().setOverlay(
        { { QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Back tees") },
            { QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QString() },
            { QStringLiteral("110-TextPar"), QStringLiteral("Par") },
            { QStringLiteral("111-TextBogey"), QString() },
            { QStringLiteral("86-TextGestrichen"), QStringLiteral("Struck") } });
    playSomeHoles();
    // A second course whose second tee key has no entry in the tables.
    writeScorecard(QStringLiteral("102"),
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("White"), holes(18, 1, 18)),
            tee(QStringLiteral("NO_SUCH_TEE_KEY"), QStringLiteral("White"), holes(18, 1, 18)) });
    SCRoundDC &r = round();
    EXPECT_EQ(r.availableDeductions(), (QStringList { QStringLiteral("Back tees"), QString() }));
    // Ben plays off plus 2 with no strokes, so gross 4 on a par 4 is par and 5 is a bogey.
    r.changeBruttoValue(4, 1, 1); // Ben: par 4
    r.changeBruttoValue(5, 1, 4); // Ben: bogey on a par 4
    EXPECT_EQ(r.pointTextForPlayerAtIndex(1, 1), QStringLiteral("Par"));
    EXPECT_EQ(r.pointTextForPlayerAtIndex(1, 4), QString()) << "empty translation";
    // Anna's struck-out hole 3.
    EXPECT_EQ(r.pointTextForPlayerAtIndex(0, 2), QStringLiteral("Struck"));
    EXPECT_EQ(r.pointTextForPlayerAtIndex(1, 5), QString()) << "nothing entered";
    EXPECT_EQ(r.pointTextForPlayerAtIndex(1, 18), QStringLiteral("-")) << "out of range";

    // On course 102 the unknown key gives empty text, just as an empty translation does.
    r.addCourse(courseRecord(QStringLiteral("102"), kClub, QStringLiteral("Other")));
    EXPECT_EQ(r.availableDeductions(), (QStringList { QStringLiteral("Back tees"), QString() }))
        << "untranslated key";
}
