#include "SCRoundDC.h"
#include "TestPaths.h"

#include "CourseFixture.h"
#include "Executor.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"
#include "ZRDataItem.h"

#include <QElapsedTimer>
#include <QProcess>

#include <chrono>

using namespace CourseFixture;

namespace {

class SCRoundDCSaveTest : public TestSandbox
{
protected:
    static SCRoundDC &round() { return SCRoundDC::sharedInstanceOf(); }

    void startFourPlayerRound()
    {
        writeScorecard(QStringLiteral("101"),
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)) });
        writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
        round().addCourse(
            courseRecord(QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("Championship")));
        for (const char *name : { "Anna", "Ben", "Cleo", "Dora" })
            ASSERT_TRUE(round().addPlayer(player(QString::fromLatin1(name), 0, 12.0)));
        round().startRound();
    }

    // The gross values in the round file, read the way a relaunch reads it.
    static double savedGross(qint64 player, qint64 hole)
    {
        SingletonRegistry::resetAll();
        return round().pointsForPlayerAtIndex(player, hole).bruttoschlag;
    }
};

} // namespace

TEST_F(SCRoundDCSaveTest, EntriesShowAtOnceAndReachTheFileInTheBackground)
{
    startFourPlayerRound();
    // Many entries in a row: each is in memory when the call returns; the
    // saves behind them coalesce and the last one holds every entry.
    for (int entry = 0; entry < 72; ++entry) {
        round().changeBruttoValue(2 + entry % 6, entry % 4, entry / 4);
        ASSERT_EQ(round().pointsForPlayerAtIndex(entry % 4, entry / 4).bruttoschlag, 2 + entry % 6);
    }
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
    const ZRDataItem::Ptr saved = ZRDataItem::load("$game$", "data");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(round().lastSaveFailed());
    for (int entry = 0; entry < 72; ++entry)
        EXPECT_EQ(savedGross(entry % 4, entry / 4), 2 + entry % 6) << entry;

    // An entry right before the round goes away (the app quits) is written
    // by then, without waiting for the executor.
    round().changeStatCountValue(3, 1, 5, 3);
    round().changeBruttoValue(9, 3, 17);
    EXPECT_EQ(savedGross(3, 17), 9);
    EXPECT_EQ(round().pointsForPlayerAtIndex(1, 5).putts, 3);
}

// A process killed with SIGKILL in the middle of entries leaves a round file
// that reads, holding every entry made before the last moments.
TEST_F(SCRoundDCSaveTest, KilledMidEntryLeavesAReadableRound)
{
    QProcess helper;
    helper.setProgram(TestPaths::roundEntryHelperProgram());
    helper.setArguments({ root() });
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
    ASSERT_TRUE(helper.waitForStarted(10000));
    int afterRest = -1;
    QElapsedTimer timer;
    timer.start();
    // Kill within the second run of entries, after a few of them.
    while (afterRest < 25 && timer.elapsed() < 60000) {
        if (!helper.canReadLine() && !helper.waitForReadyRead(1000))
            continue;
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (line == "batch")
                afterRest = 0;
            else if (afterRest >= 0)
                ++afterRest;
        }
    }
    ASSERT_GE(afterRest, 25) << "the helper did not get to its second run of entries";
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);

    ASSERT_TRUE(ZRDataItem::load("$game$", "data")) << "the round file does not read";
    SingletonRegistry::resetAll();
    ASSERT_EQ(round().numberOfPlayers(), 4);
    EXPECT_TRUE(round().hasStartedRound());
    // The first run of entries, made before the rest, is all there.
    for (int entry = 0; entry < 36; ++entry)
        EXPECT_EQ(round().pointsForPlayerAtIndex(entry / 18, entry % 18).bruttoschlag, 3 + entry % 5)
            << entry;
}
