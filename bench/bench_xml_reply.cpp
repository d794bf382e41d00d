// Building records from a large club search reply (5,000 clubs, several MB
// of XML) next to a bare QXmlStreamReader pass over the same bytes, which
// only reads every token. The records pass reports its time as a multiple
// of the bare pass ("x_bare"); it should stay below 3.

#include "BenchClubReply.h"
#include "ZRDataItemDownloader.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr int kClubs = 5000;

const QByteArray &reply()
{
    static const QByteArray bytes = BenchClubReply::clubs(kClubs, "https://127.0.0.1:8443/directory/logos/");
    return bytes;
}

qint64 bareParse(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return reader.hasError() ? -1 : tokens;
}

double bareMilliseconds()
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(bareParse(reply()));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void BM_BareXmlPass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareParse(reply()));
    state.counters["bytes"] = double(reply().size());
}
BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);

void BM_ReplyToRecords(benchmark::State &state)
{
    const double bare = bareMilliseconds();
    double best = 1e9;
    int records = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ZRDataItem::Ptr root = ZRDataItemDownloader::parse(reply(), {});
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        records = root ? root->numberOfChilds() : -1;
        benchmark::DoNotOptimize(root);
    }
    state.counters["records"] = records;
    state.counters["bare_ms"] = bare;
    state.counters["x_bare"] = best / bare;
}
BENCHMARK(BM_ReplyToRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
