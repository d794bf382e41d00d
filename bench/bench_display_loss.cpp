// Whole processes: the app on a private X server until its window shows, then the server ends; the time
// from the server being told to end to the app's exit, cold. Goal: within a second.
//
// When the display goes away under the app (a logout, an X server that
// ends, a remote session that drops), the app saves what is open along its
// quit path and ends. Each repetition is a fresh home in a country of the
// full app, the app started on the xcb platform of an Xvfb of its own, its
// window found with xdotool; the clock runs from the moment the X server
// is told to end (SIGTERM) to the moment the app has ended. A repetition whose app outlives its
// display by 30 s, or whose window never shows, stops the benchmark with an
// error.
#include "BenchSummary.h"
#include "PrivateDisplay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kApp = QStringLiteral(PINLORE_BUILD_DIR "/Classes/pinlore");

// Whether the app's window is mapped on the display.
bool windowShows(const QString &display)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Pinlore$") });
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return !tool.readAllStandardOutput().trimmed().isEmpty();
}

void BM_DisplayLossToExit(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        state.SkipWithError("xdotool is not installed");
        return;
    }
    for (auto _ : state) {
        PrivateDisplay display;
        if (display.name().isEmpty()) {
            state.SkipWithError("Xvfb is not installed");
            return;
        }
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name :
            { "LC_ALL", "LC_MESSAGES", "LANGUAGE", "WAYLAND_DISPLAY", "QT_LOGGING_RULES" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        environment.insert(QStringLiteral("PINLORE_REGION_COUNTRY"), QStringLiteral("DE"));
        environment.insert(QStringLiteral("PINLORE_HOME"), home.path());
        environment.insert(
            QStringLiteral("PINLORE_WATCH_SOCKET"), home.path() + QStringLiteral("/watch.sock"));
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(kApp, {});
        if (!app.waitForStarted(10000)) {
            state.SkipWithError("the app did not start");
            return;
        }
        // xdotool's own waiting search dies of an X error when a window
        // goes away while it looks, so it is asked again.
        const QDeadlineTimer shown(60000);
        while (!windowShows(display.name()) && !shown.hasExpired())
            QThread::msleep(50);
        if (shown.hasExpired()) {
            app.kill();
            app.waitForFinished();
            state.SkipWithError("the app's window never showed");
            return;
        }

        // From the moment the server is told to end: the app may be gone
        // before the server's own end is seen.
        QElapsedTimer sinceTheDisplayWent;
        sinceTheDisplayWent.start();
        display.end();
        if (!app.waitForFinished(30000)) {
            app.kill();
            app.waitForFinished();
            state.SkipWithError("the app outlived its display by 30 s");
            return;
        }
        state.SetIterationTime(double(sinceTheDisplayWent.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_DisplayLossToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return benchsummary::run(argc, argv,
        { { "display lost: from the X server's SIGTERM to the app's end", { "BM_DisplayLossToExit" }, {}, {},
            1000, 0 } },
        7);
}
