// Rule search key presses, warm and cold (store just opened, first search ever, a fresh process typing "ball"
// and "relief" on the search screen), and every prefix of words of 3 to 8 letters typed; goal < 10 ms each at
// 1,500 and 15,000 rules, rows of a first search ever < 100 ms / < 1 s; at 150,000 rules < 100 ms a key
// press, rows < 5 s.
//
// The rule search as the locations screen runs it, on every key press, in
// both editions: 2019 ("contains" over the stored titles and texts) and 2023
// ("contains" over their translations), both ignoring case.
// Generated stores of 1,500 rules with 6,000 pictures (the sample size) and
// of 15,000 rules (10x); a rare word, a common three-letter text and one
// letter (the first key press types one). A key press is what the screen
// does: the hits, their grouping by location (and ordering ids in 2023),
// and the rows of one screenful.
//
// Typing: words of 3 to 8 letters typed a letter at a time, each prefix a
// key press as above on the same screen; timed is the slowest key press of
// the word (the median of that over the repetitions).
//
// Goal: every key press under 10 ms at both sizes. "First key press": a
// store just opened, its index prepared by a worker at the end of start-up
// as the app does. "First search ever": no index yet; the key press (the
// time the main thread spends on it) hands the search to a worker that
// reads every rule, as the screen's RuleSearchRunner does, while another
// worker builds the index; "rows" is the time until the worker's rows are
// back on the main thread: under 100 ms at 1,500 rules and 1 s at 15,000.
// Baseline: the scan of every rule's folded texts (or translations) that
// answered on the main thread before the index, on a warm store.
//
// "Fresh process": this program runs itself again, shows the locations
// screen of a 2023 store of 1,500 or 15,000 rules, and types a whole word
// into its search field, a key event a letter, each after the rows of the
// one before were painted: "ball" (in nearly every rule) or "relief". Each
// key press is timed from its key event until its rows are painted (index
// ready: built by an earlier run and prepared at the end of start-up) and,
// with no index yet (the first search ever, typed at once), until the key
// event has been handled and until its rows are painted; the slowest key
// press of the word counts. Medians and ranges over ten processes each.
//
// PINLORE_BENCH_RULES_150K=1 (scripts/bench.sh sets it) adds every case on
// a store of 150,000 rules (goals: usable, every key press under 100 ms,
// and the rows of a first search ever under 5 s); generating it and its
// index takes minutes.
#include "BenchSummary.h"
#include "TurnUntil.h"

#include "BookItemTextIndex.h"
#include "Console.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "Localization.h"
#include "LocationViewController.h"
#include "NavigationController.h"
#include "RuleHits.h"
#include "RuleSearch.h"
#include "RuleSearchAhead.h"
#include "RuleSearchIndex.h"
#include "RuleSearchIndexBuilder.h"
#include "RuleSearchRunner.h"
#include "RulesShell.h"
#include "RulesStore.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SearchBar.h"
#include "TableView.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <optional>

namespace {

constexpr int kRulesPerLocation = 100;
constexpr int kPicturesPerRule = 4;
constexpr int kSampleLocations = 15; // 1,500 rules
// The rows of the search screen's table on a large screen.
constexpr size_t kScreenful = 12;
constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;

const char *const kWords[] = { "ball", "stroke", "player", "green", "bunker", "relief", "penalty", "area",
    "club", "course", "flag", "hole", "marker", "drop", "lift", "clean", "replace", "stance", "swing", "lie",
    "water", "tree", "path", "sand", "rough", "fairway", "tee", "line", "play", "opponent", "match", "score",
    "card", "referee", "ruling", "embedded", "lost", "search", "minutes", "stake", "Ästhetik", "Grün",
    "spielen", "Übung", "caddie", "equipment", "damage", "repair", "loose", "impediment" };

// A rare word in one rule of fifty, a common text, one letter.
const char *const kQueries[] = { "Provisional", "bal", "b" };
// Words typed a letter at a time, 3 to 8 letters.
const char *const kTypedWords[] = { "tee", "drop", "green", "relief", "penalty", "embedded" };

QString sentence(QRandomGenerator &random, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
    return parts.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// One edition's store at one size. The 2023 store holds keys; its
// translations are in `translations`.
struct Store
{
    QString path;
    QHash<QString, QString> translations;
};

Store makeStore(const QString &folder, bool keys, int locations)
{
    Store made;
    made.path = folder + QStringLiteral("/rules-%1-%2.sqlite").arg(keys ? 2023 : 2019).arg(locations);
    auto store = RulesStore::open(made.path);
    DatabaseDAO dao(store);
    QRandomGenerator random(2019);
    auto text = [&](int id, const char *field, const QString &value) -> QString {
        if (!keys)
            return value;
        const QString key = QStringLiteral("R23_%1_%2").arg(id).arg(QLatin1String(field));
        made.translations.insert(key, value);
        return key;
    };
    int id = 1;
    for (int l = 0; l < locations; ++l) {
        QJsonArray items;
        for (int r = 0; r < kRulesPerLocation; ++r, ++id) {
            QJsonArray pictures[4];
            for (int p = 0; p < kPicturesPerRule; ++p) {
                pictures[p % 4].append(
                    QJsonObject { { "filename", QStringLiteral("pic_%1_%2.png").arg(id).arg(p) },
                        { "desc", sentence(random, 6) }, { "interval", 3 }, { "ordering", p } });
            }
            // One rule in fifty names the rare word.
            const QString rare = id % 50 == 0 ? QStringLiteral(" Play a Provisional ball.") : QString();
            items.append(QJsonObject { { "id", id }, { "title_stroke", text(id, "ts", sentence(random, 6)) },
                { "text_stroke", text(id, "xs", sentence(random, 120) + rare) },
                { "title_match", text(id, "tm", sentence(random, 6)) },
                { "text_match", text(id, "xm", sentence(random, 120)) },
                { "subtitle", QJsonObject { { "id", QString::number(r % 7) }, { "label", "Section" } } },
                { "smallimages_stroke", pictures[0] }, { "bigimages_stroke", pictures[1] },
                { "smallimages_match", pictures[2] }, { "bigimages_match", pictures[3] } });
        }
        dao.createLocation(QJsonObject { { "name", QStringLiteral("Location %1").arg(l) },
            { "label", QStringLiteral("Location %1").arg(l) }, { "bookitems", items } });
    }
    return made;
}

bool withHugeStore()
{
    return qEnvironmentVariableIntValue("PINLORE_BENCH_RULES_150K") != 0;
}

struct Fixture
{
    QTemporaryDir dir;
    Store stores[2][3]; // [2023 edition][1x, 10x, 100x]

    Fixture()
    {
        Console::setSink([](const QString &) {});
        Sandbox::setRoot(dir.path());
        Sandbox::createStandardFolders();
        for (int edition = 0; edition < 2; ++edition) {
            for (int scale = 0; scale < (withHugeStore() ? 3 : 2); ++scale)
                stores[edition][scale] = makeStore(
                    dir.path(), edition, kSampleLocations * (scale ? 10 : 1) * (scale == 2 ? 10 : 1));
        }
    }
};

const QByteArray kTranslationStamp = "bench-translations";

// What the end of start-up does: the index (with the translations of the
// 2023 store) prepared on a worker; waits for it.
void prepareIndex(const Store &store, bool edition2023)
{
    if (edition2023)
        RuleSearchIndexBuilder::prepare(
            store.path, [&store](const QString &key) { return store.translations.value(key, key); },
            kTranslationStamp);
    else
        RuleSearchIndexBuilder::prepare(store.path);
    Executor::shared().waitForIdle(std::chrono::minutes(5));
}

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// One key press as the locations screen makes it, in match play (all four
// fields): the hits, grouped (and placed by ordering id in 2023), and the
// rows of one screenful (section titles and rules) made. The number of hits.
size_t keyPress(DatabaseDAO &dao, const Store &store, bool edition2023, const QString &query)
{
    const auto translate = [&](const QString &key) { return store.translations.value(key, key); };
    const int edition = edition2023 ? 2 : 1;
    auto hits = RuleSearch::hitsInIndex(dao, edition, kMatchPlay, query, translate, kTranslationStamp);
    if (!hits)
        hits = RuleHits(RuleSearch::searchEveryRule(dao, edition, kMatchPlay, query, translate));
    size_t shown = 0;
    for (const RuleHits::Group &group : hits->groups(edition2023)) {
        if (shown++ >= kScreenful)
            break;
        benchmark::DoNotOptimize(group.location.label.size());
        for (size_t hit : group.hits) {
            if (shown++ >= kScreenful)
                break;
            const auto row = hits->summary(hit);
            benchmark::DoNotOptimize(RuleSearch::rowTitle(*row, kMatchPlay, translate).size());
        }
    }
    return hits->size();
}

std::string rulesText(int scale)
{
    return scale == 0 ? "1,500 rules" : scale == 1 ? "15,000 rules" : "150,000 rules";
}

struct Case
{
    bool edition2023;
    int scale; // 0: 1,500 rules, 1: 15,000, 2: 150,000
    QString query;
    const Store &store;

    explicit Case(const benchmark::State &state)
        : edition2023(state.range(0) != 0)
        , scale(int(state.range(1)))
        , query(QString::fromUtf8(kQueries[state.range(2)]))
        , store(fixture().stores[edition2023][scale])
    { }

    std::string label() const
    {
        return std::string(edition2023 ? "2023" : "2019") + " " + rulesText(scale) + " \""
            + query.toStdString() + "\"";
    }
};

// A key press after others: the index and the rows are open.
void BM_KeyPress(benchmark::State &state)
{
    const Case c(state);
    prepareIndex(c.store, c.edition2023);
    auto store = RulesStore::open(c.store.path);
    DatabaseDAO dao(store);
    keyPress(dao, c.store, c.edition2023, c.query);
    size_t found = 0;
    for (auto _ : state)
        found = keyPress(dao, c.store, c.edition2023, c.query);
    state.SetLabel(c.label());
    state.counters["matches"] = double(found);
}

// A word typed a letter at a time on an open store: every prefix a key
// press. The time of the slowest.
void BM_TypeWord(benchmark::State &state)
{
    const bool edition2023 = state.range(0) != 0;
    const int scale = int(state.range(1));
    const QString word = QString::fromUtf8(kTypedWords[state.range(2)]);
    const Store &store = fixture().stores[edition2023][scale];
    prepareIndex(store, edition2023);
    auto opened = RulesStore::open(store.path);
    DatabaseDAO dao(opened);
    keyPress(dao, store, edition2023, word.left(1));
    QElapsedTimer clock;
    for (auto _ : state) {
        qint64 slowest = 0;
        for (qsizetype letters = 1; letters <= word.size(); ++letters) {
            clock.start();
            benchmark::DoNotOptimize(keyPress(dao, store, edition2023, word.left(letters)));
            slowest = std::max(slowest, clock.nsecsElapsed());
        }
        state.SetIterationTime(double(slowest) / 1e9);
    }
    state.SetLabel(std::string(edition2023 ? "2023 " : "2019 ") + rulesText(scale) + " \""
        + word.toStdString() + "\" typed, the slowest key press");
}

// A key press on a store just opened; `before` and `after` run untimed
// around each.
void coldKeyPress(benchmark::State &state, const std::function<void(const Case &)> &before,
    const std::function<void(const Case &)> &after)
{
    const Case c(state);
    for (auto _ : state) {
        state.PauseTiming();
        before(c);
        auto store = RulesStore::open(c.store.path);
        auto dao = std::make_unique<DatabaseDAO>(store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(keyPress(*dao, c.store, c.edition2023, c.query));
        state.PauseTiming();
        dao.reset();
        store.reset();
        after(c);
        state.ResumeTiming();
    }
    state.SetLabel(c.label());
}

// The first key press on a store just opened: the index file is there from
// an earlier run and was prepared at the end of start-up; nothing of the
// store has been read on this thread.
void BM_FirstKeyPress(benchmark::State &state)
{
    coldKeyPress(
        state, [](const Case &c) { prepareIndex(c.store, c.edition2023); }, [](const Case &) {});
}

// Turns the event loop until the runner's rows are back.
void waitForRows(const RuleSearchRunner &runner)
{
    while (runner.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The first search ever: no index yet (a new install, or content that just
// changed). The key press hands the search to a worker and asks another
// for the index, which is built (untimed) before the next one. `untilRows`
// times until the worker's rows are back, else the key press alone.
void firstSearchEver(benchmark::State &state, bool untilRows)
{
    const Case c(state);
    const auto translate = [&c](const QString &key) { return c.store.translations.value(key, key); };
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(RuleSearchIndex::pathForStore(c.store.path));
        auto store = RulesStore::open(c.store.path);
        auto dao = std::make_unique<DatabaseDAO>(store);
        auto runner = std::make_unique<RuleSearchRunner>([&found](RuleHits hits) { found = hits.size(); });
        state.ResumeTiming();
        runner->search(*dao, c.edition2023 ? 2 : 1, kMatchPlay, c.query, translate, kTranslationStamp);
        if (untilRows)
            waitForRows(*runner);
        state.PauseTiming();
        waitForRows(*runner);
        runner.reset();
        dao.reset();
        store.reset();
        prepareIndex(c.store, c.edition2023);
        state.ResumeTiming();
    }
    state.SetLabel(c.label());
    state.counters["matches"] = double(found);
}

void BM_FirstSearchEver(benchmark::State &state)
{
    firstSearchEver(state, false);
}

void BM_FirstSearchEverRows(benchmark::State &state)
{
    firstSearchEver(state, true);
}

// Baseline: the scan of every rule that answered before the index, with the
// texts already read (as on every key press after the first).
void BM_ScanEveryRule(benchmark::State &state)
{
    const Case c(state);
    auto store = RulesStore::open(c.store.path);
    DatabaseDAO dao(store);
    auto list = BookItemTextIndex::build(*store);
    const unsigned fields = 0xF;
    const std::vector<BookItemTextIndex::Field> order { BookItemTextIndex::TitleStroke,
        BookItemTextIndex::TextStroke, BookItemTextIndex::TitleMatch, BookItemTextIndex::TextMatch };
    const auto translate = [&](const QString &key) { return c.store.translations.value(key, key); };
    size_t found = 0;
    for (auto _ : state) {
        if (c.edition2023)
            found = list->searchTranslated(*store, c.query, order, translate)->size();
        else
            found = list->search(*store, c.query, fields)->size();
    }
    state.SetLabel(c.label());
    state.counters["matches"] = double(found);
}

// Baseline of the first key press: the same scan on a store just opened,
// which reads every rule's texts first.
void BM_FirstKeyPressScan(benchmark::State &state)
{
    const Case c(state);
    const std::vector<BookItemTextIndex::Field> order { BookItemTextIndex::TitleStroke,
        BookItemTextIndex::TextStroke, BookItemTextIndex::TitleMatch, BookItemTextIndex::TextMatch };
    const auto translate = [&](const QString &key) { return c.store.translations.value(key, key); };
    for (auto _ : state) {
        state.PauseTiming();
        auto store = RulesStore::open(c.store.path);
        state.ResumeTiming();
        auto list = BookItemTextIndex::build(*store);
        if (c.edition2023)
            benchmark::DoNotOptimize(list->searchTranslated(*store, c.query, order, translate)->size());
        else
            benchmark::DoNotOptimize(list->search(*store, c.query, 0xF)->size());
        state.PauseTiming();
        list.reset();
        store.reset();
        state.ResumeTiming();
    }
    state.SetLabel(c.label());
}

// Once per store and content: building the index file.
void BM_BuildIndex(benchmark::State &state)
{
    const Case c(state);
    const QString indexPath = RuleSearchIndex::pathForStore(c.store.path);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(indexPath);
        auto store = RulesStore::open(c.store.path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RuleSearchIndex::open(*store, indexPath).get());
    }
    state.SetLabel(c.edition2023 ? "2023 keys" : "2019");
}

// ---- a fresh process's first key press on the search screen ----

// The rules module as the app opens it: the 2023 edition in English, match
// play. Parent and child agree on the store's path and the translations'
// stamp this way.
void setUpRulesModule()
{
    RulesYearManager::registerDefaults();
    RulesYearManager::setSelectedRulesYear(RulesYearManager::kEdition2023);
    DatabaseFactory::sharedInstance().setLegacyImportStarter(
        [](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 1; });
    Localization::shared().setLanguage(QStringLiteral("en"));
    RulesShell::current().setGameType(kMatchPlay);
}

// The store a fresh process's screen shows: a 2019 store of the fixture
// (its texts stand for themselves as translations) as the module's 2023
// store, in a sandbox of its own for each size, so that each keeps its
// index between processes.
struct ScreenStore
{
    QString root;
    QString source;
};

ScreenStore screenStore(int scale)
{
    const QString root = fixture().dir.path() + QStringLiteral("/screen-%1").arg(scale);
    QDir().mkpath(root);
    return { root, fixture().stores[0][scale].path };
}

// Stops the clock when a part of the table paints the rows of the search.
class RowsPainted : public QObject
{
public:
    RowsPainted(LocationViewController *screen, const QElapsedTimer &clock)
        : m_screen(screen)
        , m_clock(clock)
    { }

    bool armed = false;
    qint64 paintedNs = -1;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (armed && paintedNs < 0 && event->type() == QEvent::Paint && m_screen->isSearchResult()
            && !m_screen->isSearching()) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget && (widget == m_screen->tableView() || m_screen->tableView()->isAncestorOf(widget)))
                paintedNs = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    LocationViewController *m_screen;
    const QElapsedTimer &m_clock;
};

using benchwait::turnUntil;

// The words a fresh process types: one in nearly every rule, one rarer.
const char *const kFreshWords[] = { "ball", "relief" };

// A key event of a lower-case letter.
QKeyEvent keyPress(char letter)
{
    return QKeyEvent(
        QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QChar::fromLatin1(letter)));
}

// The child: shows the screen, lets start-up end, types the word. Prints
// the microseconds of its slowest key press until the key event was
// handled and until the rows were painted, and the number of hits.
int runScreenChild(const QString &root, bool indexReady, const QString &source, const QByteArray &word)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_rules_search";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    Console::setSink([](const QString &) {});
    Sandbox::setRoot(root);
    Sandbox::createStandardFolders();
    setUpRulesModule();
    const QString store = DatabaseFactory::sharedInstance().getDbStoreUrlForModule(0);
    if (QFileInfo(store).size() != QFileInfo(source).size()) {
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile::remove(store);
        if (!QFile::copy(source, store))
            return 1;
    }
    // The first search ever: no index, as on a new install.
    if (!indexReady)
        QFile::remove(RuleSearchIndex::pathForStore(store));
    Window window;
    auto *screen = new LocationViewController;
    screen->setModule(0);
    window.setRootViewController(new NavigationController(screen));
    QElapsedTimer clock;
    RowsPainted watcher(screen, clock);
    app.installEventFilter(&watcher);
    window.makeKeyAndVisible();
    if (!turnUntil([&] { return screen->tableView() && screen->tableView()->isVisible(); }))
        return 1;
    // The end of start-up (which builds the index when an earlier run did
    // not); a user types well after it.
    if (indexReady) {
        RuleSearchAhead::prepareStores();
        if (!turnUntil([] { return Executor::shared().activeCount() == 0; }, 600000))
            return 1;
        // What the screen does while nobody types.
        turnUntil([] { return false; }, 200);
    } else {
        // Typed at once, before a build the screen asked for is done.
        QCoreApplication::processEvents();
    }
    QLineEdit *field = screen->searchBar()->textField();
    field->setFocus();
    qint64 slowestHandledNs = 0;
    qint64 slowestPaintedNs = 0;
    for (const char letter : word) {
        QKeyEvent press = keyPress(letter);
        watcher.paintedNs = -1;
        watcher.armed = true;
        clock.start();
        QApplication::sendEvent(field, &press);
        slowestHandledNs = std::max(slowestHandledNs, clock.nsecsElapsed());
        const bool painted = turnUntil([&] { return watcher.paintedNs >= 0; });
        watcher.armed = false;
        if (!painted) {
            Executor::shared().stop(std::chrono::seconds(2));
            return 1;
        }
        slowestPaintedNs = std::max(slowestPaintedNs, watcher.paintedNs);
    }
    const size_t rows = screen->hitCount();
    Executor::shared().stop(std::chrono::seconds(2));
    if (field->text() != QString::fromLatin1(word))
        return 1;
    const std::string line = std::to_string(slowestHandledNs / 1000) + ' '
        + std::to_string(slowestPaintedNs / 1000) + ' ' + std::to_string(rows) + '\n';
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() ? 0 : 1;
}

// One fresh process typing the word: the milliseconds of its slowest key
// press until the key event was handled and until the rows were painted,
// and the hits; nothing when it failed.
std::optional<std::array<double, 3>> freshProcessTyping(int scale, const char *word, bool indexReady)
{
    const ScreenStore store = screenStore(scale);
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("/proc/self/exe"),
        { QStringLiteral("--child=screen"), store.root,
            indexReady ? QStringLiteral("ready") : QStringLiteral("first"), store.source,
            QString::fromLatin1(word) });
    if (!child.waitForFinished(900000)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 3)
        return std::nullopt;
    return std::array<double, 3> { fields[0].toDouble() / 1000.0, fields[1].toDouble() / 1000.0,
        fields[2].toDouble() };
}

// range(0): 1,500 (0), 15,000 (1) or 150,000 rules (2); range(1): the word,
// "ball" (0) or "relief" (1); range(2): index ready, until the rows are
// painted (0); first search ever, until the key event was handled (1) or
// until the rows are painted (2). Each the slowest key press of the word.
void BM_FreshProcessTyping(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const char *word = kFreshWords[state.range(1)];
    const int mode = int(state.range(2));
    double rows = 0;
    for (auto _ : state) {
        const auto sample = freshProcessTyping(scale, word, mode == 0);
        if (!sample) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime((mode == 1 ? (*sample)[0] : (*sample)[1]) / 1000.0);
        rows = (*sample)[2];
    }
    state.SetLabel("2023 " + rulesText(scale) + " \"" + word + "\" typed, the slowest key press, "
        + (mode == 0        ? "index ready, until the rows are painted"
                : mode == 1 ? "no index yet, until the key event was handled"
                            : "no index yet, until the rows are painted"));
    state.counters["matches"] = rows;
}

void arguments(benchmark::internal::Benchmark *b)
{
    for (int edition = 0; edition < 2; ++edition)
        for (int scale = 0; scale < 2; ++scale)
            for (int query = 0; query < int(std::size(kQueries)); ++query)
                b->Args({ edition, scale, query });
}

// With PINLORE_BENCH_RULES_150K: the key presses at 150,000 rules too.
void argumentsWithHuge(benchmark::internal::Benchmark *b)
{
    arguments(b);
    if (withHugeStore()) {
        for (int edition = 0; edition < 2; ++edition)
            for (int query = 0; query < int(std::size(kQueries)); ++query)
                b->Args({ edition, 2, query });
    }
}

BENCHMARK(BM_KeyPress)->Apply(argumentsWithHuge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeyPress)->Apply(argumentsWithHuge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearchEver)->Apply(argumentsWithHuge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstSearchEverRows)->Apply(argumentsWithHuge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeWord)
    ->Apply([](benchmark::internal::Benchmark *b) {
        for (int edition = 0; edition < 2; ++edition)
            for (int scale = 0; scale < (withHugeStore() ? 3 : 2); ++scale)
                for (int word = 0; word < int(std::size(kTypedWords)); ++word)
                    b->Args({ edition, scale, word });
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEveryRule)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeyPressScan)->Apply(arguments)->Unit(benchmark::kMillisecond);
// A first search ever removes the index; the next run with the index ready
// builds it again. Ten processes each.
BENCHMARK(BM_FreshProcessTyping)
    ->Apply([](benchmark::internal::Benchmark *b) {
        for (int mode = 0; mode < 3; ++mode)
            for (int scale = 0; scale < (withHugeStore() ? 3 : 2); ++scale)
                for (int word = 0; word < int(std::size(kFreshWords)); ++word)
                    b->Args({ scale, word, mode });
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10);
BENCHMARK(BM_BuildIndex)->Args({ 0, 0, 0 })->Args({ 0, 1, 0 })->Unit(benchmark::kMillisecond)->Iterations(2);

std::vector<benchsummary::Goal> goals()
{
    std::vector<benchsummary::Goal> list;
    for (int edition = 0; edition < 2; ++edition) {
        for (int scale = 0; scale < 2; ++scale) {
            for (int query = 0; query < int(std::size(kQueries)); ++query) {
                const std::string args
                    = std::to_string(edition) + "/" + std::to_string(scale) + "/" + std::to_string(query);
                const std::string what = std::string("rules search ") + (edition ? "2023" : "2019")
                    + (scale ? " 15,000 rules" : " 1,500 rules") + " \"" + kQueries[query] + "\"";
                const std::string scan = "scan of every rule";
                list.push_back({ what + ", key press", { "BM_KeyPress/" + args },
                    { "BM_ScanEveryRule/" + args }, scan, 10.0 });
                list.push_back({ what + ", first key press", { "BM_FirstKeyPress/" + args },
                    { "BM_FirstKeyPressScan/" + args }, "scan of every rule, store just opened", 10.0 });
                list.push_back({ what + ", first search ever", { "BM_FirstSearchEver/" + args },
                    { "BM_FirstKeyPressScan/" + args }, "scan of every rule, store just opened", 10.0 });
                list.push_back({ what + ", first search ever, rows back from the worker",
                    { "BM_FirstSearchEverRows/" + args }, { "BM_FirstKeyPressScan/" + args },
                    "scan of every rule, store just opened", scale ? 1000.0 : 100.0 });
            }
        }
    }
    for (int edition = 0; edition < 2 && withHugeStore(); ++edition) {
        for (int query = 0; query < int(std::size(kQueries)); ++query) {
            const std::string args = std::to_string(edition) + "/2/" + std::to_string(query);
            const std::string what = std::string("rules search ") + (edition ? "2023" : "2019")
                + " 150,000 rules \"" + kQueries[query] + "\"";
            list.push_back({ what + ", key press", { "BM_KeyPress/" + args }, {}, {}, 100.0 });
            list.push_back({ what + ", first key press", { "BM_FirstKeyPress/" + args }, {}, {}, 100.0 });
            list.push_back({ what + ", first search ever", { "BM_FirstSearchEver/" + args }, {}, {}, 100.0 });
            list.push_back({ what + ", first search ever, rows back from the worker",
                { "BM_FirstSearchEverRows/" + args }, {}, {}, 5000.0 });
        }
    }
    for (int edition = 0; edition < 2; ++edition) {
        for (int scale = 0; scale < (withHugeStore() ? 3 : 2); ++scale) {
            for (int word = 0; word < int(std::size(kTypedWords)); ++word) {
                const std::string args
                    = std::to_string(edition) + "/" + std::to_string(scale) + "/" + std::to_string(word);
                list.push_back(
                    { std::string("rules search ") + (edition ? "2023 " : "2019 ") + rulesText(scale) + ", \""
                            + kTypedWords[word] + "\" typed, every prefix's key press",
                        { "BM_TypeWord/" + args }, {}, {}, scale == 2 ? 100.0 : 10.0 });
            }
        }
    }
    for (int scale = 0; scale < (withHugeStore() ? 3 : 2); ++scale) {
        for (int word = 0; word < int(std::size(kFreshWords)); ++word) {
            const std::string fresh = "rules search 2023 " + rulesText(scale) + " \"" + kFreshWords[word]
                + "\" typed in a fresh process, its slowest key press";
            const std::string args = std::to_string(scale) + "/" + std::to_string(word) + "/";
            const double pressMs = scale == 2 ? 100.0 : 10.0;
            list.push_back({ fresh + ", index ready, until the rows are painted",
                { "BM_FreshProcessTyping/" + args + "0" }, {}, {}, pressMs });
            list.push_back({ fresh + ", first search ever, until the key event was handled",
                { "BM_FreshProcessTyping/" + args + "1" }, {}, {}, pressMs });
            list.push_back({ fresh + ", first search ever, until the rows are painted",
                { "BM_FreshProcessTyping/" + args + "2" }, {}, {},
                scale == 2  ? 5000.0
                    : scale ? 1000.0
                            : 100.0 });
        }
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::string(argv[1]) == "--child=screen")
        return runScreenChild(QString::fromLocal8Bit(argv[2]), std::string(argv[3]) == "ready",
            QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]));
    QCoreApplication app(argc, argv);
    // Interleaved: each side of a comparison meets the same load.
    return benchsummary::run(argc, argv, goals(), 3, true);
}
