/*
 * Checks that startRound leaves a round unstarted and logs "no holes in play" when the chosen
 * course has no holes, and that the same round starts once a course with holes replaces it.
 */
#include "SCRoundDC.h"

#include "CourseFixture.h"
#include "TestSandbox.h"

using namespace CourseFixture;

namespace {

class SCRoundDCStartTest : public TestSandbox
{
};

} // namespace

TEST_F(SCRoundDCStartTest, ACourseWithoutHolesInPlayIsNotStarted)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    ConsoleCapture console;
    // The tee file of this course was never downloaded.
    round.addCourse(courseRecord(QStringLiteral("404"), QStringLiteral("7"), QStringLiteral("Missing")));
    ASSERT_TRUE(round.addPlayer(player(QStringLiteral("Anna"), 0, 18.4)));
    // No scorecard was written for course 404, so no holes are in play.
    ASSERT_EQ(round.numberOfHoles(), 0);
    round.startRound();
    EXPECT_FALSE(round.hasStartedRound());
    EXPECT_TRUE(console.contains(QStringLiteral("no holes in play")));

    // A course with holes starts.
    writeScorecard(
        QStringLiteral("101"), { tee(QStringLiteral("T"), QStringLiteral("White"), holes(18, 1, 9)) });
    // The front nine of an 18-hole tee: nine holes in play, enough to start.
    round.addCourse(courseRecord(QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("Nine")));
    round.startRound();
    EXPECT_TRUE(round.hasStartedRound());
}
