// The display goes away under the running app (a logout, a crashed X
// server, a dropped remote session): the real program on a private X
// server, a score entered with the mouse, then the server ends. The app
// ends as its own quit does, says why, and the score is on disk.

#include "TestSandbox.h"

#include "../scorecard/CourseFixture.h"
#include "AppProgram.h"
#include "AppState.h"
#include "DisplayLoss.h"
#include "MainQueue.h"
#include "PrivateDisplay.h"
#include "ProgramEntry.h"
#include "SCRoundDC.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

const QString kCourse = QStringLiteral("101");

// A golfer logged in in Germany, metres chosen, with a round of two players
// started on a course: the app opens on its start screen.
void seedRound()
{
    using namespace CourseFixture;
    UserDefaults::standard().setObject(QStringLiteral("golfer@example.invalid"), AppState::kUserEmailId);
    ZRSettings::sharedInstanceOf()->addStringProperty(ProgramEntry::kUnitSetting, ProgramEntry::kMeter);
    writeScorecard(kCourse,
        { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(18, 1, 18)) });
    writeClub(QStringLiteral("7"), QStringLiteral("Sample Golf Club"));
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(courseRecord(kCourse, QStringLiteral("7"), QStringLiteral("Championship")));
    for (const char *name : { "Anna", "Ben" })
        round.addPlayer(player(QString::fromLatin1(name), 0, 12.0));
    round.startRound();
    SingletonRegistry::resetAll();
}

// Runs xdotool on the display; its standard output.
QString xdotool(const QString &display, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Waits for `done`, checking it while the app works; `poke` runs now and
// then meanwhile (a click the screen may not have been ready for). The
// deadline only turns a hang into a failure.
bool waitFor(const std::function<bool()> &done, const std::function<void()> &poke = {})
{
    QDeadlineTimer deadline(30000);
    QElapsedTimer sincePoke;
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        if (poke && (!sincePoke.isValid() || sincePoke.elapsed() > 500)) {
            poke();
            sincePoke.start();
        }
        QThread::msleep(20);
    }
    return done();
}

} // namespace

class DisplayLossTest : public TestSandbox
{
protected:
    // The screen views the app logged so far, by name.
    bool shown(const QString &screen) const
    {
        QFile log(root() + QStringLiteral("/Library/Logs/analytics.jsonl"));
        return log.open(QIODevice::ReadOnly)
            && log.readAll().contains("\"screen name\":\"" + screen.toUtf8() + '"');
    }

    QString roundFile() const { return documents() + QStringLiteral("/data/$game$.data"); }
};

TEST_F(DisplayLossTest, TheAppEndsAtOnceWithWhatItSavedWhenItsDisplayGoes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    seedRound();
    const int par = CourseFixture::kPars[0];

    QProcessEnvironment environment = appProgramEnvironment(root(), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("PINLORE_REGION_COUNTRY"), QStringLiteral("DE"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(appProgramPath(), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // The window, then the scorecard tab from the start screen, the round
    // from the scorecard tab, and "+" on the first player's card: par.
    // xdotool's own waiting search (--sync) dies of an X error when a window
    // goes away while it looks, as windows do while the app starts, so the
    // search is asked again until it names the window.
    QString window;
    ASSERT_TRUE(waitFor([&] {
        window = xdotool(display.name(),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Pinlore$") })
                     .section(QLatin1Char('\n'), 0, 0);
        return !window.isEmpty();
    })) << app.readAllStandardError().toStdString();
    const auto click = [&](int x, int y) {
        xdotool(display.name(),
            { QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                QString::number(y), QStringLiteral("click"), QStringLiteral("1") });
    };
    ASSERT_TRUE(
        waitFor([&] { return shown(QStringLiteral("Scorecard Main Screen")); }, [&] { click(195, 525); }))
        << app.readAllStandardError().toStdString();
    ASSERT_TRUE(
        waitFor([&] { return shown(QStringLiteral("Scorecard - Round")); }, [&] { click(195, 338); }));
    const QDateTime saved = QFileInfo(roundFile()).lastModified();
    click(347, 157);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(roundFile()).lastModified() != saved; }));

    // How soon it ends is bench_display_loss's to measure; here it ends
    // without waiting out any bound of its own (no background task left).
    display.end();
    ASSERT_TRUE(app.waitForFinished(10000)) << "the app outlived its display";
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_NE(app.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("The display went away"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("still running at exit"))) << errors.toStdString();

    SingletonRegistry::resetAll();
    const SCHoleScore first = SCRoundDC::sharedInstanceOf().pointsForPlayerAtIndex(0, 0);
    EXPECT_EQ(first.bruttoschlag, par);
    EXPECT_TRUE(SCRoundDC::sharedInstanceOf().hasStartedRound());
}

namespace {

// In a child process (the handler ends the process): installs the watch with
// a quit path that says on which thread it ran, then has `emit` print Qt's
// message.
[[noreturn]] void loseTheDisplay(const std::function<void()> &emit)
{
    DisplayLoss::install([] {
        std::fprintf(stderr, "quit path on the %s thread\n", MainQueue::isMainThread() ? "main" : "other");
    });
    emit();
    // Qt would end the process here; the app has done so already.
    std::fprintf(stderr, "still running\n");
    std::_Exit(0);
}

} // namespace

// Qt's two lines for a broken display connection, from the event loop
// (main thread) and from Xlib on another thread: the quit path runs once,
// on the main thread, a line says why, and the process ends with status 1.
// Other warnings pass.
TEST(DisplayLossWatchTest, QtsLineEndsTheAppAlongItsQuitPathOnTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        loseTheDisplay([] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); }),
        ::testing::ExitedWithCode(1), "The display went away.*quit path on the main thread");
    EXPECT_EXIT(loseTheDisplay([] {
        std::thread xlib([] { qWarning("The X11 connection broke: I/O error (code 1)"); });
        // The main thread's event loop takes the quit path over; should it
        // not, the child goes on and says so instead of waiting for ever.
        const QDeadlineTimer bound(5000);
        while (!bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        xlib.join();
    }),
        ::testing::ExitedWithCode(1), "The display went away.*quit path on the main thread");
    EXPECT_EXIT(loseTheDisplay([] { qWarning("The X11 connection is fine"); }), ::testing::ExitedWithCode(0),
        "still running");
}
