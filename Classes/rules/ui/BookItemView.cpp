/*
 * The page body of one rule item: a toolbar over a web view that shows HTML built for the item,
 * its module, the orientation and the game type. rebuild() is the single path that builds and
 * displays the page; showBookItem, the segment switch and orientation changes all lead to it.
 * Pictures drawn while building are kept in a map shared with the web view's resource handler and
 * encoded to PNG on demand. Toolbar arrows and back are forwarded to the delegate given with the
 * item.
 */
#include "BookItemView.h"

#include "AppToolbar.h"
#include "ContentModule.h"
#include "Executor.h"
#include "MainQueue.h"
#include "PngWriter.h"
#include "RulePageBuilder.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "WebView.h"

namespace {

// The game type values used for the page build; the toolbar's segment 0 is stroke play and 1 is
// match play.
constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;

} // namespace

BookItemView::BookItemView(int gameType, QWidget *parent)
    : QWidget(parent)
    , m_gameType(gameType == 0 ? kMatchPlay : gameType)
{
    m_webView = new HtmlView(this);
    m_webView->setDelegate(this);
    // The page's drawn pictures come from this view: encoded when the page
    // asks for them, on a worker, so a page turn does not wait for it.
    static int counter = 0;
    // A per-view prefix, e.g. "/rulepage-1/", so two pages never serve each other's pictures.
    m_picturePath = QStringLiteral("/rulepage-%1/").arg(++counter);
    m_webView->webView()->setResourceHandler(m_picturePath,
        [served = m_served](const QUrl &url, const WebView::ResourceReply &reply) {
            const QImage picture = served->value(url.path());
            // An empty reply goes out when the path has no picture or the executor does not take
            // the job; otherwise the reply is sent from the main queue once encoding ends.
            const bool started = !picture.isNull() && Executor::shared().run([picture, reply](const StopToken &) {
                const QByteArray png = PngWriter::encode(picture);
                MainQueue::async([png, reply] { reply(QByteArrayLiteral("image/png"), png); });
            });
            if (!started)
                reply(QByteArray(), QByteArray());
        });
    m_toolbar = new AppToolbar(this);
    // Raised so the toolbar paints over the top strip of the web view that runs under it.
    m_toolbar->raise();
    connect(m_toolbar, &AppToolbar::segmentChanged, this, &BookItemView::segmentChanged);
    connect(m_toolbar, &AppToolbar::next, this, [this] {
        if (m_delegate)
            m_delegate->nextItem();
    });
    connect(m_toolbar, &AppToolbar::prev, this, [this] {
        if (m_delegate)
            m_delegate->prevItem();
    });
    connect(m_toolbar, &AppToolbar::back, this, [this] {
        if (m_delegate)
            m_delegate->goBack();
    });
    placeChildren();
    // The starting orientation, so the first resize only rebuilds when it really turns.
    m_wasLandscape = isLandscape();
}

bool BookItemView::isLandscape() const
{
    const QWidget *top = window();
    return top->width() > top->height();
}

void BookItemView::placeChildren()
{
    // e.g. a portrait view 600 high gets a 90 bar and a web view from y 66, 534 high; the qMax
    // keeps the height from going negative in a tiny view.
    const int barHeight = isLandscape() ? 30 : 90;
    m_toolbar->setLandscape(isLandscape());
    m_toolbar->setGeometry(0, 0, width(), barHeight);
    // The web view runs 24 points under the toolbar.
    m_webView->setGeometry(0, barHeight - 24, width(), qMax(0, height() - barHeight + 24));
}

void BookItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
    // Turning the device: the bar's layout for the new orientation and the
    // same item again (no slide, the item did not change).
    const bool landscape = isLandscape();
    // Plain resizes only move the children; only a change of orientation rebuilds the page.
    if (landscape != m_wasLandscape) {
        m_wasLandscape = landscape;
        changeToolBarLayout();
        rebuild();
    }
}

void BookItemView::changeToolBarLayout()
{
    placeChildren();
    m_toolbar->changeSubviewsLayout(m_module == ContentModule::kTips);
}

void BookItemView::showBookItem(
    const rules::BookItem &item, BookItemViewDelegate *delegate, bool animationLeft)
{
    m_bookItem = item;
    m_hasItem = true;
    m_delegate = delegate;
    m_webView->setTarget(delegate);
    // Items without an id count as index 0 here and in contentLoadingCompleted.
    m_webView->setNewIndex(item.id.value_or(0));
    m_webView->setIsAnimationLeft(animationLeft);
    rebuild();
}

void BookItemView::rebuild()
{
    // Nothing to build before the first showBookItem.
    if (!m_hasItem)
        return;
    placeChildren();
    RulePageBuilder::Environment env = RulePageBuilder::Environment::app();
    env.prioritize = [](const QStringList &names) { RulesShell::current().updatePriorityForImages(names); };
    RulePageBuilder::Layout layout;
    layout.gameType = m_gameType;
    layout.module = m_module;
    layout.landscape = isLandscape();
    // The page's width: this view's, or the window's before the first layout.
    layout.width = width() > 0 ? width() : window()->width();
    layout.picturePath = m_picturePath;
    // Only the shown page's pictures are kept.
    m_served->clear();
    m_lastHtml = RulePageBuilder::build(m_bookItem, layout, env, m_served.get());
    m_webView->displayHtml(m_lastHtml);
    // Keeps the switch matching the type the page was built in, also after a remap in the
    // constructor.
    m_toolbar->setGameTypeSegment(m_gameType == kStrokePlay ? 0 : 1);
}

void BookItemView::segmentChanged(int segment)
{
    // Any segment but 0 means match play; the page is rebuilt as a first showing that slides from
    // the left.
    m_gameType = segment == 0 ? kStrokePlay : kMatchPlay;
    m_webView->setIsFirstTime(true);
    m_webView->setIsAnimationLeft(true);
    rebuild();
}

void BookItemView::changeTarget()
{
    // Flips the game type: match play picks segment 0, stroke play, and anything else picks match
    // play.
    segmentChanged(m_gameType == kMatchPlay ? 0 : 1);
}

void BookItemView::contentLoadingCompleted()
{
    m_webView->setCurrentIndex(m_bookItem.id.value_or(0));
}
