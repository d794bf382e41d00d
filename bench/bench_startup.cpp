// Whole processes from exec to first paint and to the first real screen, app versus a separate bare Qt window binary, cold, medians, a fresh home, a returning golfer and a first start after the user was written, in a region of the full app and a rules-only one; goals: <= bare + 50 ms, peak memory <= 1.4x, no optional library and no web engine process at first paint and at the first real screen.
//
// Start-up of whole processes: the app from exec to its first painted window
// and to its first real screen (it prints both moments with
// --quit-after-first-paint, naming the screen, and quits), beside the
// baseline, a bare Qt Widgets window built by the project with the same
// flags (pinlore_bare_window), started the same way, alternating one for one
// in the same run. Three homes: a fresh one (first start: the welcome
// screen), a returning golfer's (a home a first start made, with a user
// written into its defaults file, started before: the start screen, or the
// rules home in a rules-only region), and a first start after the user was
// written (a new such home for every run, whose launch has its one-time
// work to do). Each in a country of the full app (Germany, from a German
// locale) and in a rules-only one (the United States, from an American
// locale). A run whose first real screen is not the one its home should
// give stops the benchmark with an error: the home is not what it says.
// Reported from the medians of all runs: first paint and first real screen
// of both and what the app adds (goal: at most 50 ms), the peak resident
// memory at both of both and their ratio (goal: at most 1.4), how many
// shared objects each had mapped, which optional libraries (WebEngine,
// Multimedia, Positioning, Quick, QML, Qt Network, Qt Print Support, Qt PDF,
// Qt OpenGL, SQLite, and the network stack: libcurl, its TLS libraries) the
// app had mapped at either moment (goal: none), and how many web engine
// processes it had started by then (goal: 0). Each goal is judged in a
// BENCH_SUMMARY line (scripts/bench.sh).
// Children run on the offscreen platform, under the region's locale, with
// no settings file: the services' addresses are the placeholders, which no
// request reaches, and the network state is the machine's own, as a user
// would start the app.
#include "AppState.h"
#include "BenchSummary.h"
#include "PropertyList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using benchsummary::median;

const QString kApp = QStringLiteral(PINLORE_BUILD_DIR "/Classes/pinlore");
const QString kBare = QStringLiteral(PINLORE_BUILD_DIR "/bench/pinlore_bare_window");
// What the app may add to a bare window's first paint.
constexpr double kMostAddedMs = 50;

// What one line of the report says.
struct Moment
{
    bool seen = false;
    double ms = 0;
    double peakRssMiB = 0;
    int libraries = 0;
    int webEngineProcesses = 0;
    QString mapped;
    QString screen;
};

struct Run
{
    bool ok = false;
    Moment firstPaint;
    Moment firstScreen;
};

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

enum class Region { FullApp, RulesOnly };
enum class Home { Fresh, ReturningGolfer, FirstStartWithUser };

Moment moment(const QByteArray &fields, qint64 started)
{
    Moment m;
    for (const QByteArray &field : fields.split(' ')) {
        const qsizetype equals = field.indexOf('=');
        const QByteArray name = field.left(equals);
        const QByteArray value = field.mid(equals + 1);
        if (name == "monotonic_ns")
            m.ms = double(value.toLongLong() - started) / 1e6;
        else if (name == "peak_rss_kib")
            m.peakRssMiB = value.toDouble() / 1024.0;
        else if (name == "libraries")
            m.libraries = value.toInt();
        else if (name == "web_engine_processes")
            m.webEngineProcesses = value.toInt();
        else if (name == "mapped")
            m.mapped = QString::fromLatin1(value);
        else if (name == "screen")
            m.screen = QString::fromLatin1(value);
    }
    m.seen = m.ms > 0;
    return m;
}

// Starts program (exec), waits for its two lines and its end.
Run measure(const QString &program, const QString &home, Region region)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString locale = region == Region::FullApp ? "de_DE.UTF-8" : "en_US.UTF-8";
    environment.insert("LANG", locale);
    environment.insert("LC_ALL", locale);
    environment.remove("PINLORE_NETWORK_LEVEL");
    environment.remove("PINLORE_REGION_COUNTRY");
    if (!home.isEmpty()) {
        environment.insert("PINLORE_HOME", home);
        // Its own watch socket in the temporary home, so a run neither meets
        // a running app's nor another run's.
        environment.insert("PINLORE_WATCH_SOCKET", home + QStringLiteral("/watch.sock"));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = monotonicNs();
    process.start(program, { QStringLiteral("--quit-after-first-paint") });
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-paint "))
            run.firstPaint = moment(line.mid(12), started);
        else if (line.startsWith("first-screen "))
            run.firstScreen = moment(line.mid(13), started);
    }
    run.ok = run.firstPaint.seen && run.firstScreen.seen;
    return run;
}

// A home a first start made (the welcome screen), with the user written
// into its own defaults file since, as a login does.
bool makeUserHome(const QString &home, Region region)
{
    if (!measure(kApp, home, region).ok)
        return false;
    const QString defaults = home + QStringLiteral("/Library/Preferences/defaults.plist");
    QVariantMap values = PropertyList::read(defaults).toMap();
    values.insert(AppState::kUserEmailId, QStringLiteral("bench@example.org"));
    return PropertyList::writeBinary(defaults, values);
}

// The screen each home starts on.
QString expectedScreen(Home home, Region region)
{
    if (home == Home::Fresh)
        return QStringLiteral("HomeVC");
    return region == Region::FullApp ? QStringLiteral("StartViewController")
                                     : QStringLiteral("GameTypeViewController");
}

struct Medians
{
    std::vector<double> ms, rss;
    int libraries = 0;
    int webEngineProcesses = 0;
    QString mapped;

    void add(const Moment &m)
    {
        ms.push_back(m.ms);
        rss.push_back(m.peakRssMiB);
        libraries = m.libraries;
        webEngineProcesses = std::max(webEngineProcesses, m.webEngineProcesses);
        // Any library mapped in any run counts.
        for (const QString &name : m.mapped.split(QLatin1Char(','))) {
            if (name != QLatin1String("none") && !mapped.split(QLatin1Char(',')).contains(name))
                mapped = mapped.isEmpty() ? name : mapped + QLatin1Char(',') + name;
        }
    }
    QString mappedText() const { return mapped.isEmpty() ? QStringLiteral("none") : mapped; }
};

void judge(const std::string &moment, const std::string &home, const Medians &app, const Medians &bare)
{
    using benchsummary::printSummaryLine;
    const double appMs = median(app.ms);
    const double bareMs = median(bare.ms);
    printSummaryLine("exec to " + moment + ", " + home + " (ms)", appMs, "bare window", bareMs,
        "<= bare + " + benchsummary::number(kMostAddedMs) + " ms", appMs - bareMs <= kMostAddedMs);
    const double rssRatio = median(bare.rss) > 0 ? median(app.rss) / median(bare.rss) : 0;
    printSummaryLine("peak RSS at " + moment + ", " + home + " (MiB)", median(app.rss), "bare window",
        median(bare.rss), "ratio <= 1.400", rssRatio > 0 && rssRatio <= 1.4);
    printSummaryLine("optional libraries mapped at " + moment + ", " + home + " ("
            + app.mappedText().toStdString() + ")",
        app.mapped.isEmpty() ? 0 : double(app.mapped.count(',') + 1), {}, 0, "none", app.mapped.isEmpty());
    printSummaryLine("web engine processes at " + moment + ", " + home, app.webEngineProcesses, {}, 0, "none",
        app.webEngineProcesses == 0);
}

void BM_ExecToFirstPaint(benchmark::State &state)
{
    const Home kind = Home(state.range(0));
    const Region region = state.range(1) == 0 ? Region::FullApp : Region::RulesOnly;
    QTemporaryDir returning;
    if (kind == Home::ReturningGolfer && !makeUserHome(returning.path(), region)) {
        state.SkipWithError("the home could not be made");
        return;
    }
    const QString expected = expectedScreen(kind, region);
    Medians appPaint, barePaint, appScreen, bareScreen;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir fresh;
        QString home = fresh.path();
        if (kind == Home::ReturningGolfer)
            home = returning.path();
        else if (kind == Home::FirstStartWithUser && !makeUserHome(home, region)) {
            state.SkipWithError("the home could not be made");
            break;
        }
        state.ResumeTiming();
        // Alternate which goes first, so neither always finds a warmer
        // machine.
        Run a;
        Run b;
        if (round++ % 2 == 0) {
            a = measure(kApp, home, region);
            b = measure(kBare, QString(), region);
        } else {
            b = measure(kBare, QString(), region);
            a = measure(kApp, home, region);
        }
        if (!a.ok || !b.ok) {
            state.SkipWithError("a program did not report its first paint and first screen");
            break;
        }
        if (a.firstScreen.screen != expected) {
            state.SkipWithError(("the home is not what it says: its first screen was "
                + a.firstScreen.screen + ", not " + expected)
                                    .toStdString()
                                    .c_str());
            break;
        }
        state.SetIterationTime(a.firstPaint.ms / 1000.0);
        appPaint.add(a.firstPaint);
        barePaint.add(b.firstPaint);
        appScreen.add(a.firstScreen);
        bareScreen.add(b.firstScreen);
    }
    if (appPaint.ms.empty() || state.error_occurred())
        return;
    state.counters["app_first_paint_ms"] = median(appPaint.ms);
    state.counters["app_first_screen_ms"] = median(appScreen.ms);
    state.counters["bare_first_paint_ms"] = median(barePaint.ms);
    state.counters["app_peak_rss_MiB"] = median(appPaint.rss);
    state.counters["app_screen_peak_rss_MiB"] = median(appScreen.rss);
    state.counters["bare_peak_rss_MiB"] = median(barePaint.rss);
    state.counters["app_libraries"] = appPaint.libraries;
    state.counters["bare_libraries"] = barePaint.libraries;
    state.SetLabel(QStringLiteral("first screen %1; mapped at first paint: %2, at the first screen: %3")
                       .arg(expected, appPaint.mappedText(), appScreen.mappedText())
                       .toStdString());

    const std::string home = std::string(kind == Home::Fresh ? "fresh home"
            : kind == Home::ReturningGolfer              ? "returning golfer"
                                                         : "first start after the user was written")
        + (region == Region::FullApp ? ", full app (DE)" : ", rules only (US)");
    judge("first paint", home, appPaint, barePaint);
    judge("first real screen (" + expected.toStdString() + ")", home, appScreen, bareScreen);
}
BENCHMARK(BM_ExecToFirstPaint)
    ->ArgNames({ "home", "rules_only" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 2, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
    ->Args({ 2, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf(
        "Baseline: a bare Qt Widgets window (pinlore_bare_window, same build flags), started as a whole "
        "process in the same run, alternating with the app; figures are medians.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
