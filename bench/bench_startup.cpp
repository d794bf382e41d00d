// Whole processes from exec to first paint, app versus a separate bare Qt window binary, cold, medians, a fresh home and a stored user, in a region of the full app and a rules-only one; goals: <= bare + 50 ms, peak memory <= 1.4x, no optional library and no web engine process at first paint.
//
// Start-up of whole processes: the app from exec to its first painted window
// (it prints the moment with --quit-after-first-paint and quits), beside the
// baseline, a bare Qt Widgets window built by the project with the same
// flags (pinlore_bare_window), started the same way, alternating one for one
// in the same run. Two homes: a fresh one (first start) and one with a
// stored user (the start screen), each in a country of the full app
// (Germany, from a German locale) and in a rules-only one (the United
// States, from an American locale), where the first screen is the rules'.
// Reported from the medians of all runs: first paint of both and what the
// app adds (goal: at most 50 ms), the peak resident memory at first paint of
// both and their ratio (goal: at most 1.4), how many shared objects each had
// mapped, which optional libraries (WebEngine, Multimedia, Positioning,
// Quick, QML, Qt Network, Qt Print Support, Qt PDF, Qt OpenGL, SQLite, and
// the network stack: libcurl, its TLS libraries) the app had mapped at
// first paint (goal: none), and how many web engine processes it had
// started by then (goal: 0). Each goal is judged in a BENCH_SUMMARY line
// (scripts/bench.sh).
// Children run on the offscreen platform, under the region's locale, with
// no settings file: the services' addresses are the placeholders, which no
// request reaches, and the network state is the machine's own, as a user
// would start the app.
#include "AppState.h"
#include "BenchSummary.h"
#include "Sandbox.h"
#include "UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const QString kApp = QStringLiteral(PINLORE_BUILD_DIR "/Classes/pinlore");
const QString kBare = QStringLiteral(PINLORE_BUILD_DIR "/bench/pinlore_bare_window");
// What the app may add to a bare window's first paint.
constexpr double kMostAddedMs = 50;

struct Run
{
    bool ok = false;
    double firstPaintMs = 0;
    double peakRssMiB = 0;
    int libraries = 0;
    int webEngineProcesses = 0;
    QString mapped;
};

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

enum class Region { FullApp, RulesOnly };

// Starts program (exec), waits for its first-paint line and its end.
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
        if (!line.startsWith("first-paint "))
            continue;
        for (const QByteArray &field : line.mid(12).split(' ')) {
            const qsizetype equals = field.indexOf('=');
            const QByteArray name = field.left(equals);
            const QByteArray value = field.mid(equals + 1);
            if (name == "monotonic_ns")
                run.firstPaintMs = double(value.toLongLong() - started) / 1e6;
            else if (name == "peak_rss_kib")
                run.peakRssMiB = value.toDouble() / 1024.0;
            else if (name == "libraries")
                run.libraries = value.toInt();
            else if (name == "web_engine_processes")
                run.webEngineProcesses = value.toInt();
            else if (name == "mapped")
                run.mapped = QString::fromLatin1(value);
        }
        run.ok = run.firstPaintMs > 0;
    }
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A home with a stored user: a first start makes its files, then the user
// is written into the defaults.
QString storedUserHome(const QTemporaryDir &folder, Region region)
{
    const QString home = folder.path();
    measure(kApp, home, region);
    Sandbox::setRoot(home);
    UserDefaults::standard().setObject(QStringLiteral("bench@example.org"), AppState::kUserEmailId);
    UserDefaults::standard().synchronize();
    return home;
}

void BM_ExecToFirstPaint(benchmark::State &state)
{
    const bool storedUser = state.range(0) == 1;
    const Region region = state.range(1) == 0 ? Region::FullApp : Region::RulesOnly;
    QTemporaryDir stored;
    const QString storedHome = storedUser ? storedUserHome(stored, region) : QString();
    std::vector<double> app, bare, appRss, bareRss;
    QString mapped;
    int appLibraries = 0;
    int bareLibraries = 0;
    int webEngineProcesses = 0;
    int round = 0;
    for (auto _ : state) {
        QTemporaryDir fresh;
        const QString home = storedUser ? storedHome : fresh.path();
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
            state.SkipWithError("a program did not report its first paint");
            break;
        }
        state.SetIterationTime(a.firstPaintMs / 1000.0);
        app.push_back(a.firstPaintMs);
        bare.push_back(b.firstPaintMs);
        appRss.push_back(a.peakRssMiB);
        bareRss.push_back(b.peakRssMiB);
        mapped = a.mapped;
        appLibraries = a.libraries;
        bareLibraries = b.libraries;
        webEngineProcesses = std::max(webEngineProcesses, a.webEngineProcesses);
    }
    if (app.empty())
        return;
    const double appMs = median(app);
    const double bareMs = median(bare);
    state.counters["app_first_paint_ms"] = appMs;
    state.counters["bare_first_paint_ms"] = bareMs;
    state.counters["added_ms"] = appMs - bareMs;
    state.counters["time_ratio"] = bareMs > 0 ? appMs / bareMs : 0;
    state.counters["app_peak_rss_MiB"] = median(appRss);
    state.counters["bare_peak_rss_MiB"] = median(bareRss);
    state.counters["rss_ratio"] = median(bareRss) > 0 ? median(appRss) / median(bareRss) : 0;
    state.counters["app_libraries"] = appLibraries;
    state.counters["bare_libraries"] = bareLibraries;
    state.counters["web_engine_processes"] = webEngineProcesses;
    state.SetLabel(QStringLiteral("mapped at first paint: %1").arg(mapped).toStdString());

    const std::string home = std::string(storedUser ? "stored user" : "fresh home")
        + (region == Region::FullApp ? ", full app (DE)" : ", rules only (US)");
    using benchsummary::printSummaryLine;
    printSummaryLine("exec to first paint, " + home + " (ms)", appMs, "bare window", bareMs,
        "<= bare + " + benchsummary::number(kMostAddedMs) + " ms", appMs - bareMs <= kMostAddedMs);
    const double rssRatio = median(bareRss) > 0 ? median(appRss) / median(bareRss) : 0;
    printSummaryLine("peak RSS at first paint, " + home + " (MiB)", median(appRss), "bare window",
        median(bareRss), "ratio <= 1.400", rssRatio > 0 && rssRatio <= 1.4);
    printSummaryLine("optional libraries mapped at first paint, " + home + " (" + mapped.toStdString() + ")",
        mapped == QLatin1String("none") ? 0 : double(mapped.count(',') + 1), {}, 0, "none",
        mapped == QLatin1String("none"));
    printSummaryLine("web engine processes at first paint, " + home, webEngineProcesses, {}, 0, "none",
        webEngineProcesses == 0);
}
BENCHMARK(BM_ExecToFirstPaint)
    ->ArgNames({ "stored_user", "rules_only" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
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
