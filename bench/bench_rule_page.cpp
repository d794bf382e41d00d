// Rule page build and build + show beside a plain page of its pictures, warm engine; "Show rule" in a fresh process with every processor busy from the start; goals: build < 16 ms, "Show rule" to a drawn page < 300 ms.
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
// starts (a window painted, the web engine warmed up as the program does it,
// a set time after the first screen painted, however busy the machine),
// opens the relief finder of the 2023 sample on a combination with a rule
// once the engine has started, and clicks "Show rule": from the click until
// the rule page has loaded and drawn two frames. Goal: under 300 ms, the
// median of the repetitions.
#include "Animations.h"
#include "BenchSummary.h"
#include "BusyMachine.h"
#include "TurnUntil.h"
#include "BookItemView.h"
#include "BookItemViewController.h"
#include "ButtonView.h"
#include "Console.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "FirstPaint.h"
#include "GameTypeViewController.h"
#include "HtmlView.h"
#include "Localization.h"
#include "NavigationController.h"
#include "PngWriter.h"
#include "ReliefViewController.h"
#include "RulePageBuilder.h"
#include "RulesStore.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "TimedLoad.h"
#include "WebEngineWarmUp.h"
#include "WebView.h"
#include "Window.h"

#include "../tests/rules/SampleRulePictures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QSocketNotifier>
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

// How long a child waits for the engine's warm-up on a busy machine.
constexpr int kWarmUpWaitMs = 120000;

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

// The child: starts as the app does, shows the relief finder, says "ready",
// waits for "go" on its input, clicks "Show rule" and prints the
// milliseconds until the rule page has loaded and drawn two frames.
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
    FirstPaint::watch(window.get());
    bool painted = false;
    FirstPaint::whenDone(window.get(), [&painted] { painted = true; });
    window->makeKeyAndVisible();
    if (!turnUntil([&] { return painted; }, 30000))
        return 1;
    WebEngineWarmUp::start();
    if (!turnUntil([] { return WebEngineWarmUp::instance()->isDone(); }, kWarmUpWaitMs)) {
        std::fprintf(stderr, "the engine's warm-up did not end\n");
        return 1;
    }
    rulesHome->showRelief();
    auto *finder = qobject_cast<ReliefViewController *>(navigation->topViewController());
    // The first combination of the sample has a rule (12).
    if (!finder || !finder->showRuleButton()->isVisible())
        return 1;
    turnUntil([] { return false; }, 300);

    std::printf("ready\n");
    std::fflush(stdout);
    bool go = false;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&go] { go = true; });
    if (!turnUntil([&] { return go; }, 60000))
        return 1;

    QElapsedTimer clock;
    clock.start();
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
    view->webView()->runJavaScript(
        QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() => { window.benchDrawn = true; }))"));
    while (!drawn && clock.elapsed() < 60000) {
        bool answered = false;
        view->webView()->runJavaScript(QStringLiteral("window.benchDrawn === true"), [&](const QVariant &value) {
            drawn = value.toBool();
            answered = true;
        });
        turnUntil([&] { return answered; }, 5000);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    window.reset();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    if (!drawn)
        return 1;
    std::printf("%.3f\n", ms);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<double> showRuleOnBusyMachine()
{
    // Busy from before the program starts until the page is drawn.
    BusyMachine busy;
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--child=show-rule") });
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("ready\n") && waited.elapsed() < 400000 && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    std::optional<double> ms;
    if (said.contains("ready\n")) {
        child.write("go\n");
        if (child.waitForFinished(120000) && child.exitCode() == 0) {
            said += child.readAllStandardOutput();
            const QList<QByteArray> lines = said.trimmed().split('\n');
            bool ok = false;
            const double value = lines.last().toDouble(&ok);
            if (ok)
                ms = value;
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    return ms;
}

void BM_ShowRuleOnBusyMachine(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<double> ms = showRuleOnBusyMachine();
        if (!ms) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(*ms / 1e3);
    }
    state.SetLabel("fresh process, every processor busy from the start, engine warmed up as the program does");
}
BENCHMARK(BM_ShowRuleOnBusyMachine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
            { "\"Show rule\" to a drawn rule page, fresh process, every processor busy",
                { "BM_ShowRuleOnBusyMachine" }, {}, {}, 300.0 } },
        5, true);
    g_shown[0].reset();
    g_shown[1].reset();
    QApplication::processEvents();
    Executor::shared().stop(std::chrono::seconds(2));
    return status;
}
