#pragma once

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class WebEngineBackend;
class WebViewHost;

// The app's web view. The web engine itself lives in a plugin that is loaded
// when the first web view is shown or given a page, so that screens without
// one never map the engine's libraries.
//
// Pages the app generates are served by a URL scheme handler under one fixed
// origin ("pinlore-page://playvideo/"), so pages of any size load (setHtml
// stops at 2 MB) and relative links in them resolve to a path on that
// origin ("rule_id=12" -> "/rule_id=12"). Every navigation goes through a
// policy: generated pages and the schemes the view allows load in place.
// Any other navigation is refused; when the user started it (a click on a
// link) it is offered to the navigation handler, otherwise (meta refresh,
// script, redirect) it is dropped. Pages open no windows: a click on a link
// that asks for one (target="_blank", window.open in a click handler) is
// treated as a click on the same address in this view; without a click the
// request is dropped.
// The Normalized configuration runs two page scripts at document end, main
// frame only (viewport at device width; no automatic text size); ZoomOut
// sets the viewport's initial scale to 0.5 and shows its pages at half
// scale (zoom 0.5: a page sees twice the view's width); Plain runs none.
// When the engine cannot start (plugin missing, helper program missing) or
// its page process ends, the view shows a message instead of the page and
// the app keeps running; every later load reports failure (or restarts the
// page process, when the engine itself is there).
// Main thread only.
class WebView : public QWidget
{
    Q_OBJECT

public:
    // The scheme and host of generated pages.
    static const char *const kPageScheme;
    static const char *const kPageHost;

    enum class Configuration { Normalized, ZoomOut, Plain };
    enum class World { Page, Application };

    explicit WebView(QWidget *parent = nullptr, Configuration configuration = Configuration::Normalized);
    ~WebView() override;

    Configuration configuration() const { return m_configuration; }

    // Shows a generated page; it is kept until the next one replaces it.
    void displayHtml(const QString &html);
    // The address the last generated page was loaded from.
    QUrl pageUrl() const { return m_pageUrl; }
    static bool isGeneratedPage(const QUrl &url);
    // Loads an address (through the same policy; the app's own loads count
    // as the user's).
    void load(const QUrl &url);
    // The address shown now.
    QUrl url() const;
    QString title() const;

    void back();
    void forward();
    void stop();
    bool canGoBack() const;
    bool canGoForward() const;
    // The address back() (-1) or forward() (1) goes to; empty when none.
    QUrl historyUrl(int step) const;
    // Forgets every history entry but the page shown now.
    void clearHistory();

    void setZoomFactor(qreal factor);
    qreal zoomFactor() const;
    // Scripts of the page itself; on by default. The app's own scripts
    // (runJavaScript in the Application world) run either way.
    void setJavaScriptEnabled(bool enabled);
    // Runs source in the page; done (if any) gets its value on the main
    // thread, an invalid value when there is no page or engine.
    void runJavaScript(
        const QString &source, std::function<void(const QVariant &)> done = {}, World world = World::Page);

    // Schemes that load in place besides generated pages ("about" means
    // about:blank only). Default: none.
    void setAllowedSchemes(const QStringList &schemes) { m_allowedSchemes = schemes; }
    QStringList allowedSchemes() const { return m_allowedSchemes; }

    // Asked for every navigation the user started that is neither a
    // generated page nor in an allowed scheme (main frame only; sub-frames
    // load nothing else). The navigation is refused either way; the handler
    // decides what else happens (open the address elsewhere, follow an
    // in-page link).
    using NavigationHandler = std::function<void(const QUrl &url)>;
    void setNavigationHandler(NavigationHandler handler) { m_navigationHandler = std::move(handler); }

    // Asked for every main-frame navigation that loads in place or that the
    // user started, before the policy, with the verdict "loads in place": a
    // hook for owners that act on each navigation decision.
    using DecisionObserver = std::function<void(const QUrl &url, bool loadsInPlace)>;
    void setDecisionObserver(DecisionObserver observer) { m_decisionObserver = std::move(observer); }

    // Serves further addresses to this view's generated pages: a request
    // whose path starts with pathPrefix ("/tiles-3/", unique to this view)
    // goes to the handler, which answers through the reply on the main
    // thread, at once or later (an empty body answers "not found"). Pages
    // load pictures and data from here, never from elsewhere.
    using ResourceReply = std::function<void(const QByteArray &mimeType, const QByteArray &body)>;
    using ResourceHandler = std::function<void(const QUrl &url, const ResourceReply &reply)>;
    void setResourceHandler(const QString &pathPrefix, ResourceHandler handler);
    // Publishes the object to the pages through a web channel (see
    // WebEngineBackend::publishObject); it must outlive the view.
    void publishObject(const QString &name, QObject *object);

    // Whether the engine is running (it starts on the first page); false
    // also while the failure message is shown.
    bool isEngineRunning() const;
    // Starts the engine before any page needs it (WebEngineWarmUp);
    // `started` runs once it has, on the main thread. False, with nothing
    // run, when the engine cannot start here.
    static bool startEngine(std::function<void()> started);
    // Whether the engine has been loaded, by a page or by startEngine.
    static bool isEngineLoaded();
    // The message shown in place of the page, or null while none is.
    QLabel *failureMessage() const { return m_failure; }
    // The widget that takes the page's mouse and keyboard input (tests
    // click on it), or nullptr before the engine runs.
    QWidget *inputWidget() const;

Q_SIGNALS:
    void loadStarted();
    void loadFinished(bool ok);
    // The address changed, by a load or by a step within the page.
    void urlChanged();
    // A main-frame navigation was refused (after the handler, if any, ran).
    void navigationRefused(const QUrl &url);
    // The engine could not start or its page process ended.
    void engineFailed(const QString &reason);

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class WebViewHost;
    // Starts the engine on first need; false when it cannot run.
    bool ensureEngine();
    bool acceptNavigation(const QUrl &url, bool isMainFrame, bool userStarted, bool appStarted);
    void failLoadLater();
    void showFailure(const QString &reason);
    void hideFailure();

    Configuration m_configuration;
    std::unique_ptr<WebViewHost> m_host;
    WebEngineBackend *m_backend = nullptr;
    bool m_engineTried = false;
    QLabel *m_failure = nullptr;
    QUrl m_pageUrl;
    QStringList m_allowedSchemes;
    // The entry that the app's last back() or forward() steps to. It lets
    // exactly that step through, and only until the next main-frame
    // decision: a step within one document asks for none, and must leave
    // nothing behind for the page's next navigation.
    QUrl m_historyStepByApp;
    NavigationHandler m_navigationHandler;
    QList<QPair<QString, ResourceHandler>> m_resourceHandlers;
    QList<QPair<QString, QObject *>> m_publishedObjects;
    DecisionObserver m_decisionObserver;
    bool m_javaScriptEnabled = true;
    qreal m_zoomFactor = 1.0;
};
