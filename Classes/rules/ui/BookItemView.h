#pragma once

#include "HtmlView.h"
#include "RulePageBuilder.h"
#include "RulesContent.h"

#include <QWidget>

#include <memory>

class AppToolbar;

// What the page body forwards to the pager.
class BookItemViewDelegate : public HtmlViewTarget
{
public:
    virtual void nextItem() = 0;
    virtual void prevItem() = 0;
    virtual void goBack() = 0;
};

// The body of a rule page: the toolbar at the top and the web view under
// it showing the page built for one item, in the page's game type (stroke
// or match play, switched with the toolbar's segment). Main thread only.
class BookItemView : public QWidget, public HtmlViewDelegates
{
    Q_OBJECT

public:
    // gameType: the application's; 0 becomes match play.
    explicit BookItemView(int gameType, QWidget *parent = nullptr);

    void showBookItem(const rules::BookItem &item, BookItemViewDelegate *delegate, bool animationLeft);
    void segmentChanged(int segment);
    void changeTarget();
    void changeToolBarLayout();
    void contentLoadingCompleted() override;

    int gameType() const { return m_gameType; }
    int module() const { return m_module; }
    void setModule(int module) { m_module = module; }
    const rules::BookItem &bookItem() const { return m_bookItem; }
    AppToolbar *toolbar() const { return m_toolbar; }
    HtmlView *webView() const { return m_webView; }
    // The HTML of the page shown last.
    QString lastHtml() const { return m_lastHtml; }
    // Landscape when the window is wider than high.
    bool isLandscape() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeChildren();

    AppToolbar *m_toolbar = nullptr;
    HtmlView *m_webView = nullptr;
    BookItemViewDelegate *m_delegate = nullptr;
    rules::BookItem m_bookItem;
    bool m_hasItem = false;
    int m_gameType = 1;
    int m_module = 0;
    bool m_wasLandscape = false;
    QString m_lastHtml;
    // The drawn pictures of the shown page, served under m_picturePath;
    // shared with the web view's handler, which may outlive this object's
    // members during destruction.
    QString m_picturePath;
    std::shared_ptr<RulePageBuilder::Pictures> m_served = std::make_shared<RulePageBuilder::Pictures>();
};
