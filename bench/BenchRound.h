#pragma once

#include "../tests/scorecard/CourseFixture.h"

#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"

#include <QTemporaryDir>

// A fresh sandbox holding an 18-hole course with yellow and red tees and a
// round on it with four players, ready to start; the shared instances are
// dropped with it. Threads: the benchmark's main thread.
struct BenchRound
{
    static constexpr int kPlayers = 4;

    QTemporaryDir dir;

    // `withGps` also writes the course's GPS file.
    explicit BenchRound(bool withGps = false)
    {
        Sandbox::setRoot(dir.path());
        Sandbox::createStandardFolders();
        SingletonRegistry::resetAll();
        using namespace CourseFixture;
        writeScorecard(QStringLiteral("101"),
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)),
                tee(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QStringLiteral("Red"), holes(18, 1, 18),
                    QStringLiteral("120"), QStringLiteral("73.0")) });
        writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
        if (withGps)
            writeGps(QStringLiteral("101"), 18);
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        round.addCourse(
            courseRecord(QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("Championship")));
        const char *names[kPlayers] = { "Anna", "Ben", "Cleo", "Dora" };
        for (int p = 0; p < kPlayers; ++p)
            round.addPlayer(player(QString::fromLatin1(names[p]), p % 2, 4.0 + 9 * p));
    }

    ~BenchRound() { SingletonRegistry::resetAll(); }

    BenchRound(const BenchRound &) = delete;
    BenchRound &operator=(const BenchRound &) = delete;
};
