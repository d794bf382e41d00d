#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// The seam between the app's web view (WebView, in the program) and the web
// engine (the "pinlore_webengine" plugin, loaded on first use). Only plain
// abstract classes cross it; the plugin links the engine and nothing of
// ours. Main thread only on both sides.

// What the engine reports to the view that owns it.
class WebEngineHost
{
public:
    // How a navigation came about: a link the user clicked (or a form the
    // user sent) is the user's; a load the app asked for is the app's;
    // meta refreshes, script-set addresses and redirects are the page's.
    enum class Origin { UserClick, App, Page };

    virtual ~WebEngineHost() = default;
    // Asked for every navigation before it starts; true loads it in place.
    virtual bool acceptNavigation(const QUrl &url, bool isMainFrame, Origin origin) = 0;
    // The page asked for a new window (target="_blank", window.open). No
    // window ever opens; the view decides what else happens.
    virtual void newWindowRequested(const QUrl &url, Origin origin) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished(bool ok) = 0;
    // The address changed, also by a step within the page (an anchor, the
    // page's own history entries), which neither starts nor finishes a load.
    virtual void urlChanged() = 0;
    // The engine's page process ended or could not start; the page is gone.
    virtual void engineFailed(const QString &reason) = 0;
};

// One engine view, created by the factory for one WebView.
class WebEngineBackend
{
public:
    enum class World { Page, Application };

    virtual ~WebEngineBackend() = default;

    // The widget that shows the page; the backend owns it (its parent is
    // the widget passed to the factory).
    virtual QWidget *widget() = 0;

    // Serves html at url (an address under the page scheme) until the next
    // call replaces it or the backend goes, then loads it.
    virtual void showGeneratedPage(const QUrl &url, const QByteArray &html) = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // The address of the history entry back() (-1) or forward() (1) goes
    // to; empty when there is none.
    virtual QUrl historyUrl(int step) const = 0;
    // Forgets every history entry but the page shown now.
    virtual void clearHistory() = 0;

    virtual void setZoomFactor(qreal factor) = 0;
    virtual qreal zoomFactor() const = 0;
    virtual void setJavaScriptEnabled(bool enabled) = 0;

    // Runs source in the page; the callback gets its value on the main
    // thread (an invalid QVariant when the page went first).
    virtual void runJavaScript(const QString &source, World world, std::function<void(const QVariant &)> done)
        = 0;
    // A script the engine runs in every main-frame page once the document
    // is ready (page world).
    virtual void addPageScript(const QString &name, const QString &source) = 0;

    // Answers the requests of this view's generated pages for addresses
    // under the page origin whose path starts with pathPrefix ("/tiles-3/"):
    // the handler gets the address and a reply to call on the main thread,
    // at once or later. An empty body answers "not found"; a reply to a
    // request the page has dropped goes nowhere.
    using ResourceReply = std::function<void(const QByteArray &mimeType, const QByteArray &body)>;
    using ResourceHandler = std::function<void(const QUrl &url, const ResourceReply &reply)>;
    virtual void setResourceHandler(const QString &pathPrefix, ResourceHandler handler) = 0;

    // Publishes object's slots, signals and properties to the view's pages
    // (page world) through a web channel: the engine provides the channel's
    // script, and a page reaches the object as
    //     new QWebChannel(qt.webChannelTransport, c => c.objects[name])
    // Arguments cross as JSON. The object must outlive the view.
    virtual void publishObject(const QString &name, QObject *object) = 0;
};

// The plugin's root object.
class WebEngineFactory
{
public:
    virtual ~WebEngineFactory() = default;

    // Registers the scheme of generated pages (pages under scheme://host/
    // are served by the backend; they load nothing from elsewhere but
    // data: addresses). Must run once, before the first view.
    virtual void setPageOrigin(const QByteArray &scheme, const QString &host) = 0;
    // Certificate authorities (PEM) that pages on this machine (loopback
    // addresses only) may be served under besides the system's: the test
    // certificate of the loopback services, as the app's own requests trust
    // it. A chain is accepted only when it verifies against them.
    virtual void trustLoopbackAuthorities(const QByteArray &pem) = 0;
    // Whether the engine can start here; the reason when it cannot.
    virtual bool canStart(QString *reason) = 0;
    virtual WebEngineBackend *createView(WebEngineHost *host, QWidget *parent) = 0;
    // Starts the engine and its helper processes with a blank page of the
    // app's own that nobody sees, so that the first page shown pays only for
    // itself; `started` runs once that page has loaded (or failed to). The
    // page stays until the application quits: the app's pages share its
    // page process.
    virtual void startEngine(std::function<void()> started) = 0;
};

#define PinloreWebEngineFactory_iid "org.pinlore.WebEngineFactory/2"
Q_DECLARE_INTERFACE(WebEngineFactory, PinloreWebEngineFactory_iid)
