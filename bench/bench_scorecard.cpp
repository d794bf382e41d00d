// Typing a score on the round screen, warm; goal < 2 ms for the part the user waits for.
//
// Typing a score on the round screen: each entry recomputes the player's
// points and totals in memory and hands the write of the whole round file to
// the executor. Goal: the call the user waits for stays under 2 ms. Also
// measured: an entry with its write finished (what one entry cost before the
// write moved off the caller), and the recomputation alone.

#include "BenchRound.h"
#include "BenchSummary.h"
#include "Executor.h"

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

// Entries one by one, each written before the next; `wait` false times the
// call alone, true the call with its write.
void enterOneByOne(benchmark::State &state, bool wait)
{
    Round fixture;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    int i = 0;
    for (auto _ : state) {
        const int entry = i++ % (kPlayers * 18);
        round.changeBruttoValue(grossFor(i), entry % kPlayers, entry / kPlayers);
        if (wait) {
            round.flush();
            continue;
        }
        state.PauseTiming();
        Executor::shared().waitForIdle(std::chrono::seconds(10));
        state.ResumeTiming();
    }
}

void BM_EnterScore(benchmark::State &state)
{
    enterOneByOne(state, false);
    state.SetLabel("one entry as the user waits for it; its save runs in the background");
}
BENCHMARK(BM_EnterScore)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_EnterScoreWithSave(benchmark::State &state)
{
    enterOneByOne(state, true);
    state.SetLabel("one entry with its save written");
}
BENCHMARK(BM_EnterScoreWithSave)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_EnterFullRound(benchmark::State &state)
{
    Round fixture;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    for (auto _ : state) {
        for (int hole = 0; hole < 18; ++hole)
            for (int p = 0; p < kPlayers; ++p)
                round.changeBruttoValue(grossFor(hole * kPlayers + p), p, hole);
    }
    round.flush();
    state.SetItemsProcessed(state.iterations() * kPlayers * 18);
    state.SetLabel("72 entries in a row, saves coalesced");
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
    return benchsummary::run(argc, argv,
        { { "score entry, the part the user waits for", { "BM_EnterScore" }, { "BM_EnterScoreWithSave" },
            "entry with its save written", 2.0 } });
}
