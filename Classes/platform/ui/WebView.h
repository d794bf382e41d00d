#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;
class WebPage;

// The app's web view. Pages the app generates are served by a URL scheme
// handler of ours under one fixed origin ("pinlore-page://playvideo/"), so
// pages of any size load (setHtml stops at 2 MB) and relative links in them
// resolve to a path on that origin ("rule_id=12" -> "/rule_id=12"). Every
// navigation goes through a policy: generated pages and the schemes the
// view allows load in place; any other navigation is offered to the
// navigation handler and refused. The shared configuration installs two
// page scripts at document end, main frame only (viewport at device width;
// no automatic text size). Main thread only.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    // The scheme and host of generated pages.
    static const char *const kPageScheme;
    static const char *const kPageHost;

    // Registers the page scheme. Must run before the application object is
    // made; this file does it during static initialisation.
    static void registerSchemes();

    enum class Configuration { Normalized, ZoomOut };

    explicit WebView(QWidget *parent = nullptr, Configuration configuration = Configuration::Normalized);
    ~WebView() override;

    // Shows a generated page; it is kept until the next one replaces it.
    void displayHtml(const QString &html);
    // The address the last generated page was loaded from.
    QUrl pageUrl() const { return m_pageUrl; }
    static bool isGeneratedPage(const QUrl &url);

    // Schemes that load in place besides generated pages ("about" means
    // about:blank only). Default: none.
    void setAllowedSchemes(const QStringList &schemes) { m_allowedSchemes = schemes; }
    QStringList allowedSchemes() const { return m_allowedSchemes; }

    // Asked for every navigation that is neither a generated page nor in an
    // allowed scheme (main frame only; sub-frames load nothing else). The
    // navigation is refused either way; the handler decides what else
    // happens (open the address elsewhere, follow an in-page link).
    using NavigationHandler = std::function<void(const QUrl &url)>;
    void setNavigationHandler(NavigationHandler handler) { m_navigationHandler = std::move(handler); }

    // Asked for every main-frame navigation before the policy, with the
    // verdict "loads in place": a hook for owners that act on each
    // navigation decision.
    using DecisionObserver = std::function<void(const QUrl &url, bool loadsInPlace)>;
    void setDecisionObserver(DecisionObserver observer) { m_decisionObserver = std::move(observer); }

    // The app's profile for generated pages: off the record, with the page
    // scheme handler installed.
    static QWebEngineProfile *appProfile();

Q_SIGNALS:
    // A navigation was refused (after the handler ran).
    void navigationRefused(const QUrl &url);

private:
    friend class WebPage;
    bool acceptNavigation(const QUrl &url, bool isMainFrame);

    WebPage *m_page = nullptr;
    QUrl m_pageUrl;
    QStringList m_allowedSchemes;
    NavigationHandler m_navigationHandler;
    DecisionObserver m_decisionObserver;
};
