/*
 * Keeps a stack of screens under a NavigationBar and shows the top screen's view inside a
 * ContainerView. Every change to the stack (push, pop, pop-to and setViewControllers) ends in
 * transition. That call tells the delegate and signal listeners, drops the removed children,
 * adopts the new top view, refreshes the bar and runs a Transition. The Transition's completion
 * hides the old view, ends the appearance calls, releases removed screens and reports the shown
 * screen. The stack holds QPointers and viewControllers() skips deleted entries, so all index
 * arithmetic works on the live screens only.
 */
#include "NavigationController.h"

#include "ContainerView.h"
#include "FocusHandOver.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "Transition.h"

#include <QVBoxLayout>

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(parent)
{
    // The bar exists before the view, so that styling it loads no screen.
    m_bar = new NavigationBar;
    // The bar's back button always pops with animation.
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    // With no root the stack starts empty.
    if (root)
        setViewControllers({ root }, false);
}

void NavigationController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Until now the bar had no parent; its visibility follows whatever setNavigationBarHidden
    // stored before the view existed.
    m_bar->setParent(view);
    m_bar->setVisible(!m_barHidden);
    m_content = new ContainerView(view);
    layout->addWidget(m_bar);
    layout->addWidget(m_content, 1);
    setView(view);
    // Screens whose views loaded before this view are hidden, so that only the top one shows.
    for (const auto &screen : m_stack) {
        if (screen && screen->isViewLoaded())
            screen->view()->hide();
    }
    if (ViewController *top = topViewController()) {
        m_content->adopt(top->view());
        top->view()->show();
    }
    // updateBar does nothing before the view is loaded, so here the bar first receives the items
    // of a stack built earlier.
    updateBar();
}

NavigationController::~NavigationController()
{
    // Still ours while the view was never made.
    if (m_bar && !m_bar->parent())
        delete m_bar.data();
}

bool NavigationController::goBack()
{
    if (viewControllers().size() < 2)
        return false;
    // As the bar's back button does, where it shows; a screen that hides
    // the bar is popped all the same.
    if (m_bar && m_bar->isVisible() && m_bar->backButton() && m_bar->backButton()->isVisible())
        Q_EMIT m_bar->backRequested();
    else
        popViewController(true);
    return true;
}

NavigationBar *NavigationController::navigationBar()
{
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    m_barHidden = hidden;
    // A bar not yet inside the view would show as a window of its own; the
    // view takes the setting when it is made.
    if (m_bar && m_bar->parent())
        m_bar->setVisible(!hidden);
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> result;
    for (const auto &screen : m_stack) {
        if (screen)
            result.append(screen);
    }
    return result;
}

ViewController *NavigationController::topViewController() const
{
    const auto screens = viewControllers();
    return screens.isEmpty() ? nullptr : screens.last();
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    // A presented screen takes precedence over the top screen.
    if (presentedViewController())
        return presentedViewController();
    return top;
}

QList<ViewController *> NavigationController::appearanceChildren() const
{
    ViewController *top = topViewController();
    return top ? QList<ViewController *> { top } : QList<ViewController *> {};
}

void NavigationController::pushViewController(ViewController *screen, bool animated)
{
    // Null screens and screens already on the stack are ignored, so a screen never appears twice.
    if (!screen || m_stack.contains(screen))
        return;
    ViewController *from = topViewController();
    addChildViewController(screen);
    m_stack.append(screen);
    transition(from, screen, true, animated, {});
}

ViewController *NavigationController::popViewController(bool animated)
{
    const auto screens = viewControllers();
    if (screens.size() < 2)
        return nullptr;
    // Pops to the screen just below the top. For example, with the stack [A, B, C] this calls
    // popToViewController(B), which removes [C] and returns C.
    const auto removed = popToViewController(screens.at(screens.size() - 2), animated);
    return removed.isEmpty() ? nullptr : removed.last();
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const auto screens = viewControllers();
    if (screens.isEmpty())
        return {};
    return popToViewController(screens.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *screen, bool animated)
{
    const auto screens = viewControllers();
    const int index = screens.indexOf(screen);
    // Nothing happens if the screen is not on the stack or is already the top. With [A, B, C] and
    // A, index is 0, removed is [B, C], the stack becomes [A], and the transition runs backward
    // from C to A.
    if (index < 0 || index == screens.size() - 1)
        return {};
    ViewController *from = screens.last();
    const QList<ViewController *> removed = screens.mid(index + 1);
    m_stack.clear();
    for (ViewController *kept : screens.mid(0, index + 1))
        m_stack.append(kept);
    transition(from, screen, false, animated, removed);
    return removed;
}

void NavigationController::setViewControllers(const QList<ViewController *> &screens, bool animated)
{
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    // Removed screens are taken from the old live list before the stack is cleared.
    for (ViewController *old : viewControllers()) {
        if (!screens.contains(old))
            removed.append(old);
    }
    m_stack.clear();
    for (ViewController *screen : screens) {
        // Null entries and repeats are skipped; a repeated screen keeps the place of its first
        // occurrence.
        if (screen && !m_stack.contains(screen)) {
            addChildViewController(screen);
            m_stack.append(screen);
        }
    }
    ViewController *to = topViewController();
    // If the top is unchanged, no transition runs. For example, changing [A, B] to [B] just drops
    // A and refreshes the bar.
    if (from == to) {
        for (ViewController *old : removed) {
            removeChildViewController(old);
            releaseIfOwned(old);
        }
        updateBar();
        return;
    }
    // A replaced stack always runs as a forward (push) change.
    transition(from, to, true, animated, removed);
}

void NavigationController::transition(ViewController *from, ViewController *to, bool forward, bool animated,
    const QList<ViewController *> &removed)
{
    // A change still moving ends first (its "did" calls before these).
    Transition::finishAll();
    if (to) {
        if (NavigationControllerDelegate *delegate = m_delegate.get())
            delegate->navigationControllerWillShow(this, to, animated);
        Q_EMIT willShowViewController(to);
    }
    // The removed screens leave the stack now; from may be one of them.
    for (ViewController *old : removed)
        removeChildViewController(old);

    // Taken once here; the completion uses these values even if it runs after the animation.
    const bool visible = isVisible();
    const bool loaded = isViewLoaded();
    if (loaded && to) {
        m_content->adopt(to->view());
        to->view()->show();
        to->view()->raise();
    }
    updateBar();
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    // The completion may run later, by which time screens or this controller may be gone, so it
    // works only through guards.
    const QPointer<ViewController> fromGuard(from);
    const QPointer<ViewController> toGuard(to);
    QList<QPointer<ViewController>> removedGuards;
    for (ViewController *old : removed)
        removedGuards.append(old);
    const QPointer<NavigationController> self(this);
    auto done = [=] {
        // The same screen as both from and to is not hidden. Focus is handed to the incoming
        // screen before the old view hides.
        if (fromGuard && fromGuard != toGuard && fromGuard->isViewLoaded()) {
            FocusHandOver::toScreen(fromGuard->view(), toGuard);
            fromGuard->view()->hide();
        }
        if (visible) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        // The appearance calls above need only the guards; releasing screens and the did-show
        // notices need the controller itself.
        if (!self)
            return;
        for (const auto &old : removedGuards) {
            // A removed screen that has a parent again (for example, one pushed back meanwhile) is
            // not released.
            if (old && !old->parentViewController())
                self->releaseIfOwned(old);
        }
        if (toGuard) {
            if (NavigationControllerDelegate *delegate = self->m_delegate.get())
                delegate->navigationControllerDidShow(self, toGuard, animated);
            Q_EMIT self->didShowViewController(toGuard);
        }
    };
    QWidget *incoming = loaded && to ? to->view() : nullptr;
    QWidget *outgoing = loaded && from && from->isViewLoaded() ? from->view() : nullptr;
    // When popping, the outgoing view goes back above the incoming one, which was raised above.
    if (!forward && outgoing)
        outgoing->raise();
    Transition::run(forward ? Transition::Kind::Push : Transition::Kind::Pop, incoming, outgoing,
        animated && loaded, done);
}

void NavigationController::updateBar()
{
    // Before the view exists the bar is left as it is; loadView fills it later.
    if (!m_bar || !isViewLoaded())
        return;
    const auto screens = viewControllers();
    NavigationItem *top = screens.isEmpty() ? nullptr : screens.last()->navigationItem();
    // The back item comes from the screen just below the top; a single screen gets none.
    NavigationItem *back = screens.size() > 1 ? screens.at(screens.size() - 2)->navigationItem() : nullptr;
    m_bar->setItems(top, back);
}
