// The start screen beside a bare Qt window, in one run: the resident memory
// of a process that shows it and the time from the process's first step to
// its first paint. Each sample runs in a process of its own (forked before
// any Qt object exists), so neither pays for the other's start-up.
// Counters: rss_MiB of both, their ratio (aim: at most 1.5), first paint
// times, and web_engine_processes (aim: 0 - the web engine starts only when
// a web page is shown).
#include "ImageView.h"
#include "NavigationController.h"
#include "Sandbox.h"
#include "StartViewController.h"
#include "Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample
{
    double rssBytes = 0;
    double firstPaintMs = 0;
    int webEngineProcesses = 0;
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

Sample measure(bool startScreen)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Sample sample = runChild(startScreen);
        const ssize_t written = ::write(fds[1], &sample, sizeof sample);
        ::_exit(written == ssize_t(sizeof sample) ? 0 : 1);
    }
    ::close(fds[1]);
    Sample sample;
    const ssize_t got = ::read(fds[0], &sample, sizeof sample);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof sample))
        sample = {};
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
}
BENCHMARK(BM_StartScreenBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
