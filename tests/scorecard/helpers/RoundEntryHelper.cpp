// The process the scorecard's kill test kills: it sets up a round in the
// sandbox root given as its argument, enters a first batch of scores
// (players 1 and 2, every hole), rests until that batch is saved, then
// enters scores for players 3 and 4 without end. Each entry is announced
// on stdout once the call returned, the end of the rest as "batch".
#include "CourseFixture.h"
#include "Executor.h"
#include "SCRoundDC.h"
#include "Sandbox.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Sandbox::setRoot(QString::fromLocal8Bit(argv[1]));
    Sandbox::createStandardFolders();
    using namespace CourseFixture;
    writeScorecard(QStringLiteral("101"),
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)) });
    writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(courseRecord(QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("Championship")));
    for (const char *name : { "Anna", "Ben", "Cleo", "Dora" })
        round.addPlayer(player(QString::fromLatin1(name), 0, 12.0));
    round.startRound();

    for (int entry = 0; entry < 36; ++entry) {
        round.changeBruttoValue(3 + entry % 5, entry / 18, entry % 18);
        std::printf("entered %d\n", entry);
        std::fflush(stdout);
    }
    // The rest ends once the first batch is on disk, however slow the save
    // thread is on a busy machine: the test expects all of it after the kill.
    if (!Executor::shared().waitForIdle(std::chrono::seconds(60)))
        return 3;
    std::printf("batch\n");
    std::fflush(stdout);
    for (long entry = 0;; ++entry) {
        round.changeBruttoValue(2 + entry % 7, 2 + entry % 2, (entry / 2) % 18);
        std::printf("entered %ld\n", entry);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
