#include "ZRDocumentViewer.h"

#include "BarButtonItem.h"
#include "Localization.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "WebView.h"

#include <QUrl>
#include <QVBoxLayout>

ZRDocumentViewer::ZRDocumentViewer(QObject *parent)
    : ZRViewController(parent)
{ }

void ZRDocumentViewer::loadView()
{
    // "DocumentView": a bar with a close button over the web view.
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new NavigationBar(view);
    auto *item = new NavigationItem(view);
    auto *close = new BarButtonItem(
        Localization::text(QStringLiteral("Close")), [this] { this->close(); }, view);
    item->setLeftBarButtonItem(close);
    bar->setItems(item, nullptr);
    // The page itself loads; the app's web profile keeps anything else on
    // the disk (and the network) closed to it.
    setWebView(new WebView(view, WebView::Configuration::Plain));
    layout->addWidget(bar);
    layout->addWidget(m_webView, 1);
    setView(view);
}

void ZRDocumentViewer::setWebView(WebView *webView)
{
    m_webView = webView;
    m_webView->setAllowedSchemes({ QStringLiteral("file") });
    connect(m_webView, &WebView::loadFinished, this, [this](bool ok) { navigationFinished(ok); });
}

WebView *ZRDocumentViewer::webView()
{
    view();
    return m_webView;
}

void ZRDocumentViewer::showDocument(const QString &path, const QString &)
{
    m_filename = path;
    webView()->load(QUrl::fromLocalFile(path));
}

void ZRDocumentViewer::close()
{
    dismissViewController(true);
}
