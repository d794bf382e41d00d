#include "ZRDocumentViewer.h"

#include "BarButtonItem.h"
#include "Localization.h"
#include "NavigationBar.h"
#include "NavigationItem.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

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
    m_webView = new QWebEngineView(view);
    QWebEngineSettings *settings = m_webView->settings();
    // The page itself loads; anything else on the disk stays closed to it.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool ok) { navigationFinished(ok); });
    layout->addWidget(bar);
    layout->addWidget(m_webView, 1);
    setView(view);
}

QWebEngineView *ZRDocumentViewer::webView()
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
