// Whole processes from exec to first paint and to the first real screen, app versus a separate bare Qt window
// binary, cold, medians with the range of the runs, a fresh home, a returning golfer and a first start after
// a log-in, in a region of the full app and a rules-only one; goals: <= bare + 50 ms, peak memory <= 1.37x,
// no optional library and no web engine process at first paint and at the first real screen.
//
// Start-up of whole processes: the app from exec to its first painted window
// and to its first real screen (it prints both moments with
// --quit-after-first-paint, naming the screen, and quits), beside the
// baseline, a bare Qt Widgets window built by the project with the same
// flags (pinlore_bare_window), started the same way, alternating one for one
// in the same run: each run is a pair that meets the same load. Three
// homes, each made the way a golfer's is:
// - a fresh one (first start: the welcome screen);
// - a returning golfer's: made by a first start, then a log-in (the user
//   written into the home's defaults and the backend session stored in the
//   keychain's file, as a log-in stores them), then one full launch (the
//   app run until the end of its start-up has unpacked the rule pictures and
//   indexed every rule store, then quit as a signal quits it); its first
//   real screen is the start screen, or the rules home in a rules-only
//   region;
// - a first start after a log-in: a first start and the log-in as above, a
//   new such home for every run, whose launch has its one-time work to do.
// Each in a country of the full app (Germany, from a German locale) and in a
// rules-only one (the United States, from an American locale). A run whose
// first real screen is not the one its home should give stops the benchmark
// with an error: the home is not what it says.
// Reported from all runs as the median with the range (min-max): first
// paint and first real screen of both and what the app adds (goal: at most
// 50 ms), the peak resident memory at both moments and the ratio app / bare
// window of each pair (goal: the median ratio at most 1.37, which keeps the
// 1.4x the app is held to with room for a build's spread), how many shared
// objects each had mapped, which optional libraries (WebEngine, Multimedia,
// Positioning, Quick, QML, Qt Network, Qt Print Support, Qt PDF, Qt OpenGL,
// SQLite, and the network stack: libcurl, its TLS libraries) the app had
// mapped at either moment in any run (goal: none), and how many web engine
// processes it had started by then (goal: 0). Each goal is judged in a
// BENCH_SUMMARY line (scripts/bench.sh).
// Children run on the offscreen platform, under the region's locale, with
// no settings file: the services' addresses are the placeholders, which no
// request reaches, and the network state is the machine's own, as a user
// would start the app. Without a session bus (the keyring's), so that the
// session is the one in the keychain's file.
#include "AppConfig.h"
#include "AppState.h"
#include "BenchSummary.h"
#include "ParseConfiguration.h"
#include "ParseSessionStore.h"
#include "PropertyList.h"
#include "ResourceManager.h"
#include "RuleSearchIndex.h"
#include "Sandbox.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
// The most peak memory the app may take beside a bare window.
constexpr double kMostMemoryRatio = 1.37;
// How long a full launch may take to end its start-up on a busy machine.
constexpr int kFullLaunchMs = 180000;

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

// The children's environment: the region's locale, no settings of the
// environment's, and the home's own watch socket.
QProcessEnvironment childEnvironment(const QString &home, Region region)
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
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
}

// Starts program (exec), waits for its two lines and its end.
Run measure(const QString &program, const QString &home, Region region)
{
    QProcess process;
    process.setProcessEnvironment(childEnvironment(home, region));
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

// A log-in in the home: the user written into its defaults and the
// backend's session stored in the keychain's file, as the log-in does.
bool logIn(const QString &home)
{
    const QString defaults = home + QStringLiteral("/Library/Preferences/defaults.plist");
    QVariantMap values = PropertyList::read(defaults).toMap();
    values.insert(AppState::kUserEmailId, QStringLiteral("bench@example.org"));
    if (!PropertyList::writeBinary(defaults, values))
        return false;
    Sandbox::setRoot(home);
    AppConfig::shared().reload();
    // Under the application id the app configures its backend with.
    const QString applicationId = ParseConfiguration::liveAccount().applicationId;
    const ParseUser user { QStringLiteral("bEnchUs3r1"), QStringLiteral("bench@example.org"),
        QStringLiteral("r:0123456789abcdef0123456789abcdef") };
    return ParseSessionStore::save(applicationId, user) && ParseSessionStore::load(applicationId).has_value();
}

// Whether the home's start-up has ended: the rule pictures unpacked and
// every rule store indexed for the search.
bool launchEnded(const QString &home)
{
    Sandbox::setRoot(home);
    for (const QString &archive : { ResourceManager::kRetinaArchive, ResourceManager::kNormalArchive }) {
        if (!QFileInfo::exists(ResourceManager::completionMarker(archive)))
            return false;
    }
    const QFileInfoList stores
        = QDir(Sandbox::documents()).entryInfoList({ QStringLiteral("*.sqlite") }, QDir::Files);
    if (stores.isEmpty())
        return false;
    for (const QFileInfo &store : stores) {
        if (!QFileInfo::exists(RuleSearchIndex::pathForStore(store.absoluteFilePath())))
            return false;
    }
    return true;
}

// Runs the app in the home until its start-up has ended, then quits it as
// a signal does; the error, or empty.
std::string fullLaunch(const QString &home, Region region)
{
    QProcess process;
    process.setProcessEnvironment(childEnvironment(home, region));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(kApp, {});
    if (!process.waitForStarted(30000))
        return "the app did not start";
    QElapsedTimer waited;
    waited.start();
    while (!launchEnded(home)) {
        if (process.waitForFinished(50))
            return "the app ended before its start-up did";
        if (waited.elapsed() > kFullLaunchMs) {
            process.kill();
            process.waitForFinished();
            return "the start-up did not end (rule pictures and search indexes) within "
                + std::to_string(kFullLaunchMs / 1000) + " s";
        }
    }
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return "the app did not quit on a signal";
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "the app quit with status " + std::to_string(process.exitCode());
    return {};
}

// A home as its kind says (see the top); the error, or empty.
std::string makeHome(const QString &home, Home kind, Region region)
{
    if (kind == Home::Fresh)
        return {};
    if (!measure(kApp, home, region).ok)
        return "the home's first start did not paint";
    if (!logIn(home))
        return "the log-in could not be stored in the home";
    return kind == Home::ReturningGolfer ? fullLaunch(home, region) : std::string();
}

// The screen each home starts on.
QString expectedScreen(Home home, Region region)
{
    if (home == Home::Fresh)
        return QStringLiteral("HomeVC");
    return region == Region::FullApp ? QStringLiteral("StartViewController")
                                     : QStringLiteral("GameTypeViewController");
}

// What the runs of one moment gave.
struct Moments
{
    benchsummary::Runs ms, rss;
    int libraries = 0;
    int webEngineProcesses = 0;
    QString mapped;

    void add(const Moment &m)
    {
        ms.values.push_back(m.ms);
        rss.values.push_back(m.peakRssMiB);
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

// Each pair's figure app / bare (or app - bare), which shared its load.
benchsummary::Runs pairwise(const benchsummary::Runs &app, const benchsummary::Runs &bare, bool ratio)
{
    benchsummary::Runs result;
    for (size_t n = 0; n < app.values.size() && n < bare.values.size(); ++n) {
        if (!ratio)
            result.values.push_back(app.values[n] - bare.values[n]);
        else if (bare.values[n] > 0)
            result.values.push_back(app.values[n] / bare.values[n]);
    }
    return result;
}

void judge(const std::string &moment, const std::string &home, const Moments &app, const Moments &bare)
{
    using benchsummary::number;
    using benchsummary::printSummaryLine;
    // Judged by the pairs: each app run beside the bare window run next to it.
    const benchsummary::Runs added = pairwise(app.ms, bare.ms, false);
    printSummaryLine("exec to " + moment + ", " + home + " (ms; ratio: what the app adds)", app.ms.text(),
        "bare window", bare.ms.text(), added.text(" ms"), "<= bare + " + number(kMostAddedMs) + " ms",
        !added.values.empty() && added.median() <= kMostAddedMs);
    const benchsummary::Runs ratio = pairwise(app.rss, bare.rss, true);
    printSummaryLine("peak RSS at " + moment + ", " + home + " (MiB)", app.rss.text(), "bare window",
        bare.rss.text(), ratio.text("x"), "ratio <= " + number(kMostMemoryRatio),
        !ratio.values.empty() && ratio.median() <= kMostMemoryRatio);
    printSummaryLine(
        "optional libraries mapped at " + moment + ", " + home + " (" + app.mappedText().toStdString() + ")",
        app.mapped.isEmpty() ? 0 : double(app.mapped.count(',') + 1), {}, 0, "none", app.mapped.isEmpty());
    printSummaryLine("web engine processes at " + moment + ", " + home, app.webEngineProcesses, {}, 0, "none",
        app.webEngineProcesses == 0);
}

void BM_ExecToFirstPaint(benchmark::State &state)
{
    const Home kind = Home(state.range(0));
    const Region region = state.range(1) == 0 ? Region::FullApp : Region::RulesOnly;
    QTemporaryDir returning;
    if (kind == Home::ReturningGolfer) {
        const std::string error = makeHome(returning.path(), kind, region);
        if (!error.empty()) {
            state.SkipWithError(("the returning golfer's home could not be made: " + error).c_str());
            return;
        }
    }
    const QString expected = expectedScreen(kind, region);
    Moments appPaint, barePaint, appScreen, bareScreen;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir fresh;
        QString home = fresh.path();
        if (kind == Home::ReturningGolfer) {
            home = returning.path();
        } else if (const std::string error = makeHome(home, kind, region); !error.empty()) {
            state.SkipWithError(("the home could not be made: " + error).c_str());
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
            state.SkipWithError(("the home is not what it says: its first screen was " + a.firstScreen.screen
                + ", not " + expected)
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
    if (appPaint.ms.values.empty() || state.error_occurred())
        return;
    state.counters["app_first_paint_ms"] = appPaint.ms.median();
    state.counters["app_first_screen_ms"] = appScreen.ms.median();
    state.counters["bare_first_paint_ms"] = barePaint.ms.median();
    state.counters["app_peak_rss_MiB"] = appPaint.rss.median();
    state.counters["app_screen_peak_rss_MiB"] = appScreen.rss.median();
    state.counters["bare_peak_rss_MiB"] = barePaint.rss.median();
    state.counters["app_libraries"] = appPaint.libraries;
    state.counters["bare_libraries"] = barePaint.libraries;
    state.SetLabel(QStringLiteral("first screen %1; mapped at first paint: %2, at the first screen: %3")
                       .arg(expected, appPaint.mappedText(), appScreen.mappedText())
                       .toStdString());

    const std::string home = std::string(kind == Home::Fresh         ? "fresh home"
                                     : kind == Home::ReturningGolfer ? "returning golfer"
                                                                     : "first start after a log-in")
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
    // Fifteen pairs make the figures; a repetitions flag given to every
    // program (scripts/bench.sh) must not multiply them.
    ->Iterations(15)
    ->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    // The session a log-in stores goes to the keychain's file, here as in
    // the children.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    std::printf(
        "Baseline: a bare Qt Widgets window (pinlore_bare_window, same build flags), started as a whole "
        "process in the same run, alternating with the app; figures are medians.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
