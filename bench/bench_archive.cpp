// Archiving a 4-player round and opening a 500-round archive list, warm process; goals < 200 ms and < 100 ms.
//
// Archiving a finished four-player 18-hole round (the sheet's picture, the
// screen, print and CSV documents, the round's copy and the record), and
// opening the archive list when it holds 500 rounds. Aims: archiving under
// 200 ms (BM_ArchiveRound), the list of 500 rounds on screen under 100 ms
// (BM_OpenArchiveList500: the list read from its file, the screen built,
// laid out and drawn once).

#include "BenchRound.h"
#include "BenchSummary.h"

#include "Animations.h"
#include "Clock.h"
#include "Executor.h"
#include "NavigationController.h"
#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundArchiveVC.h"
#include "ScorecardArchiver.h"
#include "Window.h"
#include "ZRRecordKeys.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kArchivedRounds = 500;

void playRound()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.playersSortedWithIndex();
    round.startRound();
    for (int h = 0; h < 18; ++h)
        for (int p = 0; p < BenchRound::kPlayers; ++p) {
            round.changeBruttoValue(3 + (h * 7 + p) % 5, p, h);
            round.changeStatCountValue(2, p, h, 3);
        }
    round.flush();
}

void BM_ArchiveRound(benchmark::State &state)
{
    BenchRound setup;
    playRound();
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    for (auto _ : state) {
        const QString id = ScorecardArchiver::archive(SCRoundDC::sharedInstanceOf());
        state.PauseTiming();
        if (id.isEmpty()) {
            state.SkipWithError("not archived");
            break;
        }
        // The next round archives into the same list as this one did.
        archive.deleteRecord(archive.recordAtIndex(0));
        SCArchiveFiles::remove(id);
        state.ResumeTiming();
    }
    state.SetLabel("4 players, 18 holes");
}
BENCHMARK(BM_ArchiveRound)->Unit(benchmark::kMillisecond);

// The archive list file of 500 rounds, as archiving leaves it.
void writeArchiveList()
{
    const ZRDataItem::Ptr list = ZRDataItem::create();
    const QDateTime start = Clock::now();
    for (int i = 0; i < kArchivedRounds; ++i) {
        const ZRDataItem::Ptr record = ZRDataItem::create();
        record->addStringProperty(SCRecordKeys::kTitle, QStringLiteral("Sample Golf Club %1").arg(i % 40));
        record->addStringProperty(SCRecordKeys::kSubtitle, QStringLiteral("Championship"));
        record->addStringProperty(SCRecordKeys::kInfo, QStringLiteral("14.06.2026 10:%1").arg(i % 60));
        record->addStringProperty(SCRecordKeys::kScorecardImageId,
            QStringLiteral("6F1C2A3B-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        record->addDateProperty(SCRecordKeys::kAddedDate, start.addSecs(-3600 * i));
        record->addStringProperty(SCRecordKeys::kObjectId, QStringLiteral("0"));
        record->addDateProperty(QStringLiteral("UpdateDate"), start.addSecs(-3600 * i));
        list->addChild(record);
    }
    list->save(QStringLiteral("gameArchive"));
}

void BM_OpenArchiveList500(benchmark::State &state)
{
    BenchRound setup;
    writeArchiveList();
    Animations::setEnabled(false);
    for (auto _ : state) {
        Window window;
        window.resize(390, 844);
        auto *list = new SCRoundArchiveVC;
        window.setRootViewController(new NavigationController(list));
        window.makeKeyAndVisible();
        QApplication::processEvents();
        // Drawn once, as the first frame on screen.
        benchmark::DoNotOptimize(window.grab());
        if (SCRoundArchiveDC::sharedInstanceOf().numberOfRecords() != kArchivedRounds) {
            state.SkipWithError("the list did not read");
            break;
        }
        state.PauseTiming();
        window.setRootViewController(nullptr);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("500 rounds");
}
BENCHMARK(BM_OpenArchiveList500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = benchsummary::run(argc, argv,
        { { "archiving a 4-player round", { "BM_ArchiveRound" }, {}, {}, 200.0 },
            { "opening the archive list of 500 rounds", { "BM_OpenArchiveList500" }, {}, {}, 100.0 } },
        3);
    Executor::shared().stop(std::chrono::seconds(2));
    return result;
}
