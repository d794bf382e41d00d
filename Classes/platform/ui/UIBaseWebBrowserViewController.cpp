/*
 * Holds a web view over a toolbar with back, forward and stop. The web view loads only http, https
 * and about addresses; other addresses go to a replaceable URL opener. viewWillAppear blanks the
 * page and records its address, viewDidAppear loads the request, and each finished load removes
 * that blank entry from history and asks the page for its title. The toolbar buttons follow the
 * web view's state after each load start, load finish and address change.
 */
#include "UIBaseWebBrowserViewController.h"

#include "ActivityIndicator.h"
#include "BarButtonItem.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Toolbar.h"
#include "WebView.h"

#include <QDesktopServices>
#include <QPointer>
#include <QVBoxLayout>

UIBaseWebBrowserViewController::UIBaseWebBrowserViewController(QObject *parent)
    : ViewController(parent)
{ }

UIBaseWebBrowserViewController::~UIBaseWebBrowserViewController()
{
    if (m_webView)
        m_webView->setNavigationHandler({});
}

void UIBaseWebBrowserViewController::openWithSystem(const QUrl &url)
{
    // Only addresses another app handles safely: mail and phone.
    if (url.scheme() == QLatin1String("mailto") || url.scheme() == QLatin1String("tel"))
        QDesktopServices::openUrl(url);
}

void UIBaseWebBrowserViewController::setUrl(const QString &text)
{
    if (text.isEmpty())
        return;
    // StrictMode, plus the check for a scheme, rejects malformed text and any address without a
    // scheme; in either case the previous request stays.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        m_request = url;
}

WebView *UIBaseWebBrowserViewController::webView()
{
    // view() runs loadView on first use, so m_webView exists when this returns.
    view();
    return m_webView;
}

void UIBaseWebBrowserViewController::loadView()
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_webView = new WebView(root, WebView::Configuration::Normalized);
    m_webView->setAllowedSchemes(
        { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about") });
    layout->addWidget(m_webView, 1);

    // "WebBrowserView": back, forward and stop at the bottom.
    m_toolbar = new Toolbar(root);
    m_back = new BarButtonItem(
        QStringLiteral("\u25C0"), [this] { m_webView->back(); }, this);
    m_forward = new BarButtonItem(
        QStringLiteral("\u25B6"), [this] { m_webView->forward(); }, this);
    m_stop = new BarButtonItem(
        QStringLiteral("\u2715"), [this] { m_webView->stop(); }, this);
    // A 24 px space separates back from forward, and the flexible space pushes stop to the right
    // edge.
    m_toolbar->setItems({ m_back, BarButtonItem::fixedSpace(24, this), m_forward,
        BarButtonItem::flexibleSpace(this), m_stop });
    layout->addWidget(m_toolbar);
    setView(root);
}

void UIBaseWebBrowserViewController::viewDidLoad()
{
    if (NavigationController *navigation = navigationController())
        navigation->navigationBar()->setTintColor(QColor(0x2e, 0x2e, 0x2e));
    // An indicator set earlier starts hidden and still.
    if (m_loadingIndicator) {
        m_loadingIndicator->stopAnimating();
        m_loadingIndicator->hide();
    }
    // The web view hands over addresses it does not load itself; without an opener they are
    // dropped.
    m_webView->setNavigationHandler([this](const QUrl &url) {
        if (m_urlOpener)
            m_urlOpener(url);
    });
    connect(m_webView, &WebView::loadStarted, this, &UIBaseWebBrowserViewController::loadStarted);
    connect(m_webView, &WebView::loadFinished, this, &UIBaseWebBrowserViewController::loadFinished);
    // A step within the page adds or uses a history entry without a load.
    connect(m_webView, &WebView::urlChanged, this, [this] {
        forgetBlankPage();
        updateNavigationButtons();
    });
}

void UIBaseWebBrowserViewController::viewWillAppear(bool animated)
{
    // The previous page goes before the new one loads.
    m_webView->displayHtml(QString());
    // Recorded after blanking, so blankPageBehind can recognise this entry once the next page has
    // loaded.
    m_blankPage = m_webView->pageUrl();
    // Stop stays disabled until a load starts.
    m_stop->setEnabled(false);
    updateNavigationButtons();
}

void UIBaseWebBrowserViewController::viewDidAppear(bool animated)
{
    // Without an accepted setUrl, nothing loads and the page stays blank.
    if (m_request.isValid())
        m_webView->load(m_request);
}

void UIBaseWebBrowserViewController::viewWillDisappear(bool animated)
{
    // The view may already be gone with its window.
    if (m_webView)
        m_webView->stop();
}

void UIBaseWebBrowserViewController::updateNavigationButtons()
{
    // While a page is coming in, the entry behind it may still be the blank
    // page: no step back to that.
    m_back->setEnabled(m_webView->canGoBack() && !blankPageBehind());
    m_forward->setEnabled(m_webView->canGoForward());
}

bool UIBaseWebBrowserViewController::blankPageBehind() const
{
    // No recorded blank page means nothing to forget; historyUrl(-1) is the entry just behind the
    // current page.
    return !m_blankPage.isEmpty() && m_webView->historyUrl(-1) == m_blankPage;
}

void UIBaseWebBrowserViewController::forgetBlankPage()
{
    // Only once the next page has its entry: a history cleared before that
    // would keep the blank page as the entry in front of it.
    if (!blankPageBehind())
        return;
    m_webView->clearHistory();
    // Cleared so later checks stop at the empty test and do not clear the history again.
    m_blankPage.clear();
}

void UIBaseWebBrowserViewController::loadStarted()
{
    if (m_loadingIndicator) {
        m_loadingIndicator->show();
        startShowLoading();
    }
    m_stop->setEnabled(true);
    updateNavigationButtons();
}

void UIBaseWebBrowserViewController::loadFinished(bool ok)
{
    if (m_loadingIndicator)
        m_loadingIndicator->hide();
    stopShowLoading();
    m_stop->setEnabled(false);
    // Forgotten before the buttons update, so back reflects the cleaned history.
    forgetBlankPage();
    updateNavigationButtons();
    if (!ok) {
        // A failed load reports at once, without asking for a title.
        Q_EMIT pageFinished(false);
        return;
    }
    // The title arrives later, and the controller may be gone by then.
    QPointer<UIBaseWebBrowserViewController> self(this);
    m_webView->runJavaScript(QStringLiteral("document.title"), [self](const QVariant &title) {
        // The title is applied in a later main-queue task, which checks self again first.
        MainQueue::async([self, text = title.toString()] {
            if (!self)
                return;
            self->navigationItem()->setTitle(text);
            Q_EMIT self->pageFinished(true);
        });
    });
}
