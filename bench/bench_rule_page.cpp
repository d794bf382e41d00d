// Building the HTML of the rule with the most pictures as the rule page does (drawn pictures served, not embedded), first build (cold pictures) and again (warm); goal < 16 ms each.
//
// Building the HTML of the sample rule with the most pictures (rule 3 of the
// 2023 sample: two small and three big pictures) at a phone's width, beside
// a plain read of a file holding the same bytes. Every page turn builds a
// page on the main thread, so one build should stay under one frame (16 ms),
// the first build of a page (pictures not drawn yet) as well as a page
// built again.
#include "BenchSummary.h"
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

        const QByteArray page = RulePageBuilder::build(item, { 2, 0, false, 390, {} }, env).toUtf8();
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
    const bool first = state.range(1) != 0;
    // The rule page serves the drawn pictures from its own origin; the
    // embedded form (each drawn picture encoded into the page) for comparison.
    const bool embedded = state.range(2) != 0;
    RulePageBuilder::Layout layout { 2, 0, landscape, landscape ? 844.0 : 390.0, {} };
    if (!embedded)
        layout.picturePath = QStringLiteral("/rulepage-1/");
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            RulePageBuilder::forgetDrawnPictures();
            state.ResumeTiming();
        }
        RulePageBuilder::Pictures served;
        benchmark::DoNotOptimize(RulePageBuilder::build(f.item, layout, f.env, &served).size());
    }
    state.SetLabel(std::string(landscape ? "rule 3, landscape 844 px" : "rule 3, portrait 390 px")
        + (first ? ", first build" : ", built again") + (embedded ? ", pictures embedded" : ""));
    state.counters["page_bytes"] = double(f.pageBytes);
}
// Wall-clock time: the big pictures are drawn on worker threads.
BENCHMARK(BM_BuildRulePage)
    ->Args({ 0, 1, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 0, 0, 0 })
    ->Args({ 1, 0, 0 })
    ->Args({ 0, 1, 1 })
    ->Args({ 1, 1, 1 })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
    const std::string baseline = "reading the finished page from a file";
    return benchsummary::run(argc, argv,
        { { "rule page build, portrait, first", { "BM_BuildRulePage/0/1/0" }, { "BM_ReadPageFile" }, baseline,
              16.0 },
            { "rule page build, landscape, first", { "BM_BuildRulePage/1/1/0" }, { "BM_ReadPageFile" },
                baseline, 16.0 },
            { "rule page build, portrait, again", { "BM_BuildRulePage/0/0/0" }, { "BM_ReadPageFile" }, baseline,
                16.0 },
            { "rule page build, landscape, again", { "BM_BuildRulePage/1/0/0" }, { "BM_ReadPageFile" },
                baseline, 16.0 } },
        3);
}
