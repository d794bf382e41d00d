#include "WebView.h"

#include "Console.h"
#include "HttpClient.h"
#include "Localization.h"
#include "PlatformPlugin.h"
#include "WebEngineBackend.h"
#include "WebEngineEnvironment.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(lcWebView, "pinlore.webview", QtWarningMsg)

const char *const WebView::kPageScheme = "pinlore-page";
const char *const WebView::kPageHost = "playvideo";

namespace {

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
// The desktop engine ignores a viewport's initial scale: the zoomed-out
// configuration starts its pages at this zoom instead.
constexpr qreal kZoomOutScale = 0.5;

const char *const kEnginePlugin = "pinlore_webengine";

// The engine, loaded once per process; null with the reason when it cannot
// run here.
WebEngineFactory *engineFactory(QString *reason)
{
    static bool tried = false;
    static WebEngineFactory *factory = nullptr;
    static QString failure;
    if (!tried) {
        tried = true;
        WebEngineEnvironment::prepare();
        factory = PlatformPlugin::load<WebEngineFactory>(QString::fromLatin1(kEnginePlugin), &failure);
        if (factory) {
            factory->setPageOrigin(WebView::kPageScheme, QString::fromLatin1(WebView::kPageHost));
            if (!factory->canStart(&failure))
                factory = nullptr;
        }
        if (!factory)
            Console::log(QStringLiteral("Warning: web pages can't be shown: %1").arg(failure));
    }
    if (reason)
        *reason = failure;
    return factory;
}

// Pages of the loopback services come under the same test certificate the
// app's own requests trust. The setting is read as each view starts, as
// every request reads it, so a CA file named after the engine started
// counts too; the file is read again only when the name changes.
void trustCaFile(WebEngineFactory *factory)
{
    static QString trusted;
    const QString caFile = HttpClient::caFile();
    if (caFile.isEmpty() || caFile == trusted)
        return;
    trusted = caFile;
    QFile ca(caFile);
    if (ca.open(QIODevice::ReadOnly) && ca.size() < 1024 * 1024)
        factory->trustLoopbackAuthorities(ca.readAll());
    else
        Console::warning(
            lcPlatform, QStringLiteral("The CA file %1 can't be read: %2").arg(caFile, ca.errorString()));
}

} // namespace

// Passes the engine's reports to the view.
class WebViewHost : public WebEngineHost
{
public:
    explicit WebViewHost(WebView *view)
        : m_view(view)
    { }

    bool acceptNavigation(const QUrl &url, bool isMainFrame, Origin origin) override
    {
        return m_view->acceptNavigation(url, isMainFrame, origin != Origin::Page, origin == Origin::App);
    }
    void newWindowRequested(const QUrl &url, Origin origin) override
    {
        // No window opens. A click on such a link is a click on the same
        // address here; it goes through the policy after the engine's call.
        if (origin == Origin::Page) {
            qCDebug(lcWebView) << "dropped a new window the page asked for:" << url;
            return;
        }
        QPointer<WebView> view(m_view);
        QTimer::singleShot(0, m_view, [view, url] {
            if (view)
                view->load(url);
        });
    }
    void loadStarted() override
    {
        m_view->hideFailure();
        Q_EMIT m_view->loadStarted();
    }
    void loadFinished(bool ok) override { Q_EMIT m_view->loadFinished(ok); }
    void urlChanged() override { Q_EMIT m_view->urlChanged(); }
    void engineFailed(const QString &reason) override { m_view->showFailure(reason); }

private:
    WebView *m_view;
};

WebView::WebView(QWidget *parent, Configuration configuration)
    : QWidget(parent)
    , m_configuration(configuration)
    , m_host(std::make_unique<WebViewHost>(this))
    , m_zoomFactor(configuration == Configuration::ZoomOut ? kZoomOutScale : 1.0)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContextMenuPolicy(Qt::NoContextMenu);
}

WebView::~WebView()
{
    // The engine's view reports to the host until it is gone.
    delete m_backend;
    m_backend = nullptr;
}

bool WebView::ensureEngine()
{
    if (m_backend)
        return true;
    if (m_engineTried)
        return false;
    m_engineTried = true;
    QString reason;
    WebEngineFactory *factory = engineFactory(&reason);
    if (!factory) {
        showFailure(reason);
        return false;
    }
    trustCaFile(factory);
    m_backend = factory->createView(m_host.get(), this);
    if (m_configuration == Configuration::Normalized) {
        m_backend->addPageScript(QStringLiteral("viewport"), QString::fromLatin1(kViewportScript));
        m_backend->addPageScript(QStringLiteral("textSize"), QString::fromLatin1(kTextSizeScript));
    } else if (m_configuration == Configuration::ZoomOut) {
        m_backend->addPageScript(QStringLiteral("zoomOut"), QString::fromLatin1(kZoomOutScript));
    }
    if (!m_javaScriptEnabled)
        m_backend->setJavaScriptEnabled(false);
    for (const auto &[prefix, handler] : std::as_const(m_resourceHandlers))
        m_backend->setResourceHandler(prefix, handler);
    for (const auto &[name, object] : std::as_const(m_publishedObjects))
        m_backend->publishObject(name, object);
    if (m_zoomFactor != 1.0)
        m_backend->setZoomFactor(m_zoomFactor);
    layout()->addWidget(m_backend->widget());
    if (m_failure)
        m_backend->widget()->hide();
    return true;
}

void WebView::showEvent(QShowEvent *event)
{
    ensureEngine();
    QWidget::showEvent(event);
}

void WebView::showFailure(const QString &reason)
{
    Console::log(QStringLiteral("Warning: web page not shown: %1").arg(reason));
    if (!m_failure) {
        m_failure = new QLabel(Localization::text(QStringLiteral("WebEngineUnavailable")), this);
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        m_failure->setMargin(24);
        layout()->addWidget(m_failure);
    }
    if (m_backend)
        m_backend->widget()->hide();
    m_failure->show();
    Q_EMIT engineFailed(reason);
}

void WebView::hideFailure()
{
    if (!m_failure || !m_backend)
        return;
    m_failure->hide();
    m_backend->widget()->show();
}

bool WebView::isEngineRunning() const
{
    return m_backend && !(m_failure && m_failure->isVisible());
}

bool WebView::startEngine(std::function<void()> started)
{
    WebEngineFactory *factory = engineFactory(nullptr);
    if (!factory)
        return false;
    factory->startEngine(std::move(started));
    return true;
}

bool WebView::isEngineLoaded()
{
    return PlatformPlugin::isLoaded(QString::fromLatin1(kEnginePlugin));
}

QWidget *WebView::inputWidget() const
{
    return m_backend ? m_backend->widget()->focusProxy() : nullptr;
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
    m_pageUrl = url;
    if (!ensureEngine()) {
        failLoadLater();
        return;
    }
    m_backend->showGeneratedPage(url, html.toUtf8());
}

void WebView::failLoadLater()
{
    // As the engine would: the load ends after the call that started it.
    QTimer::singleShot(0, this, [this] { Q_EMIT loadFinished(false); });
}

void WebView::load(const QUrl &url)
{
    if (!ensureEngine()) {
        failLoadLater();
        return;
    }
    m_backend->load(url);
}

QUrl WebView::url() const
{
    return m_backend ? m_backend->url() : QUrl();
}

QString WebView::title() const
{
    return m_backend ? m_backend->title() : QString();
}

void WebView::back()
{
    if (!m_backend)
        return;
    m_historyStepByApp = m_backend->historyUrl(-1);
    m_backend->back();
}

void WebView::forward()
{
    if (!m_backend)
        return;
    m_historyStepByApp = m_backend->historyUrl(1);
    m_backend->forward();
}

void WebView::stop()
{
    if (m_backend)
        m_backend->stop();
}

bool WebView::canGoBack() const
{
    return m_backend && m_backend->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_backend && m_backend->canGoForward();
}

QUrl WebView::historyUrl(int step) const
{
    return m_backend ? m_backend->historyUrl(step) : QUrl();
}

void WebView::clearHistory()
{
    if (m_backend)
        m_backend->clearHistory();
}

void WebView::setZoomFactor(qreal factor)
{
    m_zoomFactor = factor;
    if (m_backend)
        m_backend->setZoomFactor(factor);
}

qreal WebView::zoomFactor() const
{
    return m_backend ? m_backend->zoomFactor() : m_zoomFactor;
}

void WebView::setJavaScriptEnabled(bool enabled)
{
    m_javaScriptEnabled = enabled;
    if (m_backend)
        m_backend->setJavaScriptEnabled(enabled);
}

void WebView::setResourceHandler(const QString &pathPrefix, ResourceHandler handler)
{
    m_resourceHandlers.append({ pathPrefix, handler });
    if (m_backend)
        m_backend->setResourceHandler(pathPrefix, std::move(handler));
}

void WebView::publishObject(const QString &name, QObject *object)
{
    m_publishedObjects.append({ name, object });
    if (m_backend)
        m_backend->publishObject(name, object);
}

void WebView::runJavaScript(const QString &source, std::function<void(const QVariant &)> done, World world)
{
    if (!m_backend) {
        if (done) {
            QTimer::singleShot(0, this, [done = std::move(done)] { done(QVariant()); });
        }
        return;
    }
    m_backend->runJavaScript(source,
        world == World::Page ? WebEngineBackend::World::Page : WebEngineBackend::World::Application,
        std::move(done));
}

bool WebView::acceptNavigation(const QUrl &url, bool isMainFrame, bool userStarted, bool appStarted)
{
    // The app's own pages answer to its scheme with what only the app may
    // see and do; a page from elsewhere never reaches them, whether on its
    // own, in a frame or by a click. Only the app opens them.
    const bool ownScheme = url.scheme() == QLatin1String(kPageScheme);
    // The app's back and forward buttons may return to its own pages: the
    // entry they step to, nothing else the page asks for meanwhile.
    const QUrl historyStep = isMainFrame ? std::exchange(m_historyStepByApp, QUrl()) : QUrl();
    const bool byApp = appStarted || (!historyStep.isEmpty() && url == historyStep);
    if (ownScheme && !byApp && m_backend
        && m_backend->url().scheme() != QLatin1String(kPageScheme)) {
        qCDebug(lcWebView) << "refused a way into the app's pages from" << m_backend->url().scheme();
        Q_EMIT navigationRefused(url);
        return false;
    }
    const bool inPlace = isGeneratedPage(url)
        || (m_allowedSchemes.contains(url.scheme())
            && (url.scheme() != QLatin1String("about") || url.toString() == QLatin1String("about:blank")));
    if (!isMainFrame)
        return inPlace;
    if (!inPlace && !userStarted) {
        // Only the user leaves a page; what the page tries on its own goes
        // nowhere, not even to the handler.
        qCDebug(lcWebView) << "dropped a navigation the page started:" << url;
        Q_EMIT navigationRefused(url);
        return false;
    }
    if (m_decisionObserver)
        m_decisionObserver(url, inPlace);
    if (inPlace)
        return true;
    if (m_navigationHandler)
        m_navigationHandler(url);
    Q_EMIT navigationRefused(url);
    return false;
}
