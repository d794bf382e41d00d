// GPS updates, screen model and shown screen beside a bare distances label, warm; goal < 16 ms an update.
//
// Position updates on the GPS tab: 10,000 fixes of a walk fed through the GPS
// screen's model (distances to the green in the user's unit, texts and the
// watch feed) and through the shown screen itself (labels and fonts too).
// Target: an update well under one frame (16 ms), so the screen follows the
// player without lag. The shown screen's baseline is a bare QLabel in a
// window of the same size that shows the three distances (front, middle and
// back of the same green), computed with the same formula from the same
// fixes, its text set and painted per update the same way. The repetitions
// run in a random interleaved order, so load on the machine falls on both
// sides. Runs on the offscreen platform unless a display is set.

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
#include <QLabel>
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

// The baseline: the three distances of hole 1's green (front, middle, back,
// as the sample course has them) in a bare label, one line each.
void BM_BareLabelUpdate(benchmark::State &state)
{
    const double green[3][2] { { 52.37578, 9.738 }, { 52.3759, 9.738 }, { 52.37602, 9.738 } };
    QLabel label;
    label.resize(390, 844);
    label.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const GeoPosition p = fix(i++);
        QStringList lines;
        for (const auto &point : green)
            lines << QString::number(
                GpsMath::distanceMetres(p.latitude, p.longitude, point[0], point[1]), 'f', 0);
        label.setText(lines.join(QLatin1Char('\n')));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareLabelUpdate)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
        { { "GPS position update, screen model", { "BM_ScreenModelUpdate" }, {}, {}, 16.0 },
            { "GPS position update, shown screen", { "BM_ShownScreenUpdate" }, { "BM_BareLabelUpdate" },
                "bare label showing the three distances", 16.0 } },
        5, true);
}
