// GPS position updates through the screen model and the shown screen, warm; goal < 16 ms an update.
//
// Position updates on the GPS tab: 10,000 fixes of a walk fed through the GPS
// screen's model (distances to the green in the user's unit, texts and the
// watch feed), through the shown screen itself (labels and fonts too), and
// the bare distance computation beside them. Target: an update well under
// one frame (16 ms), so the screen follows the player without lag. Runs on
// the offscreen platform unless a display is set.

#include "../tests/gps/GpsFixture.h"

#include "Animations.h"
#include "AppConfig.h"
#include "BenchSummary.h"
#include "GPSViewController.h"
#include "GpsMath.h"
#include "GpsScreenModel.h"
#include "NavigationController.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "Window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kUpdates = 10000;

// A sandbox with the sample course chosen for the round, metres.
struct GpsRound
{
    QTemporaryDir dir;
    GpsRound()
    {
        Sandbox::setRoot(dir.path());
        Sandbox::createStandardFolders();
        SingletonRegistry::resetAll();
        GpsFixture::chooseCourse();
        GpsFixture::setUnit(QStringLiteral("Meter"));
        // No position source: the benchmark hands the fixes over itself.
        AppConfig::shared().setOverride(
            ZRLocationController::kAuthorizationSetting, QStringLiteral("denied"));
    }
    ~GpsRound() { SingletonRegistry::resetAll(); }
};

// The i-th fix of a walk towards hole 1's green, one metre a step.
GeoPosition fix(int i)
{
    GeoPosition p;
    p.latitude = 52.373 + (i % 2000) * 0.000009;
    p.longitude = 9.738;
    p.horizontalAccuracy = 5 + i % 60;
    p.timestamp = QDateTime::currentDateTimeUtc();
    return p;
}

void BM_ScreenModelUpdate(benchmark::State &state)
{
    GpsRound round;
    GpsScreenModel model;
    model.willAppear();
    model.didAppear();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.location(fix(i++)));
        benchmark::DoNotOptimize(model.distances().center);
    }
}
BENCHMARK(BM_ScreenModelUpdate)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

void BM_ShownScreenUpdate(benchmark::State &state)
{
    GpsRound round;
    Animations::setEnabled(false);
    auto *window = new Window;
    auto *screen = new GPSViewController;
    window->setRootViewController(new NavigationController(screen));
    window->resize(390, 844);
    window->makeKeyAndVisible();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        screen->location(fix(i++));
        // What a frame would paint.
        QApplication::processEvents();
    }
    delete window;
    QApplication::processEvents();
}
BENCHMARK(BM_ShownScreenUpdate)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

// The three distances alone, with their texts.
void BM_BareDistances(benchmark::State &state)
{
    const double greens[3][2] { { 52.37578, 9.738 }, { 52.3759, 9.738 }, { 52.37602, 9.738 } };
    int i = 0;
    for (auto _ : state) {
        const GeoPosition p = fix(i++);
        for (const auto &g : greens)
            benchmark::DoNotOptimize(
                GpsMath::distanceText(GpsMath::distanceMetres(p.latitude, p.longitude, g[0], g[1])));
    }
}
BENCHMARK(BM_BareDistances)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string baseline = "the three distances and texts alone";
    return benchsummary::run(argc, argv,
        { { "GPS position update, screen model", { "BM_ScreenModelUpdate" }, { "BM_BareDistances" }, baseline,
              16.0 },
            { "GPS position update, shown screen", { "BM_ShownScreenUpdate" }, { "BM_BareDistances" },
                baseline, 16.0 } },
        3);
}
