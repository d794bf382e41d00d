// Rule page build and build + show beside a plain page of its pictures, warm engine; "Show rule" pressed in a
// fresh process 2 s after its first screen, every processor busy from the start; goals: build < 16 ms, "Show
// rule" to a drawn page < 300 ms (median and range of 11 processes).
//
// The page: rule 3 of the 2023 sample (two small and three big pictures, the
// first big one shown) at a phone's width, portrait and landscape.
//
// Build: every page turn builds the page on the main thread, so one build
// should stay under one frame (16 ms), the first build of a page (pictures
// not drawn yet) as well as a page built again. The rule page serves its
// drawn pictures from its own origin; the embedded form (each drawn picture
// encoded into the page) is timed for comparison, without a goal.
//
// Build + show: the rule page's own view (BookItemView: the build, its web
// view, the drawn pictures encoded when the page asks for them) from the
// call that shows the item until the page has loaded with its pictures, the
// pictures drawn anew each time as on a turn to another page. Its baseline
// is a plain HTML page of the very pictures the rule page shows (the same
// pixels as PNG files, shown at the same sizes: the first big picture, the
// small pictures, the arrows), loaded the same way: the same view class
// (HtmlView::displayHtml) with the files served from the view's own origin,
// from the call to the loaded page. Each load ends when the view reports the
// page loaded; every picture is then checked to be decoded. The engine's
// start is not counted, and the repetitions of all benchmarks run in a
// random interleaved order, so load on the machine falls on both sides.
//
// "Show rule": with every processor of the machine made busy (one busy
// loop each) before it starts, this program runs itself again as the app
// starts: the rules home painted as the first real screen, which starts the
// web engine's warm-up as the app does (WebEngineWarmUp), the relief finder
// of the 2023 sample opened a second later on a combination with a rule,
// and "Show rule" clicked 2 s after the first screen painted, whether the
// warm-up has ended or not, as a golfer who knows where to go presses it.
// Timed from that moment (a click waits for a busy main thread as the
// golfer's does) until the rule page has loaded and drawn two frames. Goal:
// under 300 ms, the median of 11 processes; each run also says whether the
// warm-up had ended by the click.
#include "Animations.h"
#include "BenchSummary.h"
#include "BookItemView.h"
#include "BookItemViewController.h"
#include "BusyMachine.h"
#include "ButtonView.h"
#include "Console.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "GameTypeViewController.h"
#include "HtmlView.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NextPaint.h"
#include "PngWriter.h"
#include "ReliefViewController.h"
#include "RulePageBuilder.h"
#include "RulesStore.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "TimedLoad.h"
#include "TurnUntil.h"
#include "WebEngineWarmUp.h"
#include "WebView.h"
#include "Window.h"

#include "../tests/rules/SampleRulePictures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// The 2023 rule book of the package's sample content.
QJsonObject packagedFeed2023()
{
    QFile file(Sandbox::resources() + "/pinlore-content.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("2023").toObject();
}

// A sandbox with the sample pictures and the 2023 rule book's rule 3.
struct Content
{
    QTemporaryDir dir;
    rules::BookItem item;

    Content()
    {
        Console::setSink([](const QString &) {});
        Sandbox::setRoot(dir.path());
        Sandbox::createStandardFolders();
        // Pictures at the sizes a phone's cache holds ("@3x": 960×504 big,
        // 300×180 small).
        rulestest::writeSampleRulePictures(Sandbox::pictures());
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(2);
        Localization::shared().setLanguage(QStringLiteral("en"));
        const QJsonObject feed = packagedFeed2023();
        auto store = RulesStore::open(dir.path() + "/r23.sqlite");
        DatabaseDAO dao(store);
        for (const QJsonValue location : feed.value("Locations").toArray())
            dao.createLocation(location);
        item = *dao.bookItemForId(3);
    }
};

Content &content()
{
    static Content instance;
    return instance;
}

void BM_BuildRulePage(benchmark::State &state)
{
    const Content &c = content();
    const bool landscape = state.range(0) != 0;
    const bool first = state.range(1) != 0;
    const bool embedded = state.range(2) != 0;
    const RulePageBuilder::Environment env = RulePageBuilder::Environment::app();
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
        benchmark::DoNotOptimize(RulePageBuilder::build(c.item, layout, env, &served).size());
    }
    state.SetLabel(std::string(landscape ? "rule 3, landscape 844 px" : "rule 3, portrait 390 px")
        + (first ? ", first build" : ", built again") + (embedded ? ", pictures embedded" : ""));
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

// The page's links lead nowhere here.
class NoTarget : public BookItemViewDelegate
{
public:
    void nextItem() override { }
    void prevItem() override { }
    void goBack() override { }
    void showRule(const QString &) override { }
    void showSection(const QString &) override { }
    void playVideo(const QString &) override { }
    void openWebAddress(const QUrl &) override { }
};

// Starts a load and waits for the view's page; its time in ms, or -1.
double timedLoad(HtmlView *view, const std::function<void()> &start)
{
    return benchload::timedLoad(*view, &HtmlView::pageLoaded, start);
}

QVariant evaluate(HtmlView *view, const QString &script)
{
    QEventLoop loop;
    QVariant result;
    view->webView()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Every picture of the page that names a file is decoded.
bool picturesShown(HtmlView *view)
{
    return evaluate(view,
        QStringLiteral("Array.from(document.images).every(function (i) {"
                       " return !i.getAttribute('src') || (i.complete && i.naturalWidth > 0); })"))
        .toBool();
}

// The rule page in its own view, and the plain page of the same pictures in
// the same view class, side by side in windows of one size.
struct Shown
{
    QWidget projectWindow;
    BookItemView *page = nullptr;
    QWidget plainWindow;
    HtmlView *plain = nullptr;
    QString plainHtml;
    QHash<QString, QPair<QByteArray, QByteArray>> files; // path: type and bytes
    int requests = 0;
    NoTarget target;
    std::string error;

    explicit Shown(bool landscape)
    {
        const rules::BookItem &item = content().item;
        const QSize size = landscape ? QSize(844, 390) : QSize(390, 844);
        projectWindow.resize(size);
        page = new BookItemView(2, &projectWindow);
        page->setGeometry(QRect(QPoint(), size));
        projectWindow.show();
        // The engine starts on this first load.
        if (timedLoad(page->webView(), [&] { page->showBookItem(item, &target, false); }) < 0
            || !picturesShown(page->webView())) {
            error = "the rule page did not load";
            return;
        }
        // The pictures the rule page shows, at their sizes on screen.
        const QJsonArray shown = QJsonDocument::fromJson(
            evaluate(page->webView(),
                QStringLiteral("JSON.stringify(Array.from(document.images)"
                               ".filter(function (i) { return i.width > 0 && i.height > 0; })"
                               ".map(function (i) { return [i.src, i.width, i.height]; }))"))
                .toString()
                .toUtf8())
                                     .array();
        // The drawn big pictures, as the rule page's view serves them.
        RulePageBuilder::Layout layout { 2, 0, landscape, double(page->width()), QStringLiteral("/drawn/") };
        RulePageBuilder::Pictures drawn;
        RulePageBuilder::build(item, layout, RulePageBuilder::Environment::app(), &drawn);
        QString pictures;
        for (const QJsonValue &value : shown) {
            const QJsonArray picture = value.toArray();
            const QString source = picture.at(0).toString();
            QByteArray type = "image/png";
            QByteArray bytes;
            if (source.startsWith(QLatin1String("data:"))) {
                const qsizetype comma = source.indexOf(QLatin1Char(','));
                type = source.mid(5, comma - 5).section(QLatin1Char(';'), 0, 0).toLatin1();
                // The engine gives the address with its line breaks escaped.
                bytes = QByteArray::fromBase64(
                    QByteArray::fromPercentEncoding(source.mid(comma + 1).toLatin1()));
            } else {
                bytes = PngWriter::encode(drawn.value(QStringLiteral("/drawn/") + QUrl(source).fileName()));
            }
            if (bytes.isEmpty()) {
                error = "a picture of the rule page could not be read";
                return;
            }
            const QString path = QStringLiteral("/plain-%1/%2.png").arg(int(landscape)).arg(files.size());
            files.insert(path, { type, bytes });
            pictures += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">\n")
                            .arg(path)
                            .arg(picture.at(1).toInt())
                            .arg(picture.at(2).toInt());
        }
        if (files.size() < 3) {
            error = "the rule page shows fewer pictures than it should";
            return;
        }
        plainHtml = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                   "</head><body>\n%1</body></html>\n")
                        .arg(pictures);

        plainWindow.resize(size);
        plain = new HtmlView(&plainWindow);
        plain->setGeometry(page->webView()->geometry());
        plain->webView()->setResourceHandler(QStringLiteral("/plain-%1/").arg(int(landscape)),
            [this](const QUrl &url, const WebView::ResourceReply &reply) {
                ++requests;
                const auto file = files.value(url.path());
                reply(file.first, file.second);
            });
        plainWindow.show();
        if (timedLoad(plain, [&] { plain->displayHtml(plainHtml); }) < 0)
            error = "the plain page did not load";
        else if (!picturesShown(plain))
            error = "the plain page did not show its pictures";
    }
};

std::unique_ptr<Shown> g_shown[2];

Shown &shown(bool landscape)
{
    if (!g_shown[landscape])
        g_shown[landscape] = std::make_unique<Shown>(landscape);
    return *g_shown[landscape];
}

// Times a load an iteration, each ending with every picture shown; before
// runs ahead of each, untimed.
void timeLoads(benchmark::State &state, bool landscape, HtmlView *(*view)(Shown &),
    const std::function<void(Shown &)> &before, const std::function<void(Shown &)> &start)
{
    Shown &s = shown(landscape);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        before(s);
        const double ms = timedLoad(view(s), [&] { start(s); });
        if (ms < 0 || !picturesShown(view(s))) {
            state.SkipWithError("the page did not load with its pictures");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void BM_BuildAndShowRulePage(benchmark::State &state)
{
    const bool landscape = state.range(0) != 0;
    timeLoads(
        state, landscape, [](Shown &s) { return s.page->webView(); },
        // A turn to another page: its pictures are not drawn yet.
        [](Shown &) { RulePageBuilder::forgetDrawnPictures(); },
        [](Shown &s) { s.page->showBookItem(content().item, &s.target, false); });
    state.SetLabel(landscape ? "rule 3, landscape 844 px" : "rule 3, portrait 390 px");
}
BENCHMARK(BM_BuildAndShowRulePage)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ShowPlainPage(benchmark::State &state)
{
    const bool landscape = state.range(0) != 0;
    timeLoads(
        state, landscape, [](Shown &s) { return s.plain; }, [](Shown &s) { s.requests = 0; },
        [](Shown &s) { s.plain->displayHtml(s.plainHtml); });
    const Shown &s = shown(landscape);
    state.counters["pictures"] = double(s.files.size());
    // Fewer than the pictures: the engine kept some from the load before.
    state.counters["picture_requests"] = double(s.requests);
    state.SetLabel(landscape ? "plain page, landscape 844 px" : "plain page, portrait 390 px");
}
BENCHMARK(BM_ShowPlainPage)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- "Show rule" in a fresh process on a busy machine ----

// When the golfer acts, after the first real screen painted: the relief
// finder opened, then "Show rule" pressed.
constexpr int kOpenReliefAfterMs = 1000;
constexpr int kPressAfterMs = 2000;

using benchwait::turnUntil;

void click(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// The child: starts as the app does, opens the relief finder, clicks "Show
// rule" 2 s after the first screen painted and prints the milliseconds
// from then until the rule page has loaded and drawn two frames, and
// whether the engine's warm-up had ended by the click (1 or 0).
int runShowRuleChild()
{
    int argc = 1;
    char name[] = "bench_rule_page";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    Console::setSink([](const QString &) {});
    QTemporaryDir home;
    Sandbox::setRoot(home.path());
    Sandbox::createStandardFolders();
    rulestest::writeSampleRulePictures(Sandbox::pictures());
    RulesYearManager::registerDefaults();
    RulesYearManager::setSelectedRulesYear(2);
    Localization::shared().setLanguage(QStringLiteral("en"));
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.setLegacyImportStarter([](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
    factory.setLanguageProvider([](int) { return 1; });
    // The sample 2023 rule book with its relief finder's combinations.
    const auto dao = factory.getDaoForModule(0);
    const QJsonObject feed = packagedFeed2023();
    for (const QJsonValue location : feed.value(QStringLiteral("Locations")).toArray()) {
        if (!dao->createLocation(location))
            return 1;
    }
    for (const QJsonValue combination : feed.value(QStringLiteral("Combinations")).toArray()) {
        if (!dao->createCombination(combination.toObject()))
            return 1;
    }

    auto window = std::make_unique<Window>();
    auto *rulesHome = new GameTypeViewController;
    rulesHome->setModule(0);
    auto *navigation = new NavigationController(rulesHome);
    window->setRootViewController(navigation);
    QElapsedTimer sinceScreen;
    // The app starts the warm-up once its first real screen has painted.
    NextPaint::watch(rulesHome->view(), window.get(), [&sinceScreen] {
        sinceScreen.start();
        WebEngineWarmUp::start();
    });
    window->makeKeyAndVisible();
    if (!turnUntil([&] { return sinceScreen.isValid(); }, 60000))
        return 1;

    if (!turnUntil([&] { return sinceScreen.elapsed() >= kOpenReliefAfterMs; }, 60000, 5))
        return 1;
    rulesHome->showRelief();
    auto *finder = qobject_cast<ReliefViewController *>(navigation->topViewController());
    // The first combination of the sample has a rule (12).
    if (!finder || !finder->showRuleButton()->isVisible())
        return 1;

    // The moment of the press; a busy main thread makes the click wait, as
    // it makes the golfer's.
    bool due = false;
    QTimer::singleShot(std::max<qint64>(0, kPressAfterMs - sinceScreen.elapsed()), Qt::PreciseTimer,
        window.get(), [&due] { due = true; });
    if (!turnUntil([&] { return due; }, 60000, 5))
        return 1;
    const bool warmedUp = WebEngineWarmUp::instance() && WebEngineWarmUp::instance()->isDone();
    const qint64 pressedAtNs = sinceScreen.nsecsElapsed();
    const qint64 dueNs = qint64(kPressAfterMs) * 1000000;
    click(finder->showRuleButton());
    auto *presented = qobject_cast<NavigationController *>(window->topMostViewController());
    auto *page = presented ? qobject_cast<BookItemViewController *>(presented->topViewController()) : nullptr;
    if (!page)
        return 1;
    HtmlView *view = page->bookItemView()->webView();
    bool loaded = false;
    QObject::connect(view, &HtmlView::pageLoaded, view, [&loaded](bool ok) { loaded = ok; });
    if (!turnUntil([&] { return loaded; }, 60000))
        return 1;
    // Two frames after the load: the page is on the screen.
    bool drawn = false;
    view->webView()->runJavaScript(QStringLiteral(
        "requestAnimationFrame(() => requestAnimationFrame(() => { window.benchDrawn = true; }))"));
    while (!drawn && sinceScreen.elapsed() < 120000) {
        bool answered = false;
        view->webView()->runJavaScript(
            QStringLiteral("window.benchDrawn === true"), [&](const QVariant &value) {
                drawn = value.toBool();
                answered = true;
            });
        turnUntil([&] { return answered; }, 5000);
    }
    const double ms = (sinceScreen.nsecsElapsed() - std::min(pressedAtNs, dueNs)) / 1e6;
    window.reset();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    if (!drawn)
        return 1;
    std::printf("%.3f %d\n", ms, warmedUp ? 1 : 0);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct ShowRuleRun
{
    double ms = 0;
    bool warmedUp = false;
};

std::optional<ShowRuleRun> showRuleOnBusyMachine()
{
    // Busy from before the program starts until the page is drawn.
    BusyMachine busy;
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--child=show-rule") });
    if (!child.waitForFinished(400000)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 2)
        return std::nullopt;
    bool ok = false;
    const double ms = fields[0].toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return ShowRuleRun { ms, fields[1] == "1" };
}

void BM_ShowRuleOnBusyMachine(benchmark::State &state)
{
    int warmedUp = 0;
    for (auto _ : state) {
        const std::optional<ShowRuleRun> run = showRuleOnBusyMachine();
        if (!run) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(run->ms / 1e3);
        warmedUp += run->warmedUp ? 1 : 0;
    }
    state.counters["warmed_up_by_the_press"] = warmedUp;
    state.SetLabel("fresh process, every processor busy from the start, pressed 2 s after the first screen");
}
// Eleven processes, interleaved with the other benchmarks' repetitions.
BENCHMARK(BM_ShowRuleOnBusyMachine)
    ->Iterations(1)
    ->Repetitions(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine is a plugin loaded after the application object; it
    // shares its GL contexts only when told before.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (argc == 2 && std::string(argv[1]) == "--child=show-rule")
        return runShowRuleChild();
    QApplication app(argc, argv);
    // No page slides in over the measured one.
    Animations::setEnabled(false);
    const std::string plain = "plain page of the same pictures, same view";
    const int status = benchsummary::run(argc, argv,
        { { "rule page build, portrait, first", { "BM_BuildRulePage/0/1/0" }, {}, {}, 16.0 },
            { "rule page build, landscape, first", { "BM_BuildRulePage/1/1/0" }, {}, {}, 16.0 },
            { "rule page build, portrait, again", { "BM_BuildRulePage/0/0/0" }, {}, {}, 16.0 },
            { "rule page build, landscape, again", { "BM_BuildRulePage/1/0/0" }, {}, {}, 16.0 },
            { "rule page build + show, portrait, first", { "BM_BuildAndShowRulePage/0" },
                { "BM_ShowPlainPage/0" }, plain },
            { "rule page build + show, landscape, first", { "BM_BuildAndShowRulePage/1" },
                { "BM_ShowPlainPage/1" }, plain },
            { "\"Show rule\" pressed 2 s after the first screen to a drawn rule page, fresh process, every "
              "processor busy",
                { "BM_ShowRuleOnBusyMachine" }, {}, {}, 300.0 } },
        5, true);
    g_shown[0].reset();
    g_shown[1].reset();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    return status;
}
