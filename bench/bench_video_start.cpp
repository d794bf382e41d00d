// Video start on a rule page, press to first frame, first (cold plugin) and later (warm); goal <= 1.5x QMediaPlayer alone.
//
// Video start on a rule page: from the press (the page's player view asked
// to play a packaged video) to the first frame shown, beside QMediaPlayer
// alone on the same file in a plain video widget (the baseline). Goal: at
// most 1.5 times the baseline, from the medians. Each side's clock runs
// from making its view to its first frame; closing the player afterwards
// is left out on both sides. The first start in the
// process also loads the multimedia plugin, as the first video of a run
// does; later starts reuse it. Nine repetitions of three starts run in a
// random interleaved order, so the plugin's load and the machine's load
// fall on either side alike.

#include "BenchSummary.h"
#include "Bundle.h"
#include "PlayerView.h"
#include "VideoPlayer.h"

#include <QApplication>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <functional>

namespace {

QString videoFile()
{
    return Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm"));
}

bool waitUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_RulePagePlayer(benchmark::State &state)
{
    for (auto _ : state) {
        // Timed by hand: from the view made to its first painted frame.
        // Closing the video afterwards is not part of starting it.
        QElapsedTimer clock;
        clock.start();
        PlayerView view;
        view.resize(390, 300);
        view.show();
        // The app paints the frames in a view of its own (a QVideoWidget's
        // native window would cover the controls): the first frame it
        // painted, a little later than the baseline's first frame received.
        auto *widget = view.findChild<QWidget *>(QStringLiteral("videoFrame"));
        if (!widget) {
            state.SkipWithError("no video view (multimedia plugin missing?)");
            return;
        }
        view.playFile(videoFile());
        if (!waitUntil([&] { return widget->property("framesPainted").toInt() > 0; }))
            state.SkipWithError("no frame");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_RulePagePlayer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_QMediaPlayerAlone(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QVideoWidget widget;
        widget.resize(390, 300);
        widget.show();
        QMediaPlayer player;
        QAudioOutput audio;
        player.setAudioOutput(&audio);
        player.setVideoOutput(&widget);
        bool frame = false;
        QObject::connect(widget.videoSink(), &QVideoSink::videoFrameChanged,
            [&](const QVideoFrame &f) { frame = frame || f.isValid(); });
        player.setSource(QUrl::fromLocalFile(videoFile()));
        player.play();
        if (!waitUntil([&] { return frame; }))
            state.SkipWithError("no frame");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_QMediaPlayerAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
        { { "video start, press to first frame", { "BM_RulePagePlayer" }, { "BM_QMediaPlayerAlone" },
            "QMediaPlayer alone in a plain video widget", 0, 1.5 } },
        9, true);
}
