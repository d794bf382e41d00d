#include "WebView.h"
#include "ActivityIndicator.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "JQWebBrowserViewController.h"
#include "Localization.h"
#include "LoopbackServer.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PrivateDisplay.h"
#include "ProcessTable.h"
#include "RawReplyServer.h"
#include "ScreenShot.h"
#include "SilentServer.h"
#include "TestPaths.h"
#include "WebPageTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <csignal>

#include <unistd.h>

using webtest::evaluate;
using webtest::waitForLoad;

namespace {

// The engine learns which certificate the loopback services use once, when
// it first starts: before any test of this program shows a page.
const bool g_trustsLoopbackServices = [] {
    qputenv("PINLORE_HTTP_CA_FILE", LoopbackServer::caFile().toLocal8Bit());
    return true;
}();

QString page(const QString &body, const QString &head = QString())
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Sample page</title>" + head
        + "</head><body>" + body + "</body></html>";
}

// The page processes of this program: the engine forks them from its
// zygote, a child of ours, so they are our grandchildren (and keep the
// zygote's command line).
QSet<int> pageProcesses()
{
    const int self = int(QCoreApplication::applicationPid());
    QSet<int> found;
    for (const int pid : ProcessTable::ids()) {
        if (!ProcessTable::commandLine(pid).contains(QLatin1String("QtWebEngineProcess")))
            continue;
        const int parent = ProcessTable::parentOf(pid);
        if (parent != self && ProcessTable::parentOf(parent) == self)
            found.insert(pid);
    }
    return found;
}

} // namespace

TEST(WebViewTest, GeneratedPagesLoadAtAnySizeUnderTheFixedOrigin)
{
    WebView view;
    view.resize(390, 600);
    // Well past the 2 MB that setHtml takes.
    const QString filler(3 * 1024 * 1024, QLatin1Char('x'));
    view.displayHtml(page("<p id='end'>end</p><!--" + filler + "-->"));
    ASSERT_TRUE(waitForLoad(&view));
    EXPECT_EQ(evaluate(&view, "document.getElementById('end').textContent").toString(), "end");
    EXPECT_EQ(evaluate(&view, "document.title").toString(), "Sample page");
    // Relative links resolve to a path on the fixed origin.
    EXPECT_EQ(evaluate(&view,
                  "var a = document.createElement('a'); a.href = 'rule_id=12'; new URL(a.href).pathname")
                  .toString(),
        "/rule_id=12");
    EXPECT_EQ(view.pageUrl().host(), "playvideo");
    // The shared configuration's page scripts ran: a viewport at device width.
    EXPECT_EQ(evaluate(&view, "document.querySelector(\"meta[name='viewport']\").content").toString(),
        "width=device-width");
}

// The zoomed-out configuration shows its pages at half scale: a page sees
// twice the view's width and half a device pixel per CSS pixel, from its
// first load on and on every page after it; the shared configuration shows
// them at full scale.
TEST(WebViewTest, TheZoomedOutConfigurationShowsPagesAtHalfScale)
{
    const struct
    {
        WebView::Configuration configuration;
        double scale;
    } cases[] = { { WebView::Configuration::ZoomOut, 0.5 }, { WebView::Configuration::Normalized, 1.0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        WebView view(nullptr, c.configuration);
        view.resize(800, 600);
        view.show();
        for (const QString &body : { QStringLiteral("<div id='wide' style='width: 100%'>first</div>"),
                 QStringLiteral("<div id='wide' style='width: 100%'>second</div>") }) {
            view.displayHtml(page(body, QStringLiteral("<style>body { margin: 0 }</style>")));
            ASSERT_TRUE(waitForLoad(&view));
            EXPECT_EQ(evaluate(&view, "window.innerWidth").toInt(), qRound(800 / c.scale));
            EXPECT_EQ(
                evaluate(&view, "Math.round(document.getElementById('wide').getBoundingClientRect().width)")
                    .toInt(),
                qRound(800 / c.scale));
            EXPECT_DOUBLE_EQ(
                evaluate(&view, "window.devicePixelRatio").toDouble(), view.devicePixelRatioF() * c.scale);
        }
    }
}

TEST(WebViewTest, OnlyClickedNavigationsAreHandedOn)
{
    WebView view;
    view.resize(390, 600);
    view.show();
    QList<QUrl> handed;
    QList<QUrl> observed;
    view.setNavigationHandler([&](const QUrl &url) { handed << url; });
    view.setDecisionObserver([&](const QUrl &url, bool) { observed << url; });
    view.displayHtml(page("<p><a id='rule' href='rule_id=12'>rule</a></p>"
                          "<p><a id='out' href='https://example.invalid/out'>out</a></p>"));
    ASSERT_TRUE(waitForLoad(&view));
    const QUrl shown = view.url();
    observed.clear();

    // Addresses a script sets go nowhere, not even to the handler.
    const QStringList targets = { "rule_id=12", "https://example.invalid/", "javascript:void(0)",
        "file:///etc/passwd", "data:text/html,hi" };
    for (const QString &target : targets) {
        evaluate(&view, "location.href = '" + target + "'; 1");
        webtest::settle();
        EXPECT_EQ(view.url(), shown) << target.toStdString();
    }
    // Nor does a script's click on a link.
    evaluate(&view, "document.getElementById('out').click(); 1");
    webtest::settle();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(observed.isEmpty());

    // A click with the mouse is the user's: handed on, resolved, and the
    // page stays.
    ASSERT_TRUE(webtest::click(&view, "#rule"));
    ASSERT_TRUE(webtest::waitUntil([&] { return handed.size() == 1; }));
    EXPECT_EQ(handed[0].path(), "/rule_id=12");
    ASSERT_TRUE(webtest::click(&view, "#out"));
    ASSERT_TRUE(webtest::waitUntil([&] { return handed.size() == 2; }));
    EXPECT_EQ(handed[1], QUrl("https://example.invalid/out"));
    EXPECT_EQ(observed, handed);
    EXPECT_EQ(view.url(), shown);
    EXPECT_EQ(evaluate(&view, "document.getElementById('rule').textContent").toString(), "rule");
}

// Pages that try to leave, or to open windows, on their own. Each must stay
// where it is with nothing handed on; only the last part of each (a click
// where the page offers one) reaches the handler.
TEST(WebViewTest, HostilePagesGoNowhereWithoutAClick)
{
    struct Case
    {
        const char *name;
        QString head;
        QString body;
        // What a click on #go hands on; none: there is nothing to click.
        const char *clicked;
    };
    const QString away = "https://example.invalid/away";
    const Case cases[] = {
        { "meta refresh", "<meta http-equiv='refresh' content='0; url=" + away + "'>", "<p>x</p>", nullptr },
        { "meta refresh to a rule link", "<meta http-equiv='refresh' content='0; url=rule_id=3'>", "<p>x</p>",
            nullptr },
        { "target=_blank clicked by a script", QString(),
            "<a id='go' target='_blank' href='" + away
                + "'>go</a>"
                  "<script>document.getElementById('go').click()</script>",
            "https://example.invalid/away" },
        { "window.open on load", QString(),
            "<a id='go' href='#' onclick=\"window.open('" + away
                + "'); return false\">go</a>"
                  "<script>window.opened = window.open('"
                + away + "'); setTimeout(function() { window.open('" + away + "') }, 50)</script>",
            "https://example.invalid/away" },
        { "form sent by a script", QString(),
            "<form id='f' action='" + away
                + "'><input name='q' value='1'></form>"
                  "<script>document.getElementById('f').submit()</script>",
            nullptr },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WebView view;
        view.resize(390, 600);
        view.show();
        QList<QUrl> handed;
        int refused = 0;
        view.setNavigationHandler([&](const QUrl &url) { handed << url; });
        QObject::connect(&view, &WebView::navigationRefused, &view, [&] { ++refused; });
        view.displayHtml(page(test.body, test.head));
        // A refused navigation during the load may end it as failed; the
        // page itself is there all the same.
        waitForLoad(&view);
        ASSERT_TRUE(webtest::waitUntil(
            [&] { return evaluate(&view, "document.readyState").toString() == "complete"; }));
        const QUrl shown = view.pageUrl();
        webtest::settle(600);
        EXPECT_EQ(view.url(), shown);
        EXPECT_TRUE(handed.isEmpty()) << handed.value(0).toString().toStdString();
        EXPECT_TRUE(view.isVisible());
        // A page's own window.open gets no window.
        EXPECT_EQ(evaluate(&view, "window.open('" + away + "') === null").toBool(), true);
        if (test.clicked) {
            ASSERT_TRUE(webtest::click(&view, "#go"));
            ASSERT_TRUE(webtest::waitUntil([&] { return !handed.isEmpty(); }));
            webtest::settle();
            EXPECT_EQ(handed, QList<QUrl> { QUrl(test.clicked) });
            EXPECT_EQ(view.url(), shown);
        }
    }
}

TEST(WebViewTest, RemotePagesNeverReachTheAppsOwnPages)
{
    const QString own = QString("%1://%2/").arg(WebView::kPageScheme, WebView::kPageHost);
    struct Case
    {
        const char *name;
        QString body;
        bool click;
    };
    const Case cases[] = {
        { "by a script", "<script>location.href = '" + own + "'</script>", false },
        { "in a frame", "<iframe src='" + own + "'></iframe>", false },
        { "by a click", "<a id='go' href='" + own + "'>go</a>", true },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray html = page(test.body).toUtf8();
        RawReplyServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
            + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
        WebView view;
        view.setAllowedSchemes({ "http", "https", "about" });
        view.resize(390, 600);
        view.show();
        QList<QUrl> refused;
        QObject::connect(&view, &WebView::navigationRefused, &view, [&](const QUrl &url) { refused << url; });
        view.load(QUrl(server.url("/hotel")));
        waitForLoad(&view);
        ASSERT_TRUE(webtest::waitUntil(
            [&] { return evaluate(&view, "document.readyState").toString() == "complete"; }));
        if (test.click) {
            ASSERT_TRUE(webtest::click(&view, "#go"));
        }
        // The app refuses the way in; the engine may also block it first
        // (leaving a blank page marked as blocked, or an empty frame).
        // Either way the app's page never loads.
        webtest::waitUntil(
            [&] { return refused.contains(QUrl(own)) || view.url() == QUrl("about:blank#blocked"); }, 5000);
        webtest::settle();
        EXPECT_NE(view.url().scheme(), WebView::kPageScheme) << view.url().toString().toStdString();
    }

    // The app's own pages still open, and link to each other.
    WebView view;
    view.displayHtml(page("<p>ours</p>"));
    ASSERT_TRUE(waitForLoad(&view));
    EXPECT_EQ(view.url().scheme(), WebView::kPageScheme);
}

// A remote page that makes history entries of its own, then tries the app's
// page scheme once the user pressed Back, where that Back asked for no
// navigation (a step within the page): the app's Back allows exactly the
// entry it steps to, never the page's next navigation. Served by the
// loopback services as the help page.
TEST(WebBrowserTest, BackAllowsOnlyTheStepItMakes)
{
    const QString own = QString("%1://%2/").arg(WebView::kPageScheme, WebView::kPageHost);
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir().mkpath(data.filePath("help/en")));
    QFile hostile(data.filePath("help/en/index.html"));
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    // The entries are made on a click: the engine skips entries a page made
    // without one when going back.
    hostile.write(page("<p id='state'>loaded</p>"
                       "<button id='mark' style='width: 200px; height: 80px'>Mark</button><script>"
                       "document.getElementById('mark').addEventListener('click', function () {"
                       "  history.pushState({}, '', '#one'); history.pushState({}, '', '#two');"
                       "});"
                       "var pops = 0;"
                       "window.addEventListener('popstate', function () {"
                       "  document.getElementById('state').textContent = 'popped ' + (++pops);"
                       "  location.href = '"
        + own
        + "';"
          "});</script>")
                      .toUtf8());
    hostile.close();
    LoopbackServer services;
    ASSERT_TRUE(services.start(data.path()));

    NavigationController navigation(new JQWebBrowserViewController);
    auto *browser = static_cast<JQWebBrowserViewController *>(navigation.topViewController());
    browser->setUrl(services.baseUrl() + "/help/en/");
    navigation.view()->resize(390, 700);
    navigation.view()->show();
    navigation.beginAppearanceTransition(true, false);
    navigation.endAppearanceTransition();
    WebView *view = browser->webView();
    QList<QUrl> refused;
    QObject::connect(view, &WebView::navigationRefused, view, [&](const QUrl &url) { refused << url; });
    ASSERT_TRUE(webtest::waitUntil(
        [&] {
            return view->url().path() == "/help/en/"
                && evaluate(view, "document.readyState").toString() == "complete";
        },
        30000));
    ASSERT_TRUE(webtest::click(view, "#mark"));
    ASSERT_TRUE(webtest::waitUntil([&] { return view->url().fragment() == "two"; }));
    // Back over both of its entries.
    for (const QString step : { "popped 1", "popped 2" }) {
        SCOPED_TRACE(step.toStdString());
        ASSERT_TRUE(view->canGoBack());
        EXPECT_TRUE(browser->backBrowserButton()->isEnabled());
        browser->backBrowserButton()->trigger();
        ASSERT_TRUE(webtest::waitUntil([&] {
            return evaluate(view, "document.getElementById('state').textContent").toString() == step;
        }));
        webtest::waitUntil([&] { return refused.contains(QUrl(own)); }, 5000);
        webtest::settle(300);
        EXPECT_NE(view->url().scheme(), WebView::kPageScheme) << view->url().toString().toStdString();
        refused.clear();
    }
    // The app's own steps still go through: Forward to the page's entry.
    ASSERT_TRUE(browser->forwardBrowserButton()->isEnabled());
    browser->forwardBrowserButton()->trigger();
    EXPECT_TRUE(webtest::waitUntil([&] { return view->url().fragment() == "one"; }));
    webtest::waitUntil([&] { return refused.contains(QUrl(own)); }, 5000);
    EXPECT_NE(view->url().scheme(), WebView::kPageScheme) << view->url().toString().toStdString();
    ScreenShot::save(navigation.view(), "WebBrowserView_back");
}

// The browser's arrows know only the pages the golfer saw: not the blank
// page that clears the previous one as the browser appears. On the first
// page ◀ goes nowhere, at the first showing and at the next.
TEST(WebBrowserTest, TheArrowsKnowOnlyThePagesTheGolferSaw)
{
    const QByteArray html
        = page("<p id='where'></p><a id='next' href='/second'>next</a>"
               "<script>document.getElementById('where').textContent = location.pathname;</script>")
              .toUtf8();
    RawReplyServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
        + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
    NavigationController navigation(new JQWebBrowserViewController);
    auto *browser = static_cast<JQWebBrowserViewController *>(navigation.topViewController());
    browser->setUrl(server.url("/first"));
    navigation.view()->resize(390, 700);
    navigation.view()->show();
    WebView *view = browser->webView();
    const auto shows = [&](const QString &path) {
        return webtest::waitUntil([&] {
            return view->url().path() == path
                && evaluate(view, "document.readyState").toString() == "complete"
                && browser->navigationItem()->title() == "Sample page";
        });
    };
    const auto pressBackOnTheFirstPage = [&] {
        EXPECT_FALSE(browser->backBrowserButton()->isEnabled());
        EXPECT_FALSE(view->canGoBack());
        browser->backBrowserButton()->trigger();
        webtest::settle();
        EXPECT_EQ(view->url().path(), "/first");
        EXPECT_EQ(evaluate(view, "document.getElementById('where').textContent").toString(), "/first");
        EXPECT_EQ(browser->navigationItem()->title(), "Sample page");
    };
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        // The blank page is in before the browser has appeared (as while it
        // slides in), then the address loads.
        navigation.beginAppearanceTransition(true, false);
        ASSERT_TRUE(waitForLoad(view));
        navigation.endAppearanceTransition();
        ASSERT_TRUE(shows("/first"));
        pressBackOnTheFirstPage();
        EXPECT_FALSE(browser->forwardBrowserButton()->isEnabled());

        // A page the golfer went on to, and back.
        ASSERT_TRUE(webtest::click(view, "#next"));
        ASSERT_TRUE(shows("/second"));
        ASSERT_TRUE(browser->backBrowserButton()->isEnabled());
        browser->backBrowserButton()->trigger();
        ASSERT_TRUE(shows("/first"));
        EXPECT_TRUE(browser->forwardBrowserButton()->isEnabled());
        pressBackOnTheFirstPage();
        navigation.beginAppearanceTransition(false, false);
        navigation.endAppearanceTransition();
    }
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        browser->updateCloseButton();
        ScreenShot::save(navigation.view(), QString("WebBrowserView_firstPage-%1").arg(language));
    }
    Localization::shared().setLanguage("en");
}

TEST(WebViewTest, PageScriptsRunOnlyWithTheNonce)
{
    WebView view;
    const QString csp = "<meta http-equiv='Content-Security-Policy' content=\"default-src 'none'; "
                        "script-src 'nonce-abc'; img-src data:\">";
    view.displayHtml(
        page("<div id='out'></div>"
             "<script nonce='abc'>document.getElementById('out').textContent += 'ours;';</script>"
             "<script>document.getElementById('out').textContent += 'theirs;';</script>"
             "<img src='x' onerror=\"document.getElementById('out').textContent += 'handler;'\">",
            csp));
    ASSERT_TRUE(waitForLoad(&view));
    webtest::settle();
    EXPECT_EQ(evaluate(&view, "document.getElementById('out').textContent").toString(), "ours;");
}

TEST(WebBrowserTest, LoadsAllowedPagesShowsTheTitleAndRefusesOtherSchemes)
{
    NavigationController navigation(new JQWebBrowserViewController);
    auto *browser = static_cast<JQWebBrowserViewController *>(navigation.topViewController());
    QList<QUrl> opened;
    browser->setUrlOpener([&](const QUrl &url) { opened << url; });
    // An address that is none changes nothing.
    browser->setUrl(QString());
    browser->setUrl("not an address");
    EXPECT_FALSE(browser->request().isValid());
    browser->setUrl("about:blank");
    EXPECT_EQ(browser->request(), QUrl("about:blank"));

    navigation.view()->resize(390, 700);
    navigation.beginAppearanceTransition(true, false);
    navigation.endAppearanceTransition();
    // The close buttons of a modal browser.
    EXPECT_EQ(browser->navigationItem()->leftBarButtonItems().size(), 2);
    ASSERT_TRUE(waitForLoad(browser->webView()));

    // A generated page with a title, then links to other schemes.
    browser->webView()->displayHtml(page("<p>browser</p>"));
    EXPECT_TRUE(webtest::waitUntil([&] { return browser->navigationItem()->title() == "Sample page"; }));
    EXPECT_FALSE(browser->stopButton()->isEnabled());
    EXPECT_EQ(evaluate(browser->webView(), "document.body.textContent").toString(), "browser");
    // Other apps' schemes are refused: the page stays, nothing opens.
    for (const char *target :
        { "mailto:someone@example.invalid", "ftp://example.invalid/", "file:///etc/hosts" }) {
        evaluate(browser->webView(), QString("location.href = '%1'; 1").arg(target));
        webtest::settle();
        EXPECT_EQ(evaluate(browser->webView(), "document.body.textContent").toString(), "browser") << target;
    }
    EXPECT_TRUE(opened.isEmpty());
    ScreenShot::save(navigation.view(), "WebBrowserView");
}

namespace {

// A browser shown as the screens open it: the root of a plain navigation
// controller, presented modally.
struct ShownBrowser
{
    explicit ShownBrowser(const QString &url)
    {
        browser->setUrl(url);
        navigation.view()->resize(390, 700);
        navigation.view()->show();
        navigation.beginAppearanceTransition(true, false);
        navigation.endAppearanceTransition();
    }
    bool showsTitle(const QString &title)
    {
        return webtest::waitUntil([&] { return browser->navigationItem()->title() == title; }, 30000);
    }

    JQWebBrowserViewController *browser = new JQWebBrowserViewController;
    NavigationController navigation { browser };
};

QByteArray pageReply(const QString &body)
{
    const QByteArray html = page(body).toUtf8();
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(html.size())
        + "\r\nConnection: close\r\n\r\n" + html;
}

// How many pixels of the image inside the rectangle are near the colour.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor drawn = image.pixelColor(x, y);
            if (std::abs(drawn.red() - colour.red()) + std::abs(drawn.green() - colour.green())
                    + std::abs(drawn.blue() - colour.blue())
                < 24)
                ++count;
        }
    }
    return count;
}

} // namespace

// The browser's bar is drawn black, its title white and its close buttons
// in the app's blue, in English and German: every screen opens it in a
// plain navigation controller of its own.
TEST(WebBrowserTest, TheBarIsBlackWithAWhiteTitleAndBlueCloseButtons)
{
    RawReplyServer server(pageReply("<p>browser</p>"));
    ShownBrowser shown(server.url("/"));
    ASSERT_TRUE(shown.showsTitle("Sample page"));
    NavigationBar *bar = shown.navigation.navigationBar();
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(language);
        shown.browser->updateCloseButton();
        const QString path
            = ScreenShot::save(shown.navigation.view(), QString("WebBrowserView_bar-%1").arg(language));
        const QImage drawn(path);
        ASSERT_FALSE(drawn.isNull());
        const QRect barArea(bar->mapTo(shown.navigation.view(), QPoint(0, 0)), bar->size());
        // Above the texts, across the bar.
        for (const int x : { 2, barArea.width() / 2, barArea.width() - 3 })
            EXPECT_EQ(drawn.pixelColor(barArea.left() + x, barArea.top() + 2), QColor(Qt::black)) << x;
        QLabel *title = nullptr;
        for (QLabel *label : bar->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == "Sample page")
                title = label;
        }
        ASSERT_NE(title, nullptr);
        EXPECT_GT(pixelsNear(drawn, QRect(title->mapTo(shown.navigation.view(), QPoint(0, 0)), title->size()),
                      Qt::white),
            10);
        QToolButton *close = nullptr;
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->isVisible() && button->text() == Localization::text("3524-ButtonClose"))
                close = button;
        }
        ASSERT_NE(close, nullptr);
        EXPECT_GT(pixelsNear(drawn, QRect(close->mapTo(shown.navigation.view(), QPoint(0, 0)), close->size()),
                      QColor(0, 122, 255)),
            10);
    }
    Localization::shared().setLanguage("en");
}

// setIsModal(false) leaves the left buttons a modal browser shows; a
// browser that is not modal closes by stepping back on its navigation: its
// close buttons and, pushed without them, the bar's back button.
TEST(WebBrowserTest, ABrowserThatIsNotModalClosesByItsBackStep)
{
    const bool animations = Animations::enabled();
    Animations::setEnabled(false);
    auto *below = new ViewController;
    below->setTitle("Club");
    NavigationController navigation(below);
    navigation.view()->resize(390, 700);
    navigation.view()->show();

    // Modal first, then not: the same two buttons, which now step back.
    QPointer<JQWebBrowserViewController> browser = new JQWebBrowserViewController;
    navigation.pushViewController(browser, false);
    const QList<BarButtonItem *> closeButtons = browser->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(closeButtons.size(), 2);
    browser->setIsModal(false);
    EXPECT_EQ(browser->navigationItem()->leftBarButtonItems(), closeButtons);
    closeButtons.at(1)->trigger();
    EXPECT_EQ(navigation.topViewController(), below);

    // Not modal from the start: no close buttons, the bar's back step.
    browser = new JQWebBrowserViewController;
    browser->setIsModal(false);
    navigation.pushViewController(browser, false);
    EXPECT_TRUE(browser->navigationItem()->leftBarButtonItems().isEmpty());
    QApplication::processEvents();
    auto *back = qobject_cast<QAbstractButton *>(navigation.navigationBar()->backButton());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    ScreenShot::save(navigation.view(), "WebBrowserView_pushed");
    back->click();
    EXPECT_EQ(navigation.topViewController(), below);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browser.isNull());
    Animations::setEnabled(animations);
}

// The busy indicator turns at the right of the bar while a page loads and
// goes when the load ends: stopped by the stop button, or finished.
TEST(WebBrowserTest, TheBusyIndicatorShowsOnlyWhileAPageLoads)
{
    SilentServer silent;
    ShownBrowser shown(silent.url());
    ActivityIndicator *indicator = shown.browser->loadingIndicator();
    ASSERT_NE(indicator, nullptr);
    NavigationBar *bar = shown.navigation.navigationBar();
    const auto showsInTheBar = [&] {
        return indicator->isVisible() && indicator->isAnimating() && bar->isAncestorOf(indicator)
            && shown.browser->navigationItem()->rightBarButtonItems().size() == 1;
    };
    ASSERT_TRUE(webtest::waitUntil([&] { return silent.connections() > 0 && showsInTheBar(); }, 30000));
    // Still there while nothing comes.
    webtest::settle(500);
    EXPECT_TRUE(showsInTheBar());
    EXPECT_TRUE(shown.browser->stopButton()->isEnabled());
    ScreenShot::save(shown.navigation.view(), "WebBrowserView_loading");

    shown.browser->stopButton()->trigger();
    ASSERT_TRUE(webtest::waitUntil([&] { return !indicator->isAnimating(); }));
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_TRUE(shown.browser->navigationItem()->rightBarButtonItems().isEmpty());

    RawReplyServer server(pageReply("<p>browser</p>"));
    shown.browser->webView()->load(QUrl(server.url("/")));
    ASSERT_TRUE(webtest::waitFor(shown.browser, &UIBaseWebBrowserViewController::pageFinished, 30000));
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_TRUE(shown.browser->navigationItem()->rightBarButtonItems().isEmpty());
}

// The guard that keeps the app's generated pages from loading anything
// from elsewhere never blocks the page the view goes to next. Until that
// page is in, the engine names the page shown as the first party of its
// request, and that may be a generated page: the browser's blank page, still
// coming in when its address is opened right after start, or a generated
// page the golfer steps back from.
TEST(WebViewTest, APageOpenedOverAGeneratedPageIsNotBlocked)
{
    RawReplyServer server(pageReply("<p id='remote'>remote</p>"));
    WebView view;
    view.setAllowedSchemes({ "http", "https", "about" });
    view.resize(390, 300);
    view.show();
    const auto showsTheRemotePage = [&] {
        return webtest::waitUntil(
            [&] {
                return view.url().path() == "/remote"
                    && evaluate(&view, "document.getElementById('remote') ? 'yes' : 'no'").toString()
                    == "yes";
            },
            30000);
    };
    // At once, while the generated page still loads.
    view.displayHtml(page("<p>blank</p>"));
    view.load(QUrl(server.url("/remote")));
    ASSERT_TRUE(showsTheRemotePage());
    // Back to it from a generated page.
    view.displayHtml(page("<p>generated</p>"));
    ASSERT_TRUE(waitForLoad(&view));
    ASSERT_TRUE(view.canGoBack());
    view.back();
    EXPECT_TRUE(showsTheRemotePage())
        << view.url().toString().toStdString() << " shows "
        << evaluate(&view, "document.body ? document.body.innerText : ''").toString().toStdString();
}

// The app's pages share the page process of the engine's blank start page:
// pages in new views load without starting one of their own, which a busy
// machine makes wait for hundreds of milliseconds. Pages of other sites never
// share it: the app's pages hold the objects the app publishes to them. When
// the app's page process ends, the app's pages show the message and the
// other sites' pages go on answering.
TEST(WebViewTest, TheAppsPagesShareTheEnginesFirstPageProcessAndNoOtherSitesPage)
{
    bool started = false;
    ASSERT_TRUE(WebView::startEngine([&started] { started = true; }));
    ASSERT_TRUE(webtest::waitUntil([&] { return started; }));
    const QSet<int> ready = pageProcesses();
    ASSERT_FALSE(ready.isEmpty());

    std::vector<std::unique_ptr<WebView>> own;
    for (int n = 0; n < 2; ++n) {
        own.push_back(std::make_unique<WebView>());
        own.back()->resize(390, 300);
        own.back()->show();
        own.back()->displayHtml(page(QString("<p id='n'>%1</p>").arg(n)));
        ASSERT_TRUE(waitForLoad(own.back().get()));
        EXPECT_EQ(evaluate(own.back().get(), "document.getElementById('n').textContent").toString(),
            QString::number(n));
        EXPECT_TRUE(ready.contains(pageProcesses())) << "page " << n << " started a page process of its own";
    }

    // Two other sites (a site is a scheme and a host; the port does not count).
    const QByteArray html = page("<p>theirs</p>").toUtf8();
    RawReplyServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
        + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
    std::vector<std::unique_ptr<WebView>> theirs;
    for (const char *host : { "127.0.0.1", "localhost" }) {
        SCOPED_TRACE(host);
        QUrl url(server.url("/club"));
        url.setHost(QString::fromLatin1(host));
        theirs.push_back(std::make_unique<WebView>());
        theirs.back()->setAllowedSchemes({ "http" });
        theirs.back()->resize(390, 300);
        theirs.back()->show();
        theirs.back()->load(url);
        ASSERT_TRUE(waitForLoad(theirs.back().get()));
        ASSERT_EQ(evaluate(theirs.back().get(), "document.body.textContent").toString(), "theirs");
    }

    for (const int pid : ready)
        ::kill(pid, SIGKILL);
    for (const auto &view : own) {
        EXPECT_TRUE(webtest::waitUntil([&] {
            return view->failureMessage() && view->failureMessage()->isVisible();
        })) << "an app page was not in the app's page process";
    }
    for (const auto &view : theirs) {
        EXPECT_EQ(view->failureMessage(), nullptr);
        EXPECT_EQ(evaluate(view.get(), "document.body.textContent").toString(), "theirs")
            << "another site's page was in the app's page process";
    }
}

// A page process that dies leaves a message in the view, and the app (this
// test) running; the next page starts a new one.
TEST(WebViewTest, APageProcessThatDiesLeavesAMessage)
{
    WebView view;
    view.resize(390, 300);
    view.show();
    view.displayHtml(page("<p>before</p>"));
    ASSERT_TRUE(waitForLoad(&view));
    EXPECT_TRUE(view.isEngineRunning());
    EXPECT_EQ(view.failureMessage(), nullptr);

    // The view's page process is among this program's.
    int killed = 0;
    for (const int pid : pageProcesses()) {
        if (::kill(pid, SIGKILL) == 0)
            ++killed;
    }
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(
        webtest::waitUntil([&] { return view.failureMessage() && view.failureMessage()->isVisible(); }));
    EXPECT_FALSE(view.isEngineRunning());
    EXPECT_EQ(view.failureMessage()->text(), Localization::text("WebEngineUnavailable"));
    EXPECT_NE(view.failureMessage()->text(), "WebEngineUnavailable");
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        view.failureMessage()->setText(Localization::text("WebEngineUnavailable"));
        ScreenShot::save(&view, QString("WebViewUnavailable-%1").arg(language));
    }
    Localization::shared().setLanguage("en");

    view.displayHtml(page("<p id='after'>after</p>"));
    ASSERT_TRUE(waitForLoad(&view));
    EXPECT_TRUE(view.isEngineRunning());
    EXPECT_EQ(evaluate(&view, "document.getElementById('after').textContent").toString(), "after");
}

namespace {

struct Probe
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the web view probe program (a window with one page) in its own
// process, with the engine's own settings taken out of the environment and
// the changes given.
Probe runProbe(const QList<QPair<QString, QString>> &changes, const QStringList &arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto &[name, value] : changes)
        environment.insert(name, value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(TestPaths::buildDir() + QStringLiteral("/tests/pinlore_webview_probe"), arguments);
    Probe result;
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
        return result;
    }
    result.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    result.output = QString::fromUtf8(probe.readAllStandardOutput());
    result.errors = QString::fromUtf8(probe.readAllStandardError());
    return result;
}

// "before id=1 x=2 y=3 w=4 h=5" -> the five numbers, keyed by name.
QMap<QString, qulonglong> windowLine(const QString &output, const QString &when)
{
    QMap<QString, qulonglong> values;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(when + QLatin1Char(' ')))
            continue;
        for (const QString &pair : line.mid(when.size() + 1).split(QLatin1Char(' ')))
            values.insert(
                pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toULongLong());
    }
    return values;
}

} // namespace

// The first web page in the app's window (the club map, a rule page) leaves
// the window as it was: the same native window, at the same place and size.
// Only a real X server shows it (the offscreen platform has no GPU surface).
TEST(WebEngineStartTest, TheWindowKeepsItsNativeIdAndPlaceAcrossTheFirstPage)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const Probe probe
        = runProbe({ { "QT_QPA_PLATFORM", "xcb" }, { "DISPLAY", display.name() } }, { "--window" });
    ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
    const auto before = windowLine(probe.output, "before");
    const auto after = windowLine(probe.output, "after");
    ASSERT_EQ(before.size(), 5) << probe.output.toStdString();
    ASSERT_EQ(after.size(), 5) << probe.output.toStdString();
    EXPECT_NE(before.value("id"), 0u);
    EXPECT_EQ(after.value("id"), before.value("id"));
    EXPECT_EQ(after.value("x"), before.value("x"));
    EXPECT_EQ(after.value("y"), before.value("y"));
    EXPECT_EQ(after.value("w"), before.value("w"));
    EXPECT_EQ(after.value("h"), before.value("h"));
}

// The app decides how the engine runs: as root it turns the sandbox off
// itself (one line says so), so a page opens without any flag from outside.
TEST(WebEngineStartTest, PagesOpenWithoutFlagsFromOutside)
{
    const Probe probe = runProbe({});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
    EXPECT_TRUE(probe.output.contains("loaded=1 text=probe")) << probe.output.toStdString();
    const int lines = probe.errors.count("Running as root: the web engine's sandbox is off");
    EXPECT_EQ(lines, ::geteuid() == 0 ? 1 : 0) << probe.errors.toStdString();
}

// An engine that can't start leaves a message in the page and the program
// running: the plugin missing, and the engine's helper program missing.
TEST(WebEngineStartTest, AnEngineThatCannotStartLeavesAMessage)
{
    QTemporaryDir empty;
    const struct
    {
        QString name;
        QString value;
        const char *logged;
    } cases[] = {
        { "PINLORE_PLUGIN_DIR", empty.path(), "plugin pinlore_webengine not found" },
        { "QTWEBENGINEPROCESS_PATH", empty.path() + "/QtWebEngineProcess", "helper program" },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        const Probe probe = runProbe({ { test.name, test.value } });
        ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
        EXPECT_TRUE(probe.output.contains("loaded=0")) << probe.output.toStdString();
        EXPECT_TRUE(probe.output.contains("message=" + Localization::text("WebEngineUnavailable")))
            << probe.output.toStdString();
        EXPECT_TRUE(probe.errors.contains(test.logged)) << probe.errors.toStdString();
        EXPECT_TRUE(probe.output.contains("still running")) << probe.output.toStdString();
    }
}
