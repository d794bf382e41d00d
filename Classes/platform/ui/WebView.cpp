#include "WebView.h"

#include <QBuffer>
#include <QHash>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

const char *const WebView::kPageScheme = "pinlore-page";
const char *const WebView::kPageHost = "playvideo";

namespace {

// Registered before main: the scheme must be known before the application
// object exists.
const bool kSchemesRegistered = [] {
    WebView::registerSchemes();
    return true;
}();

const char *const kViewportScript
    = "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
      "meta.setAttribute('content', 'width=device-width'); "
      "document.getElementsByTagName('head')[0].appendChild(meta);";
const char *const kTextSizeScript
    = "var style = document.createElement('style');style.innerHTML = 'body { -webkit-text-size-adjust: none; "
      "}';document.getElementsByTagName('head')[0].appendChild(style);";
const char *const kZoomOutScript
    = "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
      "meta.setAttribute('content', 'width=device-width, initial-scale=0.5'); "
      "document.getElementsByTagName('head')[0].appendChild(meta);";

// Serves the generated pages by address. Each view keeps only its latest
// page; a page that is gone answers "not found".
class PageSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setPage(const QUrl &url, const QByteArray &html, const QUrl &replaces)
    {
        m_pages.remove(replaces);
        m_pages.insert(url, html);
    }
    void removePage(const QUrl &url) { m_pages.remove(url); }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const auto found = m_pages.constFind(job->requestUrl());
        if (found == m_pages.constEnd() || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *body = new QBuffer(job);
        body->setData(*found);
        body->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", body);
    }

private:
    QHash<QUrl, QByteArray> m_pages;
};

// Generated pages load nothing from elsewhere: their own policy says so,
// and the network stack refuses it too.
class GeneratedPageGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!WebView::isGeneratedPage(info.firstPartyUrl()))
            return;
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(WebView::kPageScheme) && scheme != QLatin1String("data")
            && info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeLink)
            info.block(true);
    }
};

PageSchemeHandler *pageHandler()
{
    static QPointer<PageSchemeHandler> handler;
    if (!handler) {
        QWebEngineProfile *profile = WebView::appProfile();
        handler = new PageSchemeHandler(profile);
        profile->installUrlSchemeHandler(WebView::kPageScheme, handler);
    }
    return handler;
}

QWebEngineScript pageScript(const char *name, const char *source)
{
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(QString::fromLatin1(source));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

class WebPage : public QWebEnginePage
{
public:
    WebPage(QWebEngineProfile *profile, WebView *view)
        : QWebEnginePage(profile, view)
        , m_view(view)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_view->acceptNavigation(url, isMainFrame);
    }

    // New windows (target="_blank", window.open) are navigations too: they
    // go through the same policy, in this view.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *popup = new QWebEnginePage(profile(), this);
        connect(popup, &QWebEnginePage::urlChanged, this, [this, popup](const QUrl &url) {
            m_view->acceptNavigation(url, true);
            popup->deleteLater();
        });
        return popup;
    }

private:
    WebView *m_view;
};

void WebView::registerSchemes()
{
    if (QWebEngineUrlScheme::schemeByName(kPageScheme).name() == kPageScheme)
        return;
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile *WebView::appProfile()
{
    // Off the record: generated pages leave no cache or cookies on disk.
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile();
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // Addresses of other apps' schemes never leave on the engine's own
        // initiative; the view's navigation handler decides.
        p->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        p->setUrlRequestInterceptor(new GeneratedPageGuard(p));
        return p;
    }();
    return profile;
}

WebView::WebView(QWidget *parent, Configuration configuration)
    : QWebEngineView(parent)
{
    Q_UNUSED(kSchemesRegistered);
    pageHandler();
    m_page = new WebPage(appProfile(), this);
    if (configuration == Configuration::Normalized) {
        m_page->scripts().insert(pageScript("viewport", kViewportScript));
        m_page->scripts().insert(pageScript("textSize", kTextSizeScript));
    } else {
        m_page->scripts().insert(pageScript("zoomOut", kZoomOutScript));
    }
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

WebView::~WebView()
{
    if (!m_pageUrl.isEmpty())
        pageHandler()->removePage(m_pageUrl);
}

bool WebView::isGeneratedPage(const QUrl &url)
{
    return url.scheme() == QLatin1String(kPageScheme) && url.host() == QLatin1String(kPageHost)
        && (url.path().isEmpty() || url.path() == QLatin1String("/"));
}

void WebView::displayHtml(const QString &html)
{
    static quint64 counter = 0;
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QString::fromLatin1(kPageHost));
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("page=%1").arg(++counter));
    pageHandler()->setPage(url, html.toUtf8(), m_pageUrl);
    m_pageUrl = url;
    load(url);
}

bool WebView::acceptNavigation(const QUrl &url, bool isMainFrame)
{
    const bool inPlace = isGeneratedPage(url)
        || (m_allowedSchemes.contains(url.scheme())
            && (url.scheme() != QLatin1String("about") || url.toString() == QLatin1String("about:blank")));
    if (!isMainFrame)
        return inPlace;
    if (m_decisionObserver)
        m_decisionObserver(url, inPlace);
    if (inPlace)
        return true;
    if (m_navigationHandler)
        m_navigationHandler(url);
    Q_EMIT navigationRefused(url);
    return false;
}
