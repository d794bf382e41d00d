// Start-up: the time from the program's first step to ModulesReadyNotification
// on the offscreen platform, beside the time to show a bare Qt widget, in one
// run. Each launch runs in a fresh sandbox with the network off, so the rule
// book comes from the package as on a first offline start. The counter
// "webengine_processes" shows that no web engine was started on the way.
// Aim: the launch adds less than 150 ms to the bare widget.
#include "AppDelegate.h"
#include "AppLaunch.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "ProgramEntry.h"
#include "ResourceManager.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

namespace {

void pump(const std::function<bool()> &done, int milliseconds = 30000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds) {
        MainQueue::drain();
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// Child processes of this one whose name says web engine.
int webEngineProcesses()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self && text.contains("WebEngine"))
            ++count;
    }
    return count;
}

void BM_BareWidget(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget widget;
        widget.resize(390, 844);
        widget.show();
        pump([&] {
            return widget.isVisible() && widget.windowHandle() && widget.windowHandle()->isExposed();
        });
        benchmark::DoNotOptimize(widget.winId());
    }
}
BENCHMARK(BM_BareWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LaunchToModulesReady(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        SingletonRegistry::resetAll();
        ResourceManager::resetForTesting();
        qputenv("PINLORE_HOME", QFile::encodeName(root.path()));
        DeviceFacts device = DeviceInfo::current();
        device.preferredLanguages = { "de-DE" };
        device.countryCode = "DE";
        DeviceInfo::setCurrent(device);
        NetworkState::setForcedLevel(NetworkState::Unreachable);
        state.ResumeTiming();

        // What main() does, then the application object and its launch.
        Sandbox::init();
        UserDefaults::standard().setObject(QStringLiteral("bench@example.org"), "UserEmailId");
        ProgramEntry::prepare(UserDefaults::standard(), DeviceInfo::current(), &ZRSettings::sharedInstanceOf);
        RulesYearManager::registerDefaults();
        bool ready = false;
        NotificationCenter::defaultCenter().addObserver(
            &ready, AppLaunch::kModulesReadyNotification, [&ready](const Notification &) { ready = true; });
        {
            Application application([] { return std::make_unique<AppDelegate>(); });
            application.finishLaunching();
            application.becomeActive();
            pump([&] { return ready; });
            state.PauseTiming();
            NotificationCenter::defaultCenter().removeObserver(&ready);
            state.counters["webengine_processes"] = webEngineProcesses();
            if (!ready)
                state.SkipWithError("ModulesReadyNotification never came");
            pump([] { return false; }, 50); // let the end of start-up settle
        }
        SingletonRegistry::resetAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToModulesReady)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
