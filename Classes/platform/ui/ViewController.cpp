/*
 * Implements the screen base class: a view made on demand, a tree of screens kept in m_parent and
 * m_children apart from QObject ownership, the appearance state machine that containers and
 * presentation drive, and modal presentation over a root container. beginAppearanceTransition
 * records the children it passed the call to, so endAppearanceTransition ends those same children.
 * presentViewController links presenter and screen through m_presented and m_presenting and puts
 * the screen's view over the host window. Both presenting and dismissing make the "will" calls
 * before Transition::run and the "did" calls in its completion; a dismissed screen the presenter
 * adopted is then deleted.
 */
#include "ViewController.h"

#include "Console.h"
#include "FocusHandOver.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ResizeWatcher.h"
#include "TabBarController.h"
#include "TabBarItem.h"
#include "Transition.h"

#include <QEvent>
#include <QWidget>

namespace {

// The screen's class name for console warnings, or "(none)" for null.
QString describe(const ViewController *screen)
{
    return screen ? QString::fromLatin1(screen->metaObject()->className()) : QStringLiteral("(none)");
}

} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{ }

ViewController::~ViewController()
{
    // The presenter's link is cleared here because its QPointer only clears once the QObject base
    // is destroyed, after this body.
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    // The view is not a QObject child of the screen, so it is deleted here; deleting it also takes
    // it out of any parent widget.
    delete m_view.data();
}

QWidget *ViewController::view()
{
    // m_loading stops re-entry: a loadView that calls view() gets null instead of recursing.
    // viewDidLoad runs after the flag is reset, so it may call view() freely.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // An override that set no view still leaves the screen with a plain widget.
        if (!m_view)
            setView(new QWidget);
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    setView(new QWidget);
}

void ViewController::setView(QWidget *view)
{
    m_view = view;
    // An unnamed view takes the class name, for example a subclass SettingsScreen names its view
    // "SettingsScreen"; a name the view already has is kept.
    if (view && view->objectName().isEmpty())
        view->setObjectName(QString::fromLatin1(metaObject()->className()));
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    // These getters create the items on first use, so setting a title always creates both items.
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
    titleDidChange();
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

TabBarItem *ViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = new TabBarItem(this);
    return m_tabBarItem;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> result;
    for (const auto &child : m_children) {
        // Entries are QPointers, and a deleted child leaves a null entry, which is skipped here.
        if (child)
            result.append(child);
    }
    return result;
}

NavigationController *ViewController::navigationController() const
{
    // This walks the screen tree through m_parent, not the QObject parents.
    for (ViewController *up = m_parent; up; up = up->m_parent) {
        if (auto *navigation = qobject_cast<NavigationController *>(up))
            return navigation;
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *up = m_parent; up; up = up->m_parent) {
        if (auto *tabs = qobject_cast<TabBarController *>(up))
            return tabs;
    }
    return nullptr;
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this)
        return;
    // A child that already has another parent is moved, so a screen has at most one parent in the
    // tree.
    if (child->m_parent && child->m_parent != this)
        child->m_parent->removeChildViewController(child);
    if (!m_children.contains(child))
        m_children.append(child);
    child->m_parent = this;
    // A child is adopted only when it has no QObject parent; releaseIfOwned relies on this to know
    // which screens it may delete.
    if (!child->parent())
        child->setParent(this);
}

void ViewController::removeChildViewController(ViewController *child)
{
    if (!child)
        return;
    m_children.removeAll(child);
    if (child->m_parent == this)
        child->m_parent = nullptr;
}

void ViewController::releaseIfOwned(ViewController *child)
{
    // Only a screen this one owns as a QObject and that has already been taken out of the tree is
    // released.
    if (child && child->parent() == this && !child->m_parent) {
        child->setParent(nullptr);
        // Until its deferred deletion the screen may still get answers to
        // work it started; its view leaves the window's widgets so that it
        // stays as long as the screen does (the destructor deletes it).
        if (child->m_view)
            child->m_view->setParent(nullptr);
        child->deleteLater();
    }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // A second begin in the same direction is ignored. The view is loaded before
        // viewWillAppear so that the override can use it.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        view();
        m_appearance = Appearance::Appearing;
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
    }
    m_transitionAnimated = animated;
    // Cleared so that the end call reaches only the children of this begin.
    m_transitionChildren.clear();
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // The children are taken after the screen's own handling, which may
    // still change what it shows.
    for (ViewController *child : appearanceChildren()) {
        m_transitionChildren.append(child);
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    // A copy, because a did-call may start a new begin on this screen, which clears the list while
    // the loop runs.
    const auto children = m_transitionChildren;
    m_transitionChildren.clear();
    for (const auto &child : children) {
        if (child)
            child->endAppearanceTransition();
    }
}

ViewController *ViewController::rootContainer()
{
    ViewController *root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

bool ViewController::presentViewController(
    ViewController *screen, bool animated, std::function<void()> completion)
{
    if (!screen || screen == this)
        return false;
    // A change still moving ends first, so that its "did" calls come before
    // this one's "will" calls.
    Transition::finishAll();
    // Presentation always hangs off the root container, so each root presents at most one screen.
    // A presented screen has no tree parent, so it is its own root and can present in turn.
    ViewController *presenter = rootContainer();
    if (presenter->m_presented) {
        Console::warning(lcPlatform,
            QStringLiteral("Warning: attempt to present %1 on %2 which is already presenting %3")
                .arg(describe(screen), describe(presenter), describe(presenter->m_presented)));
        return false;
    }
    if (screen->m_presenting || screen->m_parent) {
        Console::warning(lcPlatform,
            QStringLiteral("Warning: %1 is already shown and cannot be presented").arg(describe(screen)));
        return false;
    }
    QWidget *host = presenter->view()->window();
    // Given back when the screen goes.
    screen->m_focusBefore = host->focusWidget();
    presenter->m_presented = screen;
    screen->m_presenting = presenter;
    // Adopted only without a QObject parent; the dismissal deletes the screen only in that case.
    if (!screen->parent())
        screen->setParent(presenter);

    QWidget *incoming = screen->view();
    incoming->setParent(host);
    incoming->setGeometry(host->rect());
    // The presented view keeps covering its host.
    ResizeWatcher::watch(host, incoming, [incoming](const QRect &area) { incoming->setGeometry(area); });
    incoming->show();
    incoming->raise();

    // An OverFullScreen screen leaves the presenter appeared, and the presenter is not marked
    // covered.
    const bool covers = screen->m_presentationStyle == PresentationStyle::FullScreen;
    // A QPointer, because the presenter may be deleted before the transition's completion runs.
    const QPointer<ViewController> below(covers && presenter->isVisible() ? presenter : nullptr);
    if (below) {
        below->m_covered = true;
        below->beginAppearanceTransition(false, animated);
    }
    screen->beginAppearanceTransition(true, animated);
    const QPointer<ViewController> guard(screen);
    Transition::run(Transition::Kind::Present, incoming, nullptr, animated, [below, guard, completion] {
        if (below) {
            below->endAppearanceTransition();
            // The covered view is hidden, unless it is the host itself.
            if (below->m_view && below->m_view->parentWidget() && guard && below->m_presented == guard) {
                FocusHandOver::toScreen(below->m_view, guard);
                below->m_view->hide();
            }
        }
        if (guard)
            guard->endAppearanceTransition();
        if (completion)
            completion();
    });
    return true;
}

bool ViewController::dismissByKey()
{
    if (!m_presenting)
        return false;
    dismissViewController(true);
    return true;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    Transition::finishAll();
    // A screen that presents something dismisses that; otherwise the root's presented screen, or
    // the root itself through its presenter.
    ViewController *presenter = m_presented ? this : nullptr;
    if (!presenter) {
        ViewController *root = rootContainer();
        presenter = root->m_presented ? root : root->m_presenting.data();
    }
    // With nothing to dismiss, the completion runs at once, before this call returns.
    if (!presenter || !presenter->m_presented) {
        if (completion)
            completion();
        return;
    }
    const QPointer<ViewController> screen(presenter->m_presented);
    // Whatever the dismissed screen presents goes with it.
    if (screen->m_presented)
        screen->dismissViewController(false);

    const QPointer<ViewController> below(presenter);
    // Only a presenter that a full-screen presentation covered gets appearance calls back.
    const bool belowAppears = presenter->m_covered;
    presenter->m_covered = false;
    if (screen->isVisible())
        screen->beginAppearanceTransition(false, animated);
    if (belowAppears) {
        if (below->m_view)
            below->m_view->show();
        below->beginAppearanceTransition(true, animated);
    }
    // Cleared before the transition, so a new presentation is possible at once.
    presenter->m_presented = nullptr;
    QWidget *outgoing = screen->m_view;
    Transition::run(Transition::Kind::Dismiss, nullptr, outgoing, animated, [=] {
        if (screen) {
            screen->endAppearanceTransition();
            if (screen->m_view) {
                // Focus goes back to the control that had it before the presentation while that
                // control is still visible; otherwise it goes to the screen below.
                if (screen->m_focusBefore && screen->m_focusBefore->isVisible())
                    FocusHandOver::fromTo(screen->m_view, screen->m_focusBefore, Qt::PopupFocusReason);
                else if (belowAppears)
                    FocusHandOver::toScreen(screen->m_view, below);
                else
                    FocusHandOver::fromTo(screen->m_view, below ? below->m_view.data() : nullptr);
                screen->m_view->hide();
            }
            screen->m_presenting = nullptr;
        }
        if (belowAppears && below)
            below->endAppearanceTransition();
        // Only a screen the presenter adopted is deleted here; a screen with another QObject
        // parent stays with that parent.
        if (screen && below && screen->parent() == below) {
            screen->setParent(nullptr);
            screen->deleteLater();
        }
        if (completion)
            completion();
    });
}
