// The documents of a finished four-player 18-hole round: CSV, screen HTML,
// print HTML and the sheet's PNG, each beside the arithmetic alone. Aim: all
// four documents under 100 ms together (BM_AllFourDocuments).

#include "BenchRound.h"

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

QByteArray png(const ScorecardModel &model)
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_played.reset();
    return 0;
}
