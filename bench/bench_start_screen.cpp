// Start screen versus a bare Qt window, each a fresh (cold) process; goals: memory <= 1.5x, no web engine or optional library at first paint.
//
// The start screen beside a bare Qt window, in one run: the resident memory
// of a process that shows it and the time from the process's first step to
// its first paint. Each sample runs in a fresh process of its own: this
// program executes itself again (not a fork, which would inherit this
// process's memory and libraries), so neither pays for the other's start-up.
// Counters: rss_MiB of both, their ratio (aim: at most 1.5), first paint
// times, web_engine_processes (aim: 0 - the web engine starts only when
// a web page is shown) and optional_libraries_mapped (aim: 0: WebEngine,
// Multimedia, Positioning, Quick and QML are not mapped at first paint).
#include "FirstPaintReport.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "Sandbox.h"
#include "StartViewController.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

struct Sample
{
    double rssBytes = 0;
    double firstPaintMs = 0;
    int webEngineProcesses = 0;
    int optionalLibraries = 0;
    bool painted = false;
};

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// Children of this process that are web engine helpers.
int webEngineChildren()
{
    int count = 0;
    const std::string self = std::to_string(::getpid());
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        std::string name;
        bool child = false;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                name = line;
            else if (line.rfind("PPid:", 0) == 0)
                child = line.substr(line.find_first_not_of(" \t", 5)) == self;
        }
        if (child && name.find("WebEngine") != std::string::npos)
            ++count;
    }
    return count;
}

// Stops the clock when the watched widget paints for the first time.
class FirstPaint : public QObject
{
public:
    FirstPaint(const QElapsedTimer &clock, Sample &sample)
        : m_clock(clock)
        , m_sample(sample)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_sample.painted) {
            m_sample.painted = true;
            m_sample.firstPaintMs = m_clock.nsecsElapsed() / 1e6;
            const QString mapped = FirstPaintReport::optionalLibrariesMapped();
            m_sample.optionalLibraries = mapped == QLatin1String("none") ? 0 : int(mapped.count(',') + 1);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    Sample &m_sample;
};

Sample runChild(bool startScreen)
{
    QElapsedTimer clock;
    clock.start();
    Sample sample;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    int argc = 1;
    char name[] = "bench_start_screen";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    FirstPaint watcher(clock, sample);
    QTimer::singleShot(10000, &app, &QApplication::quit);
    if (startScreen) {
        Window window;
        auto *start = new StartViewController;
        window.setRootViewController(new NavigationController(start));
        start->bgImage()->installEventFilter(&watcher);
        window.show();
        app.exec();
        sample.rssBytes = residentBytes();
    } else {
        QWidget window;
        window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
        window.installEventFilter(&watcher);
        window.show();
        app.exec();
        sample.rssBytes = residentBytes();
    }
    sample.webEngineProcesses = webEngineChildren();
    return sample;
}

// Runs one sample in a new process of this program and reads its result.
Sample measure(bool startScreen)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("/proc/self/exe"),
        { startScreen ? QStringLiteral("--child=start") : QStringLiteral("--child=bare") });
    Sample sample;
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return sample;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 5)
        return sample;
    sample.rssBytes = fields[0].toDouble();
    sample.firstPaintMs = fields[1].toDouble() / 1000.0; // sent in microseconds
    sample.webEngineProcesses = fields[2].toInt();
    sample.optionalLibraries = fields[3].toInt();
    sample.painted = fields[4] == "1";
    return sample;
}

void BM_StartScreenBesideBareWindow(benchmark::State &state)
{
    Sample bare;
    Sample start;
    for (auto _ : state) {
        bare = measure(false);
        start = measure(true);
        if (!bare.painted || !start.painted) {
            state.SkipWithError("a window never painted");
            break;
        }
        state.SetIterationTime(start.firstPaintMs / 1000.0);
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["bare_rss_MiB"] = bare.rssBytes / kMiB;
    state.counters["start_rss_MiB"] = start.rssBytes / kMiB;
    state.counters["rss_ratio"] = bare.rssBytes > 0 ? start.rssBytes / bare.rssBytes : 0;
    state.counters["bare_first_paint_ms"] = bare.firstPaintMs;
    state.counters["start_first_paint_ms"] = start.firstPaintMs;
    state.counters["web_engine_processes"] = start.webEngineProcesses;
    state.counters["optional_libraries_mapped"] = start.optionalLibraries;
}
BENCHMARK(BM_StartScreenBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // A sample's own process: one line of whole numbers, so that no
    // locale enters (bytes, microseconds, counts).
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--child=start" || argument == "--child=bare") {
            const Sample sample = runChild(argument == "--child=start");
            const std::string line = std::to_string(static_cast<long long>(sample.rssBytes)) + ' '
                + std::to_string(std::llround(sample.firstPaintMs * 1000)) + ' '
                + std::to_string(sample.webEngineProcesses) + ' ' + std::to_string(sample.optionalLibraries)
                + ' ' + (sample.painted ? "1" : "0") + '\n';
            return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() ? 0 : 1;
        }
    }
    // QProcess needs an application object in the parent.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
