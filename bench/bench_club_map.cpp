// Club map with 5,000 markers: first open in a fresh process pushed 2 s after its first screen, every
// processor busy from the start (and at once, no goal), first open with the engine started by another page,
// second open; and the nearby list of 5,000; goals < 1 s, < 1 s, < 200 ms, < 10 ms.
//
// The club map and the clubs-nearby list with 5,000 clubs.
//
// Fresh process: with every processor of the machine made busy (one busy
// loop each) before it starts, this program runs itself again as the app
// starts: its first real screen painted, which starts the web engine's
// warm-up as the app does (WebEngineWarmUp), and the map of 5,000 results
// pushed 2 s after that paint, whether the warm-up has ended or not, as a
// golfer who knows where to go opens it. Timed from that moment (the push
// waits for a busy main thread as the golfer's tap does) to the drawn pins,
// the median of 11 processes. Goal: under 1 s. The same with the map pushed
// at once after the first paint is reported without a goal (what a user
// pays who opens the map within the first moments); each run also says
// whether the warm-up had ended by the push.
//
// Map: a result list of 5,000 clubs spread over Europe, from pushing the
// map screen to the page saying its pins are drawn. The first open of a
// process loads the map page (the page, the map library, then the 5,000
// markers with their pictures and labels, and two frames), next to the
// same first open with an empty list; the web engine itself has started
// before (another page), so each first open drops the loaded map page
// before it. A second open shows the same list again, on the page the
// first one loaded, which keeps the pins it drew. Every pin is drawn on its
// own with its number of holes, as the screen asks; no clustering. Tiles
// come from a server that answers nothing, so the network is not measured.
// Nine repetitions each, interleaved (the fresh processes too). Aims: first
// open under 1 s, second open under 200 ms.
//
// Nearby: a reply of 5,000 clubs, nearest first, bound to the list: the
// table reloaded and its visible rows filled and painted. Aim: under 10 ms.

#include "BenchClubReply.h"
#include "BenchSummary.h"
#include "BusyMachine.h"
#include "ClubMapPage.h"
#include "DirectoryKeys.h"
#include "Executor.h"
#include "MapSettings.h"
#include "NavigationController.h"
#include "NextPaint.h"
#include "SCNearestPlaceVC.h"
#include "SCPlaceMapController.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "TableView.h"
#include "TurnUntil.h"
#include "WebEngineWarmUp.h"
#include "WebView.h"
#include "Window.h"
#include "ZRDataItemDownloader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kClubs = 5000;

ZRDataItem::Ptr spreadClubs(int count)
{
    ZRDataItem::Ptr list = ZRDataItem::create();
    for (int n = 0; n < count; ++n) {
        ZRDataItem::Ptr club = ZRDataItem::create();
        club->addStringProperty(DirectoryKeys::kId, QString::number(10000 + n));
        club->addStringProperty(
            DirectoryKeys::kFullOfficialName, QStringLiteral("Sample Golf Club %1").arg(n));
        club->addStringProperty(DirectoryKeys::kTotalHoles,
            QString::number(n % 4 == 0 ? 9
                    : n % 4 == 1       ? 18
                    : n % 4 == 2       ? 27
                                       : 36));
        // A grid over Europe: 36 to 70 north, 10 west to 30 east.
        club->addStringProperty(DirectoryKeys::kLatitude, QString::number(36.0 + (n % 71) * 0.48, 'f', 6));
        club->addStringProperty(DirectoryKeys::kLongitude, QString::number(-10.0 + (n / 71) * 0.56, 'f', 6));
        list->addChild(club);
    }
    return list;
}

// From the push to the drawn pins; negative on time-out.
double showMap(Window &window, const ZRDataItem::Ptr &clubs)
{
    auto *navigation = qobject_cast<NavigationController *>(window.rootViewController());
    auto *map = new SCPlaceMapController;
    map->setDisplayAnnotation(1);
    map->setGolfClubItem(clubs);
    QEventLoop loop;
    bool drawn = false;
    QObject::connect(map, &SCPlaceMapController::annotationsDrawn, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    navigation->pushViewController(map, false);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    navigation->popViewController(false);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return drawn ? ms : -1;
}

// Made on first use, gone before the application.
std::unique_ptr<Window> g_mapWindow;

// Starts the web engine with a page of its own, so that its start is not
// measured; the map page is not loaded by it.
void startEngine(Window &window)
{
    WebView engine(&window);
    engine.setGeometry(0, 0, 100, 100);
    QEventLoop loop;
    QObject::connect(&engine, &WebView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    engine.show();
    engine.displayHtml(QStringLiteral("<html><body>engine</body></html>"));
    loop.exec();
}

Window &mapWindow()
{
    if (!g_mapWindow) {
        g_mapWindow = std::make_unique<Window>();
        g_mapWindow->setRootViewController(new NavigationController(new ViewController));
        g_mapWindow->makeKeyAndVisible();
        startEngine(*g_mapWindow);
    }
    return *g_mapWindow;
}

enum class Open { First, Second };

void mapBenchmark(benchmark::State &state, int clubs, Open open)
{
    const ZRDataItem::Ptr list = clubs > 0 ? spreadClubs(clubs) : ZRDataItem::create();
    Window &window = mapWindow();
    for (auto _ : state) {
        state.PauseTiming();
        if (open == Open::First) {
            // As in a process that never showed the map.
            SingletonRegistry::destroy<ClubMapPage>();
            QApplication::processEvents();
        } else if (showMap(window, list) < 0) {
            // The first open, which loads the page.
            state.SkipWithError("the map did not draw its pins");
            return;
        }
        state.ResumeTiming();
        const double ms = showMap(window, list);
        if (ms < 0) {
            state.SkipWithError("the map did not draw its pins");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void BM_MapFirstOpen5000Markers(benchmark::State &state)
{
    mapBenchmark(state, kClubs, Open::First);
}
BENCHMARK(BM_MapFirstOpen5000Markers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapFirstOpenWithoutMarkers(benchmark::State &state)
{
    mapBenchmark(state, 0, Open::First);
}
BENCHMARK(BM_MapFirstOpenWithoutMarkers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapSecondOpen5000Markers(benchmark::State &state)
{
    mapBenchmark(state, kClubs, Open::Second);
}
BENCHMARK(BM_MapSecondOpen5000Markers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NearbyListOf5000(benchmark::State &state)
{
    // The service's distances grow down the list.
    const ZRDataItem::Ptr reply
        = ZRDataItemDownloader::parse(BenchClubReply::clubs(kClubs, "ftp://127.0.0.1/logos/"), {});
    int n = 0;
    for (const ZRDataItem::Ptr &club : reply->children())
        club->addStringProperty(DirectoryKeys::kDistance, QString::number(0.1 * n++, 'f', 1));
    Window window;
    auto *screen = new SCNearestPlaceVC;
    window.setRootViewController(new NavigationController(screen));
    window.makeKeyAndVisible();
    QApplication::processEvents();
    for (auto _ : state) {
        screen->setNearbyClubs(reply);
        screen->bindDetails();
        screen->tblView()->viewport()->repaint();
    }
    state.counters["rows"] = screen->tblView()->rowCount();
}
BENCHMARK(BM_NearbyListOf5000)->Unit(benchmark::kMillisecond);

// ---- a fresh process's first open ----

// When the golfer pushes the map, after the first real screen painted.
constexpr int kOpenAfterMs = 2000;

using benchwait::turnUntil;

// The child: a window painted as the app's first real screen, which starts
// the engine's warm-up as the app does, then the map of the results pushed
// 2 s later (or at once). Prints the milliseconds from the planned push to
// the drawn pins and whether the warm-up had ended by then (1 or 0).
int runFreshChild(bool atOnce)
{
    int argc = 1;
    char name[] = "bench_club_map";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    AppConfig::shared().setOverride(MapSettings::kTileUrl, "http://127.0.0.1:9/{z}/{x}/{y}.png");
    const ZRDataItem::Ptr list = spreadClubs(kClubs);
    auto window = std::make_unique<Window>();
    auto *first = new ViewController;
    window->setRootViewController(new NavigationController(first));
    QElapsedTimer sinceScreen;
    NextPaint::watch(first->view(), window.get(), [&sinceScreen] {
        sinceScreen.start();
        WebEngineWarmUp::start();
    });
    window->makeKeyAndVisible();
    if (!turnUntil([&] { return sinceScreen.isValid(); }, 60000))
        return 1;
    const int openAfterMs = atOnce ? 0 : kOpenAfterMs;
    bool due = false;
    QTimer::singleShot(std::max<qint64>(0, openAfterMs - sinceScreen.elapsed()), Qt::PreciseTimer,
        window.get(), [&due] { due = true; });
    if (!turnUntil([&] { return due; }, 60000, 5))
        return 1;
    const bool warmedUp = WebEngineWarmUp::instance() && WebEngineWarmUp::instance()->isDone();
    // From the planned moment: the push may come late on a busy main thread.
    const double lateMs = std::max(0.0, sinceScreen.nsecsElapsed() / 1e6 - openAfterMs);
    const double openMs = showMap(*window, list);
    window.reset();
    SingletonRegistry::destroy<ClubMapPage>();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    if (openMs < 0)
        return 1;
    std::printf("%.3f %d\n", lateMs + openMs, warmedUp ? 1 : 0);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct FreshOpen
{
    double openMs = 0;
    bool warmedUp = false;
};

std::optional<FreshOpen> freshOpen(bool atOnce)
{
    // Busy from before the program starts until the pins are drawn.
    BusyMachine busy;
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("/proc/self/exe"),
        { QStringLiteral("--child=fresh-map"),
            atOnce ? QStringLiteral("at-once") : QStringLiteral("after-2s") });
    if (!child.waitForFinished(400000)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 2)
        return std::nullopt;
    return FreshOpen { fields[0].toDouble(), fields[1] == "1" };
}

// range(0): the map pushed 2 s after the first screen painted (0), or at
// once after it (1).
void BM_MapFirstOpenFreshProcess(benchmark::State &state)
{
    const bool atOnce = state.range(0) == 1;
    int warmedUp = 0;
    for (auto _ : state) {
        const std::optional<FreshOpen> run = freshOpen(atOnce);
        if (!run) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(run->openMs / 1e3);
        warmedUp += run->warmedUp ? 1 : 0;
    }
    state.counters["warmed_up_by_the_push"] = warmedUp;
    state.SetLabel(atOnce ? "every processor busy, pushed at once after the first screen"
                          : "every processor busy, pushed 2 s after the first screen");
}
// Eleven processes each, interleaved with the other benchmarks' repetitions.
BENCHMARK(BM_MapFirstOpenFreshProcess)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (argc == 3 && std::string(argv[1]) == "--child=fresh-map")
        return runFreshChild(std::string(argv[2]) == "at-once");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    // Tiles from a port where nothing listens: refused at once.
    AppConfig::shared().setOverride(MapSettings::kTileUrl, "http://127.0.0.1:9/{z}/{x}/{y}.png");
    // Nine repetitions of one open each (eleven processes for the fresh
    // ones), in a random order.
    const int result = benchsummary::run(argc, argv,
        { { "club map: 5,000 markers, first open in a fresh process pushed 2 s after the first screen, every "
            "processor busy",
              { "BM_MapFirstOpenFreshProcess/0" }, {}, {}, 1000, 0 },
            { "club map: 5,000 markers, first open in a fresh process pushed at once after the first screen, "
              "every "
              "processor busy (no goal)",
                { "BM_MapFirstOpenFreshProcess/1" } },
            { "club map: 5,000 markers, first open, engine started by another page",
                { "BM_MapFirstOpen5000Markers" }, { "BM_MapFirstOpenWithoutMarkers" },
                "the first open without markers", 1000, 0 },
            { "club map: 5,000 markers, second open", { "BM_MapSecondOpen5000Markers" }, {}, {}, 200, 0 },
            { "clubs nearby: list of 5,000 bound and painted", { "BM_NearbyListOf5000" }, {}, {}, 10, 0 } },
        9, true);
    g_mapWindow.reset();
    // The kept map page goes while the application is still there.
    SingletonRegistry::destroy<ClubMapPage>();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    return result;
}
