#include "WebView.h"
#include "BarButtonItem.h"
#include "JQWebBrowserViewController.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ScreenShot.h"
#include "WebPageTestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

using webtest::evaluate;
using webtest::waitForLoad;

namespace {

QString page(const QString &body, const QString &head = QString())
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Sample page</title>" + head
        + "</head><body>" + body + "</body></html>";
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
    EXPECT_EQ(evaluate(view.page(), "document.getElementById('end').textContent").toString(), "end");
    EXPECT_EQ(evaluate(view.page(), "document.title").toString(), "Sample page");
    // Relative links resolve to a path on the fixed origin.
    EXPECT_EQ(evaluate(view.page(),
                  "var a = document.createElement('a'); a.href = 'rule_id=12'; new URL(a.href).pathname")
                  .toString(),
        "/rule_id=12");
    EXPECT_EQ(view.pageUrl().host(), "playvideo");
    // The shared configuration's page scripts ran: a viewport at device width.
    EXPECT_EQ(evaluate(view.page(), "document.querySelector(\"meta[name='viewport']\").content").toString(),
        "width=device-width");
}

TEST(WebViewTest, NavigationOutsideTheAllowedSchemesIsRefusedAndHandedOn)
{
    WebView view;
    QList<QUrl> handed;
    view.setNavigationHandler([&](const QUrl &url) { handed << url; });
    view.displayHtml(page("<a id='rule' href='rule_id=12'>rule</a>"));
    ASSERT_TRUE(waitForLoad(&view));
    const QUrl shown = view.url();

    const QStringList targets = { "rule_id=12", "https://example.invalid/", "javascript:void(0)",
        "file:///etc/passwd", "data:text/html,hi" };
    for (const QString &target : targets) {
        evaluate(view.page(), "location.href = '" + target + "'; 1");
        webtest::settle();
        EXPECT_EQ(view.url(), shown) << target.toStdString();
    }
    // The in-page link arrives resolved, the outside address as it is; the
    // engine itself already stops javascript:, file: and data: addresses.
    ASSERT_GE(handed.size(), 2);
    EXPECT_EQ(handed[0].path(), "/rule_id=12");
    EXPECT_EQ(handed[1], QUrl("https://example.invalid/"));
    EXPECT_EQ(evaluate(view.page(), "document.getElementById('rule').textContent").toString(), "rule");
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
    EXPECT_EQ(evaluate(view.page(), "document.getElementById('out').textContent").toString(), "ours;");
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
    EXPECT_EQ(evaluate(browser->webView()->page(), "document.body.textContent").toString(), "browser");
    // Other apps' schemes are refused: the page stays, nothing opens.
    for (const char *target :
        { "mailto:someone@example.invalid", "ftp://example.invalid/", "file:///etc/hosts" }) {
        evaluate(browser->webView()->page(), QString("location.href = '%1'; 1").arg(target));
        webtest::settle();
        EXPECT_EQ(evaluate(browser->webView()->page(), "document.body.textContent").toString(), "browser")
            << target;
    }
    EXPECT_TRUE(opened.isEmpty());
    ScreenShot::save(navigation.view(), "WebBrowserView");
}
