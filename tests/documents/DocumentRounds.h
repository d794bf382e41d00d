#pragma once

#include "../scorecard/CourseFixture.h"

#include "Clock.h"
#include "Executor.h"
#include "SCRoundDC.h"
#include "TestSandbox.h"
#include "ZRSettings.h"

#include <QTimeZone>

#include <ctime>

// Complete rounds for the document tests, played through the real round
// (files in the test's sandbox). The values are worked out by hand in the
// comments; the golden files hold the same numbers.
class DocumentRounds : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Dates print in the device's time zone: fix it, and the clock.
        m_zone = qgetenv("TZ");
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "UTC");
        tzset();
        Clock::setCurrent(
            std::make_shared<ManualClock>(QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc())));
        ZRSettings::sharedInstanceOf()->addStringProperty(
            QStringLiteral("unitSetting"), QStringLiteral("Meter"));
    }

    void TearDown() override
    {
        Clock::setCurrent(nullptr);
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
        TestSandbox::TearDown();
    }

    static SCRoundDC &round() { return SCRoundDC::sharedInstanceOf(); }

    QByteArray m_zone;
    bool m_hadZone = false;

    static void gross(qint64 player, int hole, int value)
    {
        round().changeBruttoValue(value, player, hole - 1);
    }
    static void yesNo(qint64 player, int hole, int stat, int value)
    {
        round().changeStatBoolValue(value, player, hole - 1, stat);
    }
    static void count(qint64 player, int hole, int stat, int value)
    {
        round().changeStatCountValue(value, player, hole - 1, stat);
    }

    // A 9-hole course (pars 4 4 3 5 4 4 3 4 5, stroke index 1 3 ... 17,
    // lengths 301 to 309) with two players:
    // - Eva, HI 20.0, playing handicap 5 (strokes on holes 1-5), bogey on
    //   holes 1-8, hole 9 struck: gross [39], net 13 (+18 = 31), gross
    //   Stableford 8, adjusted 39 + cap 7 = 46; differential
    //   (46 - 35.95) x 113/125 + (1.04 x 20 + 2.4) / 2 = 20.685 -> 20.7.
    // - Finn, HI 5.0, playing handicap 2 (holes 1 and 2), par everywhere;
    //   green 1 on every hole, 2 putts except hole 4 (not entered): gross
    //   36, net 20 (38), gross Stableford 18, adjusted 36, greens 9, putts
    //   [16]; differential 0.05 x 0.904 + 3.8 = 3.845 -> 3.8.
    void playNineHoleRound()
    {
        using namespace CourseFixture;
        writeScorecard(QStringLiteral("901"),
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(9, 1, 9)) });
        writeClub(QStringLiteral("9"), QStringLiteral("Golfclub Årøsund & Co"));
        round().addCourse(
            courseRecord(QStringLiteral("901"), QStringLiteral("9"), QStringLiteral("Nine Course")));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Eva"), 0, 20.0, 5)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Finn"), 0, 5.0, 2)));
        round().startRound();
        const int pars[9] = { 4, 4, 3, 5, 4, 4, 3, 4, 5 };
        for (int h = 1; h <= 9; ++h) {
            gross(0, h, h == 9 ? 0 : pars[h - 1] + 1);
            gross(1, h, pars[h - 1]);
            yesNo(1, h, 1, 1);
            if (h != 4)
                count(1, h, 3, 2);
        }
        settle();
    }

    // The entries' saves run in the background: let them land, so a test
    // sees the round file as the entries left it.
    static void settle() { ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10))); }

    // An 18-hole course (pars 36 + 36, lengths 301 to 318, sums 2745 and
    // 2826) with two tees, and four players:
    // - Anna, yellow, HI 18.4, playing handicap 18 (a stroke a hole); bogeys,
    //   hole 3 struck (cap 6), hole 12 gross 10 (cap 8, 0 points); fairway
    //   hit on odd holes, 2 putts except hole 14. Out [41] 16 8 47, In 49 16
    //   8 47, Total [90] 32 16 94; fairways 5 4 9, putts 18 [16] [34];
    //   differential 113/125 x (94 - 71.9) = 19.978 -> 20.0.
    // - Ben, yellow, HI 1.2, playing handicap 0, par everywhere, no
    //   statistics: 36 18 18 36 each nine, 72 36 36 72; 0.904 x 0.1 -> 0.1.
    // - "=Cléo", red (slope 120, rating 73.0), HI 30.0, playing
    //   handicap 36; double bogeys, hole 1 gross 2 (eagle, 6 points), hole
    //   18 gross 1 (albatross, 7 points); all four statistics: fairway 1,
    //   green 0, penalty 0 but 2 on hole 5, 3 putts. Out 50 22 4 50, In 49
    //   23 5 49, Total 99 45 9 99; 113/120 x (99 - 73) = 24.483 -> 24.5.
    // - Dan "The Man" <b>, yellow, HI 9.0, playing handicap 9 (strokes on
    //   stroke index 1-9); par everywhere but a birdie on hole 8 and a
    //   double bogey on hole 16; penalty 0 but 1 on hole 16. Out 35 24 19
    //   35, In 38 20 16 38, Total 73 44 35 73; 0.904 x 1.1 = 0.994 -> 1.0.
    void playEighteenHoleRound()
    {
        using namespace CourseFixture;
        writeScorecard(QStringLiteral("1801"),
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)),
                tee(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QStringLiteral("Red"), holes(18, 1, 18),
                    QStringLiteral("120"), QStringLiteral("73.0")) });
        writeClub(QStringLiteral("18"), QStringLiteral("Golf <Club> \"Nord\""));
        round().addCourse(
            courseRecord(QStringLiteral("1801"), QStringLiteral("18"), QStringLiteral("Championship")));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Anna"), 0, 18.4, 18)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Ben"), 0, 1.2, 0)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("=Cléo"), 1, 30.0, 36)));
        ASSERT_TRUE(round().addPlayer(player(QStringLiteral("Dan \"The Man\" <b>"), 0, 9.0, 9)));
        round().playersSortedWithIndex(); // numbered as the round screen does
        round().startRound();
        for (int h = 1; h <= 18; ++h) {
            const int par = CourseFixture::kPars[h - 1];
            gross(0, h, h == 3 ? 0 : h == 12 ? 10 : par + 1);
            yesNo(0, h, 0, h % 2);
            if (h != 14)
                count(0, h, 3, 2);
            gross(1, h, par);
            gross(2, h, h == 1 ? 2 : h == 18 ? 1 : par + 2);
            yesNo(2, h, 0, 1);
            yesNo(2, h, 1, 0);
            count(2, h, 2, h == 5 ? 2 : 0);
            count(2, h, 3, 3);
            gross(3, h, h == 8 ? 3 : h == 16 ? 7 : par);
            count(3, h, 2, h == 16 ? 1 : 0);
        }
        settle();
    }
};
