#pragma once

#include "ActivityIndicator.h"
#include "ViewController.h"
#include "WebView.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class BarButtonItem;
class Toolbar;

// The in-app web browser: a web view with back, forward and stop buttons
// in a toolbar ("WebBrowserView"), a busy indicator and the page's title.
// It loads http(s) pages and about:blank only; an address in another scheme
// goes to the URL opener (mail and phone addresses, by default) or nowhere.
// Main thread only.
class UIBaseWebBrowserViewController : public ViewController
{
    Q_OBJECT

public:
    explicit UIBaseWebBrowserViewController(QObject *parent = nullptr);
    ~UIBaseWebBrowserViewController() override;

    // A valid address becomes the request; anything else changes nothing.
    void setUrl(const QString &text);
    QUrl request() const { return m_request; }

    WebView *webView();
    BarButtonItem *backBrowserButton() const { return m_back; }
    BarButtonItem *forwardBrowserButton() const { return m_forward; }
    BarButtonItem *stopButton() const { return m_stop; }
    ActivityIndicator *loadingIndicator() const { return m_loadingIndicator; }

    void updateNavigationButtons();

    // Hands out an address the browser does not load itself.
    using UrlOpener = std::function<void(const QUrl &url)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    static void openWithSystem(const QUrl &url);

Q_SIGNALS:
    // A page finished (ok) or failed, after the title was asked for.
    void pageFinished(bool ok);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Hooks around a page load; nothing here.
    virtual void startShowLoading() { }
    virtual void stopShowLoading() { }
    void setLoadingIndicator(ActivityIndicator *indicator) { m_loadingIndicator = indicator; }

private:
    void loadStarted();
    void loadFinished(bool ok);
    // Once a page is in after the blank page that cleared the previous one,
    // the history forgets the blank page: the arrows know only the pages
    // the golfer saw.
    void forgetBlankPage();
    // Whether the entry behind the page shown is the blank page.
    bool blankPageBehind() const;

    // The view may go (with its window) before this controller.
    QPointer<WebView> m_webView;
    Toolbar *m_toolbar = nullptr;
    BarButtonItem *m_back = nullptr;
    BarButtonItem *m_forward = nullptr;
    BarButtonItem *m_stop = nullptr;
    // The indicator may sit in a bar that goes before this controller.
    QPointer<ActivityIndicator> m_loadingIndicator;
    QUrl m_request;
    // The blank page of the last appearance, until a page followed it.
    QUrl m_blankPage;
    UrlOpener m_urlOpener = openWithSystem;
};
