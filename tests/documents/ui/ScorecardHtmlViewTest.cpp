#include "DocumentRounds.h"
#include "SCDocGenerator.h"
#include "ScreenShot.h"
#include "WebView.h"

#include "../../platform/ui/WebPageTestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace {

class ScorecardHtmlViewTest : public DocumentRounds
{
};

} // namespace

// The screen document in the app's web view, as the sheet screen shows it:
// scripts off, the colours as browsers read them, and nothing loaded from
// outside but https pictures.
TEST_F(ScorecardHtmlViewTest, ScreenDocumentRendersInTheWebView)
{
    playEighteenHoleRound();
    WebView view;
    view.setJavaScriptEnabled(false);
    view.resize(1400, 900);
    view.displayHtml(SCDocGenerator().createHtml());
    ASSERT_TRUE(webtest::waitForLoad(&view));
    // With page scripts off, our checks run in the application's own world.
    const auto eval = [&](const char *script) {
        return webtest::evaluate(&view, QString::fromLatin1(script), WebView::World::Application);
    };
    EXPECT_EQ(eval("document.title").toString(), QStringLiteral("Scorecard"));
    // Gross cells with a bare "RRGGBB" colour: Cléo's eagle and albatross.
    EXPECT_EQ(eval("[...document.querySelectorAll('td[bgcolor=\"FFEA59\"]')]"
                   ".filter(td => getComputedStyle(td).backgroundColor == 'rgb(255, 234, 89)').length")
                  .toInt(),
        2);
    // A name with markup stays text.
    EXPECT_EQ(eval("document.querySelectorAll('b').length").toInt(), 0);
    EXPECT_TRUE(eval("document.body.innerText").toString().contains(QStringLiteral("Dan \"The Man\" <b>")));
    // The policy of the style sheet: no scripts, pictures over https only.
    EXPECT_TRUE(eval("document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
                    .toString()
                    .contains(QStringLiteral("default-src 'none'")));
    view.show();
    webtest::settle(1000); // the first frame reaches the widget after the load
    EXPECT_FALSE(ScreenShot::save(&view, QStringLiteral("ScorecardHtml")).isEmpty());
}
