// The process the archive kill test kills. "archive <root>": sets up a
// played four-player round in the sandbox root, says "ready", archives it
// as the round screen does (files, record, then the round finished) and
// says "done". "start <root>": what the app does to the archive at its next
// start, then "tidied <n>".
#include "CourseFixture.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "ScorecardArchiver.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // The sheet's picture draws text: a GUI application, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    Sandbox::setRoot(QString::fromLocal8Bit(argv[2]));
    Sandbox::createStandardFolders();
    if (std::strcmp(argv[1], "start") == 0) {
        std::printf("tidied %d\n", SCRoundArchiveDC::removeUnrecordedFiles());
        return 0;
    }
    using namespace CourseFixture;
    writeScorecard(QStringLiteral("101"),
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)) });
    writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(courseRecord(QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("Championship")));
    for (const char *name : { "Anna", "Ben", "Cleo", "Dora" })
        round.addPlayer(player(QString::fromLatin1(name), 0, 12.0));
    round.playersSortedWithIndex();
    round.startRound();
    for (int p = 0; p < 4; ++p)
        for (int h = 0; h < 18; ++h)
            round.changeBruttoValue(3 + (h + p) % 4, p, h);
    round.flush();
    SCRoundArchiveDC::sharedInstanceOf();
    std::printf("ready\n");
    std::fflush(stdout);
    if (ScorecardArchiver::archive(round).isEmpty())
        return 1;
    round.finishRound();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
