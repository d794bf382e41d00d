// Building records from a large club search reply (5,000 clubs, several MB
// of XML) next to a bare QXmlStreamReader pass over the same bytes, which
// only reads every token. The records pass reports its time as a multiple
// of the bare pass ("x_bare"); it should stay below 3.

#include "ZRDataItemDownloader.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr int kClubs = 5000;

QByteArray element(const char *name, const QByteArray &value)
{
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

const QByteArray &reply()
{
    static const QByteArray bytes = [] {
        QByteArray xml
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n<statuscode>0</statuscode>\n";
        for (int n = 0; n < kClubs; ++n) {
            const QByteArray id = QByteArray::number(10000 + n);
            xml += "<item>" + element("id", id)
                + element("full_official_name", "Sample Golf Club Number " + id)
                + element("thumbnail", "https://127.0.0.1:8443/directory/logos/" + id + ".jpg")
                + element("address_1", "Fairway Road " + QByteArray::number(n % 200))
                + element("address_2", "") + element("address_3", "")
                + element("zip_code", QByteArray::number(10000 + n % 89999))
                + element("city_town", "Sampleton") + element("city_place_state", "12345 Sampleton")
                + element("state_province", "North")
                + element("country", n % 3 ? "Germany" : "Sverige &amp; Norge")
                + element("phone", "+49 511 123 456") + element("email", "office" + id + "@golf.example")
                + element("website", "www.golf" + id + ".example")
                + element("nTotal_Holes", n % 2 ? "18" : "9") + element("latitude", "52.375900")
                + element("longitude", "9.732000") + element("distance", QByteArray::number(n % 97) + ".4")
                + "</item>\n";
        }
        return xml + "</container>\n";
    }();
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
