// Keyword search screen with a 5,000-club reply, warm process; goals: list pass <= 3x the parse, scrolling < 16 ms a row (medians).
//
// The keyword search screen with a reply of 5,000 clubs: from the reply's
// bytes to a filled list on screen, next to parsing the same reply alone.
// The list pass reports its time as a multiple of the parse ("x_parse");
// aim: at most 3. A second benchmark scrolls the list row by row while
// thumbnails arrive (half the clubs have one in the cache, the others start
// a download each that the picture client refuses at once) and reports the time per
// row ("ms_per_row"; aim: under a frame, 16 ms).

#include "BenchClubReply.h"
#include "BenchSummary.h"
#include "ClubPictures.h"
#include "Executor.h"
#include "NavigationController.h"
#include "SCPlaceServerVC.h"
#include "Sandbox.h"
#include "Window.h"
#include "ZRDataItemDownloader.h"
#include "ZRTableView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kClubs = 5000;

// Addresses the picture client refuses (no request is made).
const QByteArray &reply()
{
    static const QByteArray bytes = BenchClubReply::clubs(kClubs, "ftp://127.0.0.1/logos/");
    return bytes;
}

struct Screen
{
    Window window;
    SCPlaceServerVC *search = nullptr;

    Screen()
    {
        search = new SCPlaceServerVC;
        window.setRootViewController(new NavigationController(search));
        window.makeKeyAndVisible();
        QApplication::processEvents();
    }

    // What the screen does with a search's reply on the main thread.
    void fill(const ZRDataItem::Ptr &root)
    {
        search->setSearch(root);
        search->dataWasUpdated();
        QApplication::processEvents();
    }
};

double parseMilliseconds()
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ZRDataItemDownloader::parse(reply(), {}));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void BM_ParseReplyAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZRDataItemDownloader::parse(reply(), {}));
}
BENCHMARK(BM_ParseReplyAlone)->Unit(benchmark::kMillisecond);

void BM_ReplyToFilledList(benchmark::State &state)
{
    Screen screen;
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        screen.fill(ZRDataItemDownloader::parse(reply(), {}));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = screen.search->tableView()->rowCount();
    state.counters["x_parse"] = best / parseMilliseconds();
}
BENCHMARK(BM_ReplyToFilledList)->Unit(benchmark::kMillisecond);

void BM_ScrollWhileThumbnailsArrive(benchmark::State &state)
{
    // Odd clubs have their thumbnail in the cache already.
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    for (int n = 1; n < 200; n += 2)
        ClubPictures::storeThumbnail(QString::number(10000 + n), logo);
    Screen screen;
    screen.fill(ZRDataItemDownloader::parse(reply(), {}));
    QScrollBar *bar = screen.search->tableView()->verticalScrollBar();
    const int step = screen.search->tableView()->rowHeight();
    double worst = 0;
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QApplication::processEvents();
        // The iteration's time is its mean time per row, for the median.
        const double before = total;
        const int rowsBefore = rows;
        for (int row = 0; row < 150; ++row) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + step);
            // A paint of the rows and whatever downloads ended meanwhile.
            screen.search->tableView()->viewport()->repaint();
            QApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            worst = std::max(worst, ms);
            total += ms;
            ++rows;
        }
        state.SetIterationTime((total - before) / std::max(rows - rowsBefore, 1) / 1e3);
    }
    state.counters["ms_per_row"] = total / std::max(rows, 1);
    state.counters["worst_row_ms"] = worst;
}
BENCHMARK(BM_ScrollWhileThumbnailsArrive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    // Medians of five repetitions: the list pass against the parse alone,
    // and the mean time per scrolled row.
    const int result = benchsummary::run(argc, argv,
        { { "keyword search: 5,000 clubs to a filled list", { "BM_ReplyToFilledList" },
              { "BM_ParseReplyAlone" }, "parsing the reply alone", 0, 3.0 },
            { "keyword search: scrolling while thumbnails arrive, per row",
                { "BM_ScrollWhileThumbnailsArrive" }, {}, {}, 16.0 } });
    Executor::shared().stop(std::chrono::seconds(2));
    return result;
}
