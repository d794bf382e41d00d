/*
 * Switches one content area between child screens chosen from a tab bar. When hasMore() holds,
 * only the first kVisibleWithMore screens get slots of their own; the last slot opens a navigation
 * controller whose list shows the rest. A chosen overflow screen's first page is pushed into that
 * controller, and the page's former owner is recorded in m_borrowed. returnBorrowed gives the page
 * back once it has left the More stack. m_shown is the displayed screen, and m_selectedIndex is
 * the screen index, or -1 while the More list itself is selected.
 */
#include "TabBarController.h"

#include "ContainerView.h"
#include "FocusHandOver.h"
#include "Localization.h"
#include "MoreListViewController.h"
#include "NavigationController.h"
#include "TabBar.h"
#include "TabBarItem.h"
#include "Transition.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Three black dots at x 6, 15 and 24 on a transparent 30 by 30 square, used as the More tab's
// picture.
QPixmap moreIcon()
{
    QPixmap picture(30, 30);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(6 + i * 9, 15), 2.5, 2.5);
    return picture;
}

} // namespace

TabBarController::TabBarController(QObject *parent)
    : ViewController(parent)
{ }

// A navigation screen shows the tab item of its first (root) screen instead of its own.
TabBarItem *TabBarController::tabItemFor(ViewController *screen)
{
    if (auto *navigation = qobject_cast<NavigationController *>(screen)) {
        const auto screens = navigation->viewControllers();
        if (!screens.isEmpty())
            return screens.first()->tabBarItem();
    }
    return screen ? screen->tabBarItem() : nullptr;
}

void TabBarController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content = new ContainerView(view);
    m_bar = new TabBar(view);
    connect(m_bar, &TabBar::tapped, this, &TabBarController::tapTab);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_bar);
    setView(view);
    // A screen selected before the view was loaded is placed into the new content area here.
    if (m_shown) {
        m_content->adopt(m_shown->view());
        m_shown->view()->show();
    }
    updateBar();
}

TabBar *TabBarController::tabBar()
{
    // Calling view() loads the view if needed, so m_bar exists before it is returned.
    view();
    return m_bar;
}

QList<ViewController *> TabBarController::appearanceChildren() const
{
    return m_shown ? QList<ViewController *> { m_shown.data() } : QList<ViewController *> {};
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> result;
    for (const auto &screen : m_screens) {
        if (screen)
            result.append(screen);
    }
    return result;
}

int TabBarController::slotCount() const
{
    // The bar then has the visible screens plus the More slot.
    return hasMore() ? kVisibleWithMore + 1 : int(m_screens.size());
}

void TabBarController::setViewControllers(const QList<ViewController *> &screens)
{
    // Any page pushed into More is popped first, so returnBorrowed can hand it back to its owner
    // before the old and new lists are compared.
    if (m_more)
        m_more->popToRootViewController(false);
    returnBorrowed();
    const QList<ViewController *> old = viewControllers();
    // The shown screen gets disappear calls only while the controller itself is visible.
    const bool visible = isVisible();
    if (visible && m_shown)
        m_shown->beginAppearanceTransition(false, false);
    ViewController *previous = m_shown;
    m_shown = nullptr;
    if (previous && visible)
        previous->endAppearanceTransition();
    if (previous && previous->isViewLoaded())
        previous->view()->hide();
    m_screens.clear();
    // Only screens absent from the new list are removed and released; screens kept in the new list
    // are added again below in their new order.
    for (ViewController *screen : old) {
        if (!screens.contains(screen)) {
            removeChildViewController(screen);
            releaseIfOwned(screen);
        }
    }
    for (ViewController *screen : screens) {
        if (screen) {
            addChildViewController(screen);
            m_screens.append(screen);
        }
    }
    // The More navigation controller is created once, the first time overflow is needed, and then
    // kept for later lists.
    if (hasMore() && !m_more) {
        m_moreList = new MoreListViewController;
        m_more = new NavigationController(m_moreList, this);
        addChildViewController(m_more);
        m_moreItem = m_more->tabBarItem();
        m_moreItem->setTitle(Localization::text(QStringLiteral("More")));
        m_moreItem->setImage(moreIcon());
        connect(m_moreList, &MoreListViewController::entryChosen, this, &TabBarController::tapMoreEntry);
        // Coming back to the list's root returns any borrowed page; if More is still the shown
        // tab, no screen index is selected any more.
        connect(m_more, &NavigationController::didShowViewController, this, [this](ViewController *screen) {
            if (screen == m_moreList) {
                returnBorrowed();
                if (m_shown == m_more)
                    m_selectedIndex = -1;
            }
        });
    }
    if (m_moreList) {
        QList<TabBarItem *> entries;
        // With overflow, the list gets the tab items of every screen after the visible slots;
        // without it, the list is emptied.
        for (int i = kVisibleWithMore; i < m_screens.size(); ++i)
            entries.append(tabItemFor(m_screens.at(i)));
        m_moreList->setEntries(hasMore() ? entries : QList<TabBarItem *> {});
    }
    // Keeps the previous selection within the new list, for example an index of 5 with only three
    // screens becomes 2.
    const int index = std::clamp(m_selectedIndex, 0, std::max(0, int(m_screens.size()) - 1));
    // Cleared first, so that an empty list leaves no stale selection behind.
    m_selectedIndex = -1;
    updateBar();
    if (!m_screens.isEmpty())
        setSelectedIndex(index);
}

QStringList TabBarController::moreEntryTitles() const
{
    return m_moreList && hasMore() ? m_moreList->entryTitles() : QStringList();
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_screens.size())
        return;
    // An overflow index is shown through the More controller instead of a slot of its own.
    if (hasMore() && index >= kVisibleWithMore) {
        openInMore(index, false);
        return;
    }
    m_selectedIndex = index;
    show(m_screens.at(index));
}

void TabBarController::setSelectedViewController(ViewController *screen)
{
    if (screen && screen == m_more) {
        if (m_more)
            m_more->popToRootViewController(false);
        m_selectedIndex = -1;
        show(m_more);
        return;
    }
    setSelectedIndex(viewControllers().indexOf(screen));
}

void TabBarController::openInMore(int index, bool animated)
{
    ViewController *entry = m_screens.at(index);
    const bool moreShown = m_shown == m_more;
    m_more->popToRootViewController(false);
    returnBorrowed();
    ViewController *page = entry;
    if (auto *navigation = qobject_cast<NavigationController *>(entry)) {
        const auto stack = navigation->viewControllers();
        page = stack.isEmpty() ? nullptr : stack.first();
    }
    m_selectedIndex = index;
    if (page) {
        // A page with no parent is recorded with this controller as its owner.
        ViewController *owner = page->parentViewController() ? page->parentViewController() : this;
        m_borrowed.append(qMakePair(QPointer<ViewController>(page), QPointer<ViewController>(owner)));
        m_more->pushViewController(page, animated && moreShown);
    }
    show(m_more);
}

int TabBarController::indexOfPage(ViewController *page) const
{
    const auto screens = viewControllers();
    for (int i = 0; i < screens.size(); ++i) {
        // A page borrowed from a navigation screen is not itself in the list, so it is matched by
        // the tab item it shares with that screen.
        if (screens.at(i) == page || tabItemFor(screens.at(i)) == page->tabBarItem())
            return i;
    }
    return -1;
}

void TabBarController::returnBorrowed()
{
    // Works on a copy so that pages still on the More stack can be put back into m_borrowed during
    // the loop.
    const auto borrowed = m_borrowed;
    m_borrowed.clear();
    for (const auto &[screen, owner] : borrowed) {
        if (!screen || !owner)
            continue;
        if (m_more && m_more->viewControllers().contains(screen)) {
            m_borrowed.append(qMakePair(screen, owner));
            continue;
        }
        owner->addChildViewController(screen);
    }
}

void TabBarController::show(ViewController *screen)
{
    // Refreshed up front as well, so the bar reflects a changed m_selectedIndex even when the
    // screen stays the same.
    updateBar();
    if (!screen || screen == m_shown)
        return;
    // Any running transition is completed before the content area changes.
    Transition::finishAll();
    ViewController *from = m_shown;
    m_shown = screen;
    const bool visible = isVisible();
    if (isViewLoaded()) {
        m_content->adopt(screen->view());
        screen->view()->show();
        screen->view()->raise();
    }
    // Both screens begin their appearance changes before the old view is hidden and end them
    // afterwards, and only while this controller is visible.
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, false);
        screen->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded()) {
        // Focus is moved into the new screen before the old view hides, which would otherwise drop
        // it.
        FocusHandOver::toScreen(from->view(), screen);
        from->view()->hide();
    }
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        screen->endAppearanceTransition();
    }
    updateBar();
}

void TabBarController::tapTab(int slot)
{
    if (slot < 0 || slot >= slotCount())
        return;
    // The More slot maps to the navigation controller; every other slot maps to the screen at the
    // same index.
    ViewController *target = hasMore() && slot == kVisibleWithMore ? m_more : m_screens.at(slot).data();
    if (!target)
        return;
    if (TabBarControllerDelegate *delegate = m_delegate.get()) {
        if (!delegate->tabBarControllerShouldSelect(this, target))
            return;
    }
    if (target == m_shown) {
        // A second tap on the shown tab goes back to its first screen.
        if (auto *navigation = qobject_cast<NavigationController *>(target))
            navigation->popToRootViewController(true);
    } else if (target == m_more) {
        m_selectedIndex = -1;
        const auto stack = m_more->viewControllers();
        // A More stack deeper than its list has a borrowed page at position 1, and that page's
        // screen becomes the selected index again.
        if (stack.size() > 1)
            m_selectedIndex = indexOfPage(stack.at(1));
        show(m_more);
    } else {
        m_selectedIndex = slot;
        show(target);
    }
    if (TabBarControllerDelegate *delegate = m_delegate.get())
        delegate->tabBarControllerDidSelect(this, target);
}

void TabBarController::tapMoreEntry(int row)
{
    const int index = kVisibleWithMore + row;
    if (!hasMore() || row < 0 || index >= m_screens.size())
        return;
    ViewController *entry = m_screens.at(index);
    openInMore(index, true);
    if (TabBarControllerDelegate *delegate = m_delegate.get())
        delegate->tabBarControllerDidSelect(this, entry);
}

void TabBarController::updateBar()
{
    if (!m_bar)
        return;
    QList<TabBarItem *> items;
    // With overflow, only the first kVisibleWithMore screens get items, and the More item is
    // appended after them.
    const int slots = hasMore() ? kVisibleWithMore : int(m_screens.size());
    for (int i = 0; i < slots; ++i)
        items.append(tabItemFor(m_screens.at(i)));
    if (hasMore())
        items.append(m_moreItem);
    m_bar->setItems(items);
    int selectedSlot = -1;
    // The More slot is highlighted while More is shown; a shown screen missing from the list
    // highlights nothing (-1).
    if (m_shown && m_shown == m_more)
        selectedSlot = kVisibleWithMore;
    else if (m_shown)
        selectedSlot = viewControllers().indexOf(m_shown);
    m_bar->setSelectedIndex(selectedSlot);
}
