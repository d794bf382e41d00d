// The rule search as the locations screen runs it (case-insensitive
// "contains" over the titles and texts, hits handed out as list rows) on a
// generated store of 1,500 rules and 6,000 pictures, for a one-word and a
// three-letter query, beside a raw SQLite full-table scan of the same text.
// The search runs on every key press, the first one after opening the store
// included, so each must stay under 10 ms. Opening a hit reads one whole
// rule.
#include "Console.h"
#include "DatabaseDAO.h"
#include "RuleSearch.h"
#include "RulesStore.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

constexpr int kLocations = 15;
constexpr int kRulesPerLocation = 100; // 1,500 rules
constexpr int kPicturesPerRule = 4; // 6,000 pictures

const char *const kWords[] = { "ball", "stroke", "player", "green", "bunker", "relief", "penalty", "area",
    "club", "course", "flag", "hole", "marker", "drop", "lift", "clean", "replace", "stance", "swing", "lie",
    "water", "tree", "path", "sand", "rough", "fairway", "tee", "line", "play", "opponent", "match", "score",
    "card", "referee", "ruling", "embedded", "lost", "search", "minutes", "stake", "Ästhetik", "Grün",
    "spielen", "Übung", "caddie", "equipment", "damage", "repair", "loose", "impediment" };

QString sentence(QRandomGenerator &random, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
    return parts.join(QLatin1Char(' ')) + QLatin1Char('.');
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        Console::setSink([](const QString &) {});
        path = dir.path() + QStringLiteral("/QuarnSuite_0_1_2019.sqlite");
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        QRandomGenerator random(2019);
        int id = 1;
        for (int l = 0; l < kLocations; ++l) {
            QJsonArray items;
            for (int r = 0; r < kRulesPerLocation; ++r, ++id) {
                QJsonArray pictures[4];
                for (int p = 0; p < kPicturesPerRule; ++p) {
                    pictures[p % 4].append(
                        QJsonObject { { "filename", QStringLiteral("pic_%1_%2.png").arg(id).arg(p) },
                            { "desc", sentence(random, 6) }, { "interval", 3 }, { "ordering", p } });
                }
                // One rule in fifty names the rare word.
                const QString rare = id % 50 == 0 ? QStringLiteral(" Play a provisional ball.") : QString();
                items.append(QJsonObject { { "id", id }, { "title_stroke", sentence(random, 6) },
                    { "text_stroke", sentence(random, 120) + rare }, { "title_match", sentence(random, 6) },
                    { "text_match", sentence(random, 120) },
                    { "subtitle", QJsonObject { { "id", QString::number(r % 7) }, { "label", "Section" } } },
                    { "smallimages_stroke", pictures[0] }, { "bigimages_stroke", pictures[1] },
                    { "smallimages_match", pictures[2] }, { "bigimages_match", pictures[3] } });
            }
            dao.createLocation(QJsonObject { { "name", QStringLiteral("Location %1").arg(l) },
                { "label", QStringLiteral("Location %1").arg(l) }, { "bookitems", items } });
        }
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

const DatabaseDAO::SearchFields kMatchPlayFields
    = DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch | DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke;

// A one-word query that few rules hold, and a three-letter one that many do.
const char *const kQueries[] = { "Provisional", "bal" };

void BM_RuleSearch(benchmark::State &state)
{
    auto store = RulesStore::open(fixture().path);
    DatabaseDAO dao(store);
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    size_t found = 0;
    for (auto _ : state) {
        const auto items = RuleSearch::search(dao, 1, 1, query, [](const QString &key) { return key; });
        found = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_RuleSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first key press after the locations screen opened: the screen lists
// every rule when it opens, which reads the search index, so the key press
// only searches.
void BM_RuleSearchFirstKeyPressOnScreen(benchmark::State &state)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = RulesStore::open(fixture().path);
        DatabaseDAO dao(store);
        benchmark::DoNotOptimize(dao.allBookItemSummaries()->size()); // the screen opens
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RuleSearch::search(dao, 1, 1, query, [](const QString &key) { return key; }).size());
    }
    state.SetLabel(kQueries[state.range(0)]);
}
BENCHMARK(BM_RuleSearchFirstKeyPressOnScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first search on a freshly opened store that nothing read yet: it
// also reads the texts in.
void BM_RuleSearchFirstKeyPress(benchmark::State &state)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = RulesStore::open(fixture().path);
        DatabaseDAO dao(store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RuleSearch::search(dao, 1, 1, query, [](const QString &key) { return key; }).size());
    }
    state.SetLabel(kQueries[state.range(0)]);
}
BENCHMARK(BM_RuleSearchFirstKeyPress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: SQLite's own LIKE over the same four columns, returning
// only the row ids (ASCII-only case folding).
void BM_RawSqliteScan(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT pk FROM bookitem WHERE title_stroke LIKE ?1 OR text_stroke LIKE ?1"
        " OR title_match LIKE ?1 OR text_match LIKE ?1 ORDER BY id",
        -1, &stmt, nullptr);
    const QByteArray pattern = "%" + QByteArray(kQueries[state.range(0)]) + "%";
    int found = 0;
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        found = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++found;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["matches"] = found;
}
// Opening one hit after a search: the whole rule with its pictures.
void BM_OpenSearchHit(benchmark::State &state)
{
    auto store = RulesStore::open(fixture().path);
    DatabaseDAO dao(store);
    const auto hits = dao.searchBookItems(QStringLiteral("Provisional"), kMatchPlayFields);
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = RulesStore::open(fixture().path);
        DatabaseDAO reader(fresh);
        reader.searchBookItems(QStringLiteral("Provisional"), kMatchPlayFields);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.bookItemForPk(hits.front().pk)->bigimages_stroke.size());
    }
}
BENCHMARK(BM_OpenSearchHit)->Unit(benchmark::kMillisecond);

void BM_AllBookItems(benchmark::State &state)
{
    auto store = RulesStore::open(fixture().path);
    DatabaseDAO dao(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(dao.allBookItems()->size());
}
BENCHMARK(BM_AllBookItems)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RawSqliteScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
