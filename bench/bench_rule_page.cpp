// Building the HTML of the sample rule with the most pictures (rule 3 of the
// 2023 sample: two small and three big pictures) at a phone's width, beside
// a plain read of a file holding the same bytes. Every page turn builds a
// page on the main thread, so one build should stay under 20 ms.
#include "Console.h"
#include "DatabaseDAO.h"
#include "Localization.h"
#include "RulePageBuilder.h"
#include "RulesStore.h"
#include "Sandbox.h"

#include "../tests/rules/SampleRulePictures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    rules::BookItem item;
    RulePageBuilder::Environment env;
    QString pagePath;
    qint64 pageBytes = 0;

    Fixture()
    {
        Console::setSink([](const QString &) {});
        // Pictures at the sizes a phone's cache holds ("@3x": 960×504 big,
        // 300×180 small).
        rulestest::writeSampleRulePictures(dir.path() + "/Caches");
        QFile feedFile(Sandbox::resources() + "/pinlore-content.json");
        feedFile.open(QIODevice::ReadOnly);
        const QJsonObject feed
            = QJsonDocument::fromJson(feedFile.readAll()).object().value("2023").toObject();
        auto store = RulesStore::open(dir.path() + "/r23.sqlite");
        DatabaseDAO dao(store);
        for (const QJsonValue location : feed.value("Locations").toArray())
            dao.createLocation(location);
        item = *dao.bookItemForId(3);

        env = RulePageBuilder::Environment::app();
        const QString caches = dir.path() + "/Caches/";
        env.readCachedPicture = [caches](const QString &name) {
            QFile file(caches + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        static Localization english(QStringLiteral("en"));
        env.translate = [](const QString &key) { return english.localizedString(key); };
        env.edition = 2;

        const QByteArray page = RulePageBuilder::build(item, { 2, 0, false, 390 }, env).toUtf8();
        pageBytes = page.size();
        pagePath = dir.path() + "/page.html";
        QFile out(pagePath);
        out.open(QIODevice::WriteOnly);
        out.write(page);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_BuildRulePage(benchmark::State &state)
{
    Fixture &f = fixture();
    const bool landscape = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RulePageBuilder::build(f.item, { 2, 0, landscape, landscape ? 844.0 : 390.0 }, f.env).size());
    state.SetLabel(landscape ? "rule 3, landscape 844 px" : "rule 3, portrait 390 px");
    state.counters["page_bytes"] = double(f.pageBytes);
}
// Wall-clock time: the big pictures are drawn on worker threads.
BENCHMARK(BM_BuildRulePage)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// For comparison: reading the finished page's bytes from a file.
void BM_ReadPageFile(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QFile file(f.pagePath);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QString::fromUtf8(file.readAll()).size());
    }
    state.counters["page_bytes"] = double(f.pageBytes);
}
BENCHMARK(BM_ReadPageFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
