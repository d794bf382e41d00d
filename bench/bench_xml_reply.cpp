// Building records from club search replies of 500, 5,000 and 50,000 clubs
// (up to some 33 MB of XML) next to a bare QXmlStreamReader pass over the
// same bytes, which only reads every token (the baseline). The replies are
// built before anything is timed. Goal: the records pass at most 3 times
// the bare pass, from the medians.

#include "BenchSummary.h"
#include "ZRDataItemDownloader.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <map>

namespace {

const int kSizes[] = { 500, 5000, 50000 };

QByteArray element(const char *name, const QByteArray &value)
{
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

QByteArray makeReply(int clubs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n<statuscode>0</statuscode>\n";
    for (int n = 0; n < clubs; ++n) {
        const QByteArray id = QByteArray::number(10000 + n);
        xml += "<item>" + element("id", id) + element("full_official_name", "Sample Golf Club Number " + id)
            + element("thumbnail", "https://127.0.0.1:8443/directory/logos/" + id + ".jpg")
            + element("address_1", "Fairway Road " + QByteArray::number(n % 200)) + element("address_2", "")
            + element("address_3", "") + element("zip_code", QByteArray::number(10000 + n % 89999))
            + element("city_town", "Sampleton") + element("city_place_state", "12345 Sampleton")
            + element("state_province", "North")
            + element("country", n % 3 ? "Germany" : "Sverige &amp; Norge")
            + element("phone", "+49 511 123 456") + element("email", "office" + id + "@golf.example")
            + element("website", "www.golf" + id + ".example") + element("nTotal_Holes", n % 2 ? "18" : "9")
            + element("latitude", "52.375900") + element("longitude", "9.732000")
            + element("distance", QByteArray::number(n % 97) + ".4") + "</item>\n";
    }
    return xml + "</container>\n";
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
    return benchsummary::run(argc, argv, goals, 3);
}
