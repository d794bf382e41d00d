// Loading a 3 KB rule page into a new web view, warm engine; reported beside a plain QWebEngineView, no goal.
//
// Loading a small rule page (a 3 KB page of the test fixtures) into a new
// web view, shown at a phone's size, from the call to the finished load. The
// baseline is a plain QWebEngineView given the same page with setHtml; the
// app's WebView (engine loaded as a plugin, page served by its scheme
// handler, navigation policy, page scripts, off-the-record profile) is
// measured beside it, together with plain views that add one part of the
// app's set-up each, so that a difference can be put down to its part:
//   plain          QWebEngineView::setHtml on the default profile
//   scheme         plus the page served by a scheme handler (load by URL)
//   scheme_guard   plus a request interceptor on the profile
//   app            the app's WebView::displayHtml
//   rule_view      the rule page's view (HtmlView: the app's WebView with the
//                  rule links' observer and the text selection switched off
//                  after each load), to its pageLoaded
// All variants run in the same iterations, in turn, after one warm-up load
// each (the engine's own start is not counted). Reported: the median of each
// and app/plain from the medians.
#include "HtmlView.h"
#include "TimedLoad.h"
#include "WebView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using benchload::timedLoad;

const char *const kScheme = "bench-page";

QByteArray rulePage()
{
    QFile file(QStringLiteral(PINLORE_SOURCE_DIR "/tests/fixtures/rulepages/rule13_stroke_landscape.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PageHandler : public QWebEngineUrlSchemeHandler
{
public:
    QByteArray page;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        auto *body = new QBuffer(job);
        body->setData(page);
        body->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", body);
    }
};

class PassingGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &) override { }
};

double plainLoad(QWebEngineProfile *profile, const QByteArray &page, bool viaScheme)
{
    QWebEngineView view;
    if (profile)
        view.setPage(new QWebEnginePage(profile, &view));
    view.resize(390, 844);
    view.show();
    static int counter = 0;
    return timedLoad(view, &QWebEngineView::loadFinished, [&] {
        if (viaScheme)
            view.load(QUrl(QStringLiteral("%1://playvideo/?page=%2").arg(kScheme).arg(++counter)));
        else
            view.setHtml(QString::fromUtf8(page), QUrl(QStringLiteral("https://playvideo/")));
    });
}

double appLoad(const QByteArray &page)
{
    WebView view;
    view.resize(390, 844);
    view.show();
    return timedLoad(view, &WebView::loadFinished, [&] { view.displayHtml(QString::fromUtf8(page)); });
}

double ruleViewLoad(const QByteArray &page)
{
    HtmlView view;
    view.resize(390, 844);
    view.show();
    return timedLoad(view, &HtmlView::pageLoaded, [&] { view.displayHtml(QString::fromUtf8(page)); });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_RulePageLoad(benchmark::State &state)
{
    const QByteArray page = rulePage();
    if (page.isEmpty()) {
        state.SkipWithError("the rule page fixture is missing");
        return;
    }
    auto *schemeProfile = new QWebEngineProfile(qApp);
    auto *handler = new PageHandler;
    handler->page = page;
    handler->setParent(schemeProfile);
    schemeProfile->installUrlSchemeHandler(kScheme, handler);
    auto *guardedProfile = new QWebEngineProfile(qApp);
    auto *guardedHandler = new PageHandler;
    guardedHandler->page = page;
    guardedHandler->setParent(guardedProfile);
    guardedProfile->installUrlSchemeHandler(kScheme, guardedHandler);
    guardedProfile->setUrlRequestInterceptor(new PassingGuard(guardedProfile));

    const auto plain = [&] { return plainLoad(nullptr, page, false); };
    const auto scheme = [&] { return plainLoad(schemeProfile, page, true); };
    const auto guarded = [&] { return plainLoad(guardedProfile, page, true); };
    const auto app = [&] { return appLoad(page); };
    const auto ruleView = [&] { return ruleViewLoad(page); };
    // Warm-up: the engine starts, each profile once. The app's view goes
    // first: its plugin registers the page scheme, which must happen before
    // the engine starts.
    app();
    ruleView();
    plain();
    scheme();
    guarded();

    constexpr int kVariants = 5;
    const std::function<double()> variants[kVariants] = { plain, scheme, guarded, app, ruleView };
    std::vector<double> times[kVariants];
    int round = 0;
    for (auto _ : state) {
        double took[kVariants] = {};
        // Each round starts with another variant.
        for (int k = 0; k < kVariants; ++k) {
            const int which = (round + k) % kVariants;
            took[which] = variants[which]();
        }
        ++round;
        if (std::any_of(std::begin(took), std::end(took), [](double t) { return t < 0; })) {
            state.SkipWithError("a page did not load");
            break;
        }
        for (int k = 0; k < kVariants; ++k)
            times[k].push_back(took[k]);
        state.SetIterationTime(took[3] / 1000.0);
    }
    state.counters["plain_ms"] = median(times[0]);
    state.counters["scheme_ms"] = median(times[1]);
    state.counters["scheme_guard_ms"] = median(times[2]);
    state.counters["app_ms"] = median(times[3]);
    state.counters["rule_view_ms"] = median(times[4]);
    state.counters["app_vs_plain"] = median(times[0]) > 0 ? median(times[3]) / median(times[0]) : 0;
}
BENCHMARK(BM_RulePageLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::printf("Baseline: a plain QWebEngineView given the same page with setHtml, in the same run.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
