// Scorecard documents of a 4-player round and the 8-player sheet PNG, warm; goals < 100 ms and < 50 ms.
//
// The documents of a finished four-player 18-hole round: CSV, screen HTML,
// print HTML and the sheet's PNG, each beside the arithmetic alone. Aims: all
// four documents under 100 ms together (BM_AllFourDocuments), the sheet's
// PNG of eight players under 50 ms (BM_Png8Players; baseline: the same
// picture through Qt's PNG encoder).

#include "BenchRound.h"
#include "BenchSummary.h"

#include "PngWriter.h"
#include "SCDocGenerator.h"
#include "SCScorecardSheet.h"
#include "SheetArithmetic.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include <memory>

namespace {

// A played round read once into the documents' model.
struct PlayedRound
{
    BenchRound setup;
    ScorecardModel model;

    PlayedRound()
    {
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        round.playersSortedWithIndex();
        round.startRound();
        for (int h = 0; h < 18; ++h)
            for (int p = 0; p < BenchRound::kPlayers; ++p) {
                round.changeBruttoValue(3 + (h * 7 + p) % 5, p, h);
                round.changeStatCountValue(2, p, h, 3);
            }
        model = ScorecardModel::fromRound(round);
    }
};

// Made on first use and dropped in main, while the application still lives.
std::unique_ptr<PlayedRound> g_played;

PlayedRound &played()
{
    if (!g_played)
        g_played = std::make_unique<PlayedRound>();
    return *g_played;
}

// The sheet's PNG as savePng makes it.
QByteArray png(const ScorecardModel &model)
{
    return PngWriter::encode(SCScorecardSheet(model).renderImage());
}

// The same with Qt's own PNG encoder, as before.
QByteArray qtPng(const ScorecardModel &model)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SCScorecardSheet(model).renderImage().save(&buffer, "PNG");
    return bytes;
}

void BM_Arithmetic(benchmark::State &state)
{
    const ScorecardModel &model = played().model;
    for (auto _ : state)
        for (const ScorecardPlayer &p : model.players)
            benchmark::DoNotOptimize(SheetArithmetic::compute(p, true));
}
BENCHMARK(BM_Arithmetic)->Unit(benchmark::kMicrosecond);

void BM_ModelFromRound(benchmark::State &state)
{
    played();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScorecardModel::fromRound(SCRoundDC::sharedInstanceOf()));
}
BENCHMARK(BM_ModelFromRound)->Unit(benchmark::kMicrosecond);

void BM_Csv(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SCDocGenerator::createCSVForScoreCard(played().model));
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMicrosecond);

void BM_ScreenHtml(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SCDocGenerator::createHtml(played().model));
}
BENCHMARK(BM_ScreenHtml)->Unit(benchmark::kMicrosecond);

void BM_PrintHtml(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SCDocGenerator::createHtmlForPrint(played().model));
}
BENCHMARK(BM_PrintHtml)->Unit(benchmark::kMicrosecond);

void BM_Png(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(png(played().model));
}
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);

// The sheet of eight players (the four of the round twice), as a PNG.
void BM_Png8Players(benchmark::State &state)
{
    ScorecardModel model = played().model;
    model.players += model.players;
    for (auto _ : state)
        benchmark::DoNotOptimize(png(model));
    state.SetLabel("8 players");
}
BENCHMARK(BM_Png8Players)->Unit(benchmark::kMillisecond);

void BM_QtPng8Players(benchmark::State &state)
{
    ScorecardModel model = played().model;
    model.players += model.players;
    for (auto _ : state)
        benchmark::DoNotOptimize(qtPng(model));
    state.SetLabel("8 players, Qt's PNG encoder");
}
BENCHMARK(BM_QtPng8Players)->Unit(benchmark::kMillisecond);

void BM_AllFourDocuments(benchmark::State &state)
{
    for (auto _ : state) {
        const ScorecardModel model = ScorecardModel::fromRound(SCRoundDC::sharedInstanceOf());
        benchmark::DoNotOptimize(SCDocGenerator::createCSVForScoreCard(model));
        benchmark::DoNotOptimize(SCDocGenerator::createHtml(model));
        benchmark::DoNotOptimize(SCDocGenerator::createHtmlForPrint(model));
        benchmark::DoNotOptimize(png(model));
    }
}
BENCHMARK(BM_AllFourDocuments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The sheet draws text, which needs a GUI application; no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int result = benchsummary::run(argc, argv,
        { { "scorecard sheet PNG, 8 players", { "BM_Png8Players" }, { "BM_QtPng8Players" },
              "the same sheet through Qt's PNG encoder", 50.0 },
            { "all four scorecard documents, 4 players", { "BM_AllFourDocuments" }, {}, {}, 100.0 } },
        3);
    g_played.reset();
    return result;
}
