#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class WebView;

// What the rule page's web view calls on its owners.
class HtmlViewTarget
{
public:
    virtual ~HtmlViewTarget() = default;
    virtual void showRule(const QString &id) = 0;
    virtual void showSection(const QString &name) = 0;
    virtual void playVideo(const QString &id) = 0;
    // An http(s) address from the page: shown in the in-app browser.
    virtual void openWebAddress(const QUrl &url) = 0;
};

class HtmlViewDelegates
{
public:
    virtual ~HtmlViewDelegates() = default;
    virtual void contentLoadingCompleted() = 0;
};

// The web view of the rule page. The three rule links of a page ("/rule_id",
// "/section", "/playVideo" on the page's origin) go to the target and do not
// navigate; an http(s) address goes to the target's browser; nothing else
// loads. When the shown item changes, the new page slides in (0.9 s) from
// the left or the right, except for the first page. Text selection is off.
// Target and delegate are not owned; their owners outlive this view. Main
// thread only.
class HtmlView : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlView(QWidget *parent = nullptr);

    void displayHtml(const QString &html);

    HtmlViewDelegates *delegate() const { return m_delegate; }
    void setDelegate(HtmlViewDelegates *delegate) { m_delegate = delegate; }
    HtmlViewTarget *target() const { return m_target; }
    void setTarget(HtmlViewTarget *target) { m_target = target; }
    bool isAnimationLeft() const { return m_isAnimationLeft; }
    void setIsAnimationLeft(bool left) { m_isAnimationLeft = left; }
    bool isFirstTime() const { return m_isFirstTime; }
    void setIsFirstTime(bool first) { m_isFirstTime = first; }
    qint64 currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(qint64 index) { m_currentIndex = index; }
    qint64 newIndex() const { return m_newIndex; }
    void setNewIndex(qint64 index) { m_newIndex = index; }

    WebView *webView() const { return m_webView; }
    // How many page slides have started (tests).
    int slideCount() const { return m_slides; }

Q_SIGNALS:
    // A page finished loading and selection was switched off.
    void pageLoaded(bool ok);

private:
    void decide(const QUrl &url, bool loadsInPlace);
    void refused(const QUrl &url);
    void slide(bool fromLeft);

    WebView *m_webView = nullptr;
    HtmlViewDelegates *m_delegate = nullptr;
    HtmlViewTarget *m_target = nullptr;
    bool m_isAnimationLeft = false;
    bool m_isFirstTime = true;
    qint64 m_currentIndex = -1;
    qint64 m_newIndex = -1;
    int m_slides = 0;
    QPointer<QLabel> m_slideCover;
};
