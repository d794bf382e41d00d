#include "WebEnginePlugin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

QByteArray g_pageScheme;
QString g_pageHost;

bool isGeneratedPage(const QUrl &url)
{
    return !g_pageScheme.isEmpty() && url.scheme().toLatin1() == g_pageScheme && url.host() == g_pageHost;
}

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &mimeType, const QByteArray &bytes)
{
    auto *body = new QBuffer(job);
    body->setData(bytes);
    body->open(QIODevice::ReadOnly);
    job->reply(mimeType, body);
}

// Serves the generated pages by address. Each view keeps only its latest
// page; a page that is gone answers "not found". Other addresses go to the
// resource handler of the view whose path prefix they start with.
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

    void setResourceHandler(const QString &prefix, WebEngineBackend::ResourceHandler handler)
    {
        if (handler)
            m_resources.insert(prefix, std::move(handler));
        else
            m_resources.remove(prefix);
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QUrl url = job->requestUrl();
        if (const auto found = m_pages.constFind(url); found != m_pages.constEnd()) {
            replyWith(job, "text/html;charset=utf-8", *found);
            return;
        }
        const QString path = url.path();
        for (auto it = m_resources.constBegin(); it != m_resources.constEnd(); ++it) {
            if (url.host() != g_pageHost || !path.startsWith(it.key()))
                continue;
            // The page may drop the request (and the engine the job) before
            // the answer comes.
            const QPointer<QWebEngineUrlRequestJob> guarded(job);
            it.value()(url, [guarded](const QByteArray &mimeType, const QByteArray &bytes) {
                if (!guarded)
                    return;
                if (bytes.isEmpty())
                    guarded->fail(QWebEngineUrlRequestJob::UrlNotFound);
                else
                    replyWith(guarded, mimeType, bytes);
            });
            return;
        }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    QHash<QUrl, QByteArray> m_pages;
    QHash<QString, WebEngineBackend::ResourceHandler> m_resources;
};

// Generated pages load nothing from elsewhere: their own policy says so,
// and the network stack refuses it too.
class GeneratedPageGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // A new page in the view is no load of the page shown, whose
        // address the engine gives as the first party until the new one is
        // in (a page opened while a generated page still loads, a step back
        // from one). The view's navigation check decides those.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        if (!isGeneratedPage(info.firstPartyUrl()))
            return;
        const QString scheme = info.requestUrl().scheme();
        if (scheme.toLatin1() != g_pageScheme && scheme != QLatin1String("data")
            && info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeLink)
            info.block(true);
    }
};

QWebEngineProfile *appProfile()
{
    // Off the record: pages leave no cache or cookies on disk.
    static QWebEngineProfile *profile = [] {
        // Never deleted: pages may still refer to it while the
        // application object goes.
        auto *p = new QWebEngineProfile();
        QWebEngineSettings *settings = p->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // Pages open no windows of their own; a click on a link that asks
        // for one is the view's to decide.
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // Addresses of other apps' schemes never leave on the engine's own
        // initiative; the view decides.
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        p->setUrlRequestInterceptor(new GeneratedPageGuard(p));
        return p;
    }();
    return profile;
}

PageSchemeHandler *pageHandler()
{
    static QPointer<PageSchemeHandler> handler;
    if (!handler) {
        handler = new PageSchemeHandler(appProfile());
        appProfile()->installUrlSchemeHandler(g_pageScheme, handler);
    }
    return handler;
}

// A link click arrives as a navigation within moments of the press that
// caused it; anything later is the page's own doing.
constexpr qint64 kClickWindowMs = 1000;

// The extra authorities of trustLoopbackAuthorities.
QList<QSslCertificate> g_loopbackAuthorities;

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A page on this machine under a certificate of one of the extra
// authorities: its chain must verify (signatures, dates, host name)
// against them; anything else stays refused, as the engine decided.
bool trustedOnLoopback(const QWebEngineCertificateError &error)
{
    if (g_loopbackAuthorities.isEmpty() || !error.isOverridable() || !isLoopback(error.url()))
        return false;
    const QList<QSslCertificate> chain = error.certificateChain();
    if (chain.isEmpty())
        return false;
    return QSslCertificate::verify(chain, error.url().host()).isEmpty();
}

class EnginePage : public QWebEnginePage
{
public:
    EnginePage(WebEngineHost *host, QObject *parent)
        : QWebEnginePage(appProfile(), parent)
        , m_host(host)
    {
        connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
            QWebEngineCertificateError answer = error;
            if (trustedOnLoopback(error))
                answer.acceptCertificate();
            else
                answer.rejectCertificate();
        });
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            m_host->newWindowRequested(request.requestedUrl(),
                request.isUserInitiated() && userActedRecently() ? WebEngineHost::Origin::UserClick
                                                                 : WebEngineHost::Origin::Page);
        });
    }

    void noteUserInput() { m_lastInput.start(); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        WebEngineHost::Origin origin = WebEngineHost::Origin::Page;
        if (type == NavigationTypeTyped)
            origin = WebEngineHost::Origin::App;
        else if ((type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted)
            && userActedRecently())
            origin = WebEngineHost::Origin::UserClick;
        return m_host->acceptNavigation(url, isMainFrame, origin);
    }

    // No page ever gets a window of its own: the request was already
    // offered to the view, and nothing loads without a page to load in.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    bool userActedRecently() const { return m_lastInput.isValid() && m_lastInput.elapsed() < kClickWindowMs; }

    WebEngineHost *m_host;
    QElapsedTimer m_lastInput;
};

class EngineView : public QWebEngineView, public WebEngineBackend
{
public:
    EngineView(WebEngineHost *host, QWidget *parent)
        : QWebEngineView(parent)
        , m_host(host)
        , m_page(new EnginePage(host, this))
    {
        setPage(m_page);
        setContextMenuPolicy(Qt::NoContextMenu);
        connect(this, &QWebEngineView::loadStarted, this, [this] { m_host->loadStarted(); });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) { m_host->loadFinished(ok); });
        connect(this, &QWebEngineView::urlChanged, this, [this] { m_host->urlChanged(); });
        connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                m_host->engineFailed(QStringLiteral("the page process ended (status %1, exit code %2)")
                                         .arg(int(status))
                                         .arg(exitCode));
            });
    }

    ~EngineView() override
    {
        if (!m_pageUrl.isEmpty())
            pageHandler()->removePage(m_pageUrl);
        for (const QString &prefix : std::as_const(m_resourcePrefixes))
            pageHandler()->setResourceHandler(prefix, {});
    }

    QWidget *widget() override { return this; }

    void showGeneratedPage(const QUrl &url, const QByteArray &html) override
    {
        pageHandler()->setPage(url, html, m_pageUrl);
        m_pageUrl = url;
        QWebEngineView::load(url);
    }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    QUrl url() const override { return QWebEngineView::url(); }
    QString title() const override { return QWebEngineView::title(); }
    void back() override { QWebEngineView::back(); }
    void forward() override { QWebEngineView::forward(); }
    void stop() override { QWebEngineView::stop(); }
    bool canGoBack() const override { return history()->canGoBack(); }
    bool canGoForward() const override { return history()->canGoForward(); }
    QUrl historyUrl(int step) const override
    {
        const QWebEngineHistoryItem item = step < 0 ? history()->backItem() : history()->forwardItem();
        return item.isValid() ? item.url() : QUrl();
    }
    void clearHistory() override { history()->clear(); }
    void setZoomFactor(qreal factor) override { QWebEngineView::setZoomFactor(factor); }
    qreal zoomFactor() const override { return QWebEngineView::zoomFactor(); }
    void setJavaScriptEnabled(bool enabled) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
    }

    void runJavaScript(
        const QString &source, World world, std::function<void(const QVariant &)> done) override
    {
        const quint32 worldId
            = world == World::Page ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
        if (done)
            m_page->runJavaScript(
                source, worldId, [done = std::move(done)](const QVariant &value) { done(value); });
        else
            m_page->runJavaScript(source, worldId);
    }

    void addPageScript(const QString &name, const QString &source) override
    {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
    }

    void setResourceHandler(const QString &pathPrefix, ResourceHandler handler) override
    {
        if (handler)
            m_resourcePrefixes.append(pathPrefix);
        else
            m_resourcePrefixes.removeAll(pathPrefix);
        pageHandler()->setResourceHandler(pathPrefix, std::move(handler));
    }

    void publishObject(const QString &name, QObject *object) override
    {
        if (!m_channel) {
            QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            if (!script.open(QIODevice::ReadOnly))
                return;
            // The channel's script comes before the page's own, which
            // may use it at once.
            QWebEngineScript channelScript;
            channelScript.setName(QStringLiteral("qwebchannel"));
            channelScript.setSourceCode(QString::fromUtf8(script.readAll()));
            channelScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
            channelScript.setWorldId(QWebEngineScript::MainWorld);
            channelScript.setRunsOnSubFrames(false);
            m_page->scripts().insert(channelScript);
            m_channel = new QWebChannel(m_page);
            m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
        }
        m_channel->registerObject(name, object);
    }

protected:
    // The engine draws into a child widget that it makes when the page's
    // view exists; its input is what tells a click from the page's own
    // navigations.
    void childEvent(QChildEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
            event->child()->installEventFilter(this);
        QWebEngineView::childEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
            m_page->noteUserInput();
            break;
        case QEvent::KeyPress: {
            auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                m_page->noteUserInput();
            // Escape is the app's before it is the page's: it goes back from
            // every screen, one that shows a page too, whatever the page
            // made of the key. Only a key no screen took goes on to the page.
            if (key == Qt::Key_Escape && (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                && parentWidget()) {
                QKeyEvent toScreens(
                    press->type(), key, press->modifiers(), press->text(), press->isAutoRepeat());
                QCoreApplication::sendEvent(parentWidget(), &toScreens);
                if (toScreens.isAccepted())
                    return true;
            }
            break;
        }
        default:
            break;
        }
        return QWebEngineView::eventFilter(watched, event);
    }

private:
    WebEngineHost *m_host;
    EnginePage *m_page;
    QUrl m_pageUrl;
    QStringList m_resourcePrefixes;
    QWebChannel *m_channel = nullptr;
};

} // namespace

void WebEnginePlugin::setPageOrigin(const QByteArray &scheme, const QString &host)
{
    if (!g_pageScheme.isEmpty())
        return;
    g_pageScheme = scheme;
    g_pageHost = host;
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    QWebEngineUrlScheme pageScheme(scheme);
    pageScheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    pageScheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(pageScheme);
}

void WebEnginePlugin::trustLoopbackAuthorities(const QByteArray &pem)
{
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(pem, QSsl::Pem);
    if (authorities.isEmpty())
        return;
    g_loopbackAuthorities = authorities;
    // QSslCertificate::verify checks against the default configuration's
    // authorities; the app's own requests go through libcurl, not Qt.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

bool WebEnginePlugin::canStart(QString *reason)
{
    // The engine ends the whole process when its helper program is missing;
    // look first, so that the app can say so and keep running.
    QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (helper.isEmpty())
        helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)
            + QStringLiteral("/QtWebEngineProcess");
    if (!QFileInfo(helper).isExecutable()) {
        if (reason)
            *reason = QStringLiteral("the web engine's helper program %1 is missing").arg(helper);
        return false;
    }
    return true;
}

WebEngineBackend *WebEnginePlugin::createView(WebEngineHost *host, QWidget *parent)
{
    return new EngineView(host, parent);
}

void WebEnginePlugin::startEngine(std::function<void()> started)
{
    // A blank page of the app's own pages, on their profile, kept while the
    // app runs: its page process is the one the app's pages share (one per
    // site), so the first of them does not wait for a process to start.
    QUrl url;
    url.setScheme(QString::fromLatin1(g_pageScheme));
    url.setHost(g_pageHost);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("ready"));
    pageHandler()->setPage(url, QByteArrayLiteral("<!DOCTYPE html><html><body></body></html>"), QUrl());
    auto *page = new QWebEnginePage(appProfile());
    connect(
        page, &QWebEnginePage::loadFinished, page,
        [started = std::move(started)] {
            if (started)
                started();
        },
        Qt::SingleShotConnection);
    // A page the engine still holds when the application goes would outlive
    // its profile's end.
    connect(qApp, &QCoreApplication::aboutToQuit, page, [page] { delete page; });
    page->load(url);
}
