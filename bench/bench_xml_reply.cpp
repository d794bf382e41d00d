// Records from club search replies of 500 to 50,000 clubs, warm; goal <= 3x a bare XML pass.
//
// Building records from club search replies of 500, 5,000 and 50,000 clubs
// (up to some 33 MB of XML) next to a bare QXmlStreamReader pass over the
// same bytes, which only reads every token (the baseline). The replies are
// built before anything is timed. Goal: the records pass at most 3 times
// the bare pass, from the medians of five repetitions run in a random
// interleaved order, so load on the machine falls on both sides.

#include "BenchClubReply.h"
#include "BenchSummary.h"
#include "ZRDataItemDownloader.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <map>

namespace {

const int kSizes[] = { 500, 5000, 50000 };

QByteArray makeReply(int clubs)
{
    return BenchClubReply::clubs(clubs, "https://127.0.0.1:8443/directory/logos/");
}

// Every reply, built in main before the first timed pass.
std::map<int, QByteArray> g_replies;

const QByteArray &reply(int clubs)
{
    return g_replies.at(clubs);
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

void BM_BareXmlPass(benchmark::State &state)
{
    const QByteArray &bytes = reply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareParse(bytes));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_BareXmlPass)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReplyToRecords(benchmark::State &state)
{
    const QByteArray &bytes = reply(int(state.range(0)));
    int records = 0;
    for (auto _ : state) {
        const ZRDataItem::Ptr root = ZRDataItemDownloader::parse(bytes, {});
        records = root ? root->numberOfChilds() : -1;
        benchmark::DoNotOptimize(root);
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_ReplyToRecords)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<benchsummary::Goal> goals;
    for (int clubs : kSizes) {
        g_replies[clubs] = makeReply(clubs);
        const std::string size = std::to_string(clubs);
        goals.push_back({ "club search reply to records, " + size + " clubs", { "BM_ReplyToRecords/" + size },
            { "BM_BareXmlPass/" + size }, "bare QXmlStreamReader pass over the same bytes", 0, 3.0 });
    }
    return benchsummary::run(argc, argv, goals, 5, true);
}
