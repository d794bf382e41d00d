// Typing a score on the round screen: each entry recomputes the player's
// points and totals and writes the whole round file. Compare one entry with
// its save against the recomputation alone.

#include "BenchRound.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kPlayers = BenchRound::kPlayers;

// A started 18-hole round with four players in a fresh sandbox.
struct Round : BenchRound
{
    Round()
        : BenchRound(true)
    {
        SCRoundDC::sharedInstanceOf().startRound();
    }
};

// The gross for entry i: hole by hole, each player in turn, par give or take.
qint64 grossFor(int i)
{
    return 3 + (i * 7) % 5;
}

void BM_EnterScoreWithSave(benchmark::State &state)
{
    Round fixture;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    int i = 0;
    for (auto _ : state) {
        const int entry = i++ % (kPlayers * 18);
        round.changeBruttoValue(grossFor(i), entry % kPlayers, entry / kPlayers);
    }
    state.SetLabel("one entry: recompute + save of the round file");
}
BENCHMARK(BM_EnterScoreWithSave)->Unit(benchmark::kMillisecond);

void BM_EnterFullRound(benchmark::State &state)
{
    Round fixture;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    for (auto _ : state) {
        for (int hole = 0; hole < 18; ++hole)
            for (int p = 0; p < kPlayers; ++p)
                round.changeBruttoValue(grossFor(hole * kPlayers + p), p, hole);
    }
    state.SetItemsProcessed(state.iterations() * kPlayers * 18);
    state.SetLabel("72 entries, each saved");
}
BENCHMARK(BM_EnterFullRound)->Unit(benchmark::kMillisecond);

void BM_RecomputeOnly(benchmark::State &state)
{
    Round fixture;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const SCScoring::HolesInPlay holes { round.startingHoleNumber(), round.endingHoleNumber(),
        round.numberOfHoles() };
    SCScoring::PlayerRow row;
    for (int h = 0; h < 18; ++h)
        row[h] = round.pointsForPlayerAtIndex(0, h);
    int i = 0;
    for (auto _ : state) {
        const int hole = i++ % 18;
        SCScoring::enterGross(row[hole], double(grossFor(i)));
        SCScoring::calculateSummaryPoints(row, holes);
        benchmark::DoNotOptimize(row);
    }
    state.SetLabel("one entry: recompute only");
}
BENCHMARK(BM_RecomputeOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
