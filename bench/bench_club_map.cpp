// Club map with 5,000 markers from data to drawn map, and the nearby list of 5,000, warm process; goals < 1 s and < 10 ms.
//
// The club map and the clubs-nearby list with 5,000 clubs.
//
// Map: a result list of 5,000 clubs spread over Europe, from pushing the
// map screen to the page saying its pins are drawn (the page, the map
// library, the 5,000 markers with their pictures and labels, and two
// frames), next to the same screen with an empty list. Every pin is drawn
// on its own with its number of holes, as the screen asks; no clustering.
// Tiles come from a server that answers nothing, so the network is not
// measured. Aim: under 1 s.
//
// Nearby: a reply of 5,000 clubs, nearest first, bound to the list: the
// table reloaded and its visible rows filled and painted. Aim: under 10 ms.

#include "BenchClubReply.h"
#include "BenchSummary.h"
#include "DirectoryKeys.h"
#include "Executor.h"
#include "MapSettings.h"
#include "NavigationController.h"
#include "SCNearestPlaceVC.h"
#include "SCPlaceMapController.h"
#include "Sandbox.h"
#include "TableView.h"
#include "Window.h"
#include "ZRDataItemDownloader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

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
    return drawn ? ms : -1;
}

// Made on first use, gone before the application.
std::unique_ptr<Window> g_mapWindow;

Window &mapWindow()
{
    if (!g_mapWindow) {
        g_mapWindow = std::make_unique<Window>();
        g_mapWindow->setRootViewController(new NavigationController(new ViewController));
        g_mapWindow->makeKeyAndVisible();
        // One warm-up: the engine's own start is not measured.
        showMap(*g_mapWindow, ZRDataItem::create());
    }
    return *g_mapWindow;
}

void mapBenchmark(benchmark::State &state, int clubs)
{
    const ZRDataItem::Ptr list = clubs > 0 ? spreadClubs(clubs) : ZRDataItem::create();
    Window &window = mapWindow();
    for (auto _ : state) {
        const double ms = showMap(window, list);
        if (ms < 0) {
            state.SkipWithError("the map did not draw its pins");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void BM_MapWith5000Markers(benchmark::State &state)
{
    mapBenchmark(state, kClubs);
}
BENCHMARK(BM_MapWith5000Markers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MapWithoutMarkers(benchmark::State &state)
{
    mapBenchmark(state, 0);
}
BENCHMARK(BM_MapWithoutMarkers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    // Tiles from a port where nothing listens: refused at once.
    AppConfig::shared().setOverride(MapSettings::kTileUrl, "http://127.0.0.1:9/{z}/{x}/{y}.png");
    const int result = benchsummary::run(argc, argv,
        { { "club map: 5,000 markers, data to drawn map", { "BM_MapWith5000Markers" },
              { "BM_MapWithoutMarkers" }, "the map without markers", 1000, 0 },
            { "clubs nearby: list of 5,000 bound and painted", { "BM_NearbyListOf5000" }, {}, {}, 10, 0 } });
    g_mapWindow.reset();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    return result;
}
