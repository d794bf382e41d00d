#pragma once

#include "GuardedDelegate.h"
#include "ViewController.h"

#include <QPair>

class ContainerView;
class MoreListViewController;
class NavigationController;
class TabBar;
class TabBarController;
class TabBarItem;

// Told when the user picks a tab (not when code selects one).
class TabBarControllerDelegate
{
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelect(TabBarController *tabs, ViewController *screen) { return true; }
    virtual void tabBarControllerDidSelect(TabBarController *tabs, ViewController *screen) { }
};

// Screens side by side under a bar of tabs. With more than five screens the
// bar shows the first four and a "More" tab, whose page is a navigation
// controller with a list of the others; a screen picked there is shown
// inside that navigation (a navigation controller's root screen is shown
// there in its place, and handed back when the list shows again).
//
// selectedIndex is the index of the screen shown (0 to count-1), or -1 while
// the "More" list itself is shown. The tab item of a navigation controller
// is its root screen's. The delegate is a non-owning link: when it is a
// QObject that goes away, the fallback delegate answers instead. Screens
// without a parent are adopted. Main thread only.
class TabBarController : public ViewController
{
    Q_OBJECT

public:
    static constexpr int kVisibleWithMore = 4;

    explicit TabBarController(QObject *parent = nullptr);

    void setViewControllers(const QList<ViewController *> &screens);
    QList<ViewController *> viewControllers() const;

    int selectedIndex() const { return m_selectedIndex; }
    // Selecting from code: no delegate call, as on the phone.
    void setSelectedIndex(int index);
    void setSelectedViewController(ViewController *screen);
    // The screen shown: a tab's screen, or the "More" navigation.
    ViewController *selectedViewController() const { return m_shown; }

    TabBar *tabBar();
    // Null while there are five screens or fewer.
    NavigationController *moreNavigationController() const { return m_more; }
    MoreListViewController *moreListViewController() const { return m_moreList; }
    QStringList moreEntryTitles() const;

    TabBarControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TabBarControllerDelegate *delegate) { m_delegate.set(delegate); }
    void setFallbackDelegate(TabBarControllerDelegate *delegate) { m_delegate.setFallback(delegate); }

    // What the user's taps do; tests call them. tapTab takes a slot of the
    // bar (the "More" slot is 4); tapMoreEntry a row of the "More" list.
    void tapTab(int slot);
    void tapMoreEntry(int row);

    // The tab item shown for a screen.
    static TabBarItem *tabItemFor(ViewController *screen);

protected:
    void loadView() override;
    QList<ViewController *> appearanceChildren() const override;

private:
    bool hasMore() const { return m_screens.size() > kVisibleWithMore + 1; }
    int slotCount() const;
    void show(ViewController *screen);
    void openInMore(int index, bool animated);
    void returnBorrowed();
    // The tab whose screen (or whose navigation's first screen) the page is.
    int indexOfPage(ViewController *page) const;
    void updateBar();

    QList<QPointer<ViewController>> m_screens;
    QPointer<ViewController> m_shown;
    int m_selectedIndex = -1;
    NavigationController *m_more = nullptr;
    MoreListViewController *m_moreList = nullptr;
    TabBarItem *m_moreItem = nullptr;
    ContainerView *m_content = nullptr;
    TabBar *m_bar = nullptr;
    GuardedDelegate<TabBarControllerDelegate> m_delegate;
    // Screens shown inside the "More" navigation, with their own container.
    QList<QPair<QPointer<ViewController>, QPointer<ViewController>>> m_borrowed;
};
