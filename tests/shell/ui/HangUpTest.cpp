// A closed terminal or a dropped remote session sends the app SIGHUP: it
// ends along its quit path, as SIGTERM ends it, and a score entered just
// before, still waiting for its save, is on the disk afterwards.

#include "TestSandbox.h"

#include "../scorecard/CourseFixture.h"
#include "AppDelegate.h"
#include "Application.h"
#include "Executor.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace {

const QString kCourse = QStringLiteral("101");

void startRound()
{
    using namespace CourseFixture;
    writeScorecard(kCourse,
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)) });
    writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(courseRecord(kCourse, QStringLiteral("7"), QStringLiteral("Championship")));
    round.addPlayer(player(QStringLiteral("Anna"), 0, 12.0));
    round.startRound();
    SingletonRegistry::resetAll();
}

QByteArray roundFile()
{
    QFile file(Sandbox::documents() + QStringLiteral("/data/$game$.data"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The app's delegate, recording that the quit path ran.
class RecordingDelegate : public AppDelegate
{
public:
    explicit RecordingDelegate(bool &terminated)
        : m_terminated(terminated)
    { }
    void willTerminate() override
    {
        m_terminated = true;
        AppDelegate::willTerminate();
    }

private:
    bool &m_terminated;
};

} // namespace

class HangUpTest : public TestSandbox
{
};

TEST_F(HangUpTest, EndsAlongTheQuitPathAndKeepsTheUnsavedScore)
{
    startRound();
    const double gross = CourseFixture::kPars[0] + 2;
    ASSERT_NE(SCRoundDC::sharedInstanceOf().pointsForPlayerAtIndex(0, 0).bruttoschlag, gross);
    SingletonRegistry::resetAll();

    bool terminated = false;
    bool unsavedAtSignal = false;
    // A long save ahead of the score's holds the save lane until the app
    // stops its work, so the score is unsaved when the signal comes.
    std::atomic<bool> holding { false };
    QTimer::singleShot(0, [&] {
        Executor::shared().run(
            [&holding](const StopToken &stop) {
                holding = true;
                while (!stop.stopRequested())
                    QThread::msleep(5);
            },
            StopToken(), Executor::Lane::Save);
        while (!holding)
            QThread::yieldCurrentThread();
        const QByteArray before = roundFile();
        SCRoundDC::sharedInstanceOf().changeBruttoValue(qint64(gross), 0, 0);
        unsavedAtSignal = roundFile() == before;
        std::raise(SIGHUP);
    });
    // Only when the signal is not handled: ends the loop, so that the test
    // fails instead of hanging.
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    failSafe.start(30000);

    const int status = Application::run(*QCoreApplication::instance(),
        [&terminated] { return std::make_unique<RecordingDelegate>(terminated); });
    failSafe.stop();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(unsavedAtSignal);
    Executor::resetForTests();
    SingletonRegistry::resetAll();
    EXPECT_EQ(SCRoundDC::sharedInstanceOf().pointsForPlayerAtIndex(0, 0).bruttoschlag, gross);
}
