/*
 * Moves the keyboard focus off a screen that is leaving. fromTo acts only when the window's focus
 * widget lies in outgoing, then sets the focus on incoming or clears it. toScreen descends through
 * navigation tops and selected tabs to the screen in front inside incoming and gives its first
 * control the keys, or falls back to fromTo. Both leave a focus held elsewhere in the window
 * alone.
 */
#include "FocusHandOver.h"

#include "FocusChain.h"
#include "KeyboardUse.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "ViewController.h"

#include <QWidget>

namespace {

bool holds(const QWidget *outgoing, const QWidget *focus)
{
    return outgoing && focus && (focus == outgoing || outgoing->isAncestorOf(focus));
}

// The screen whose content shows: down through the containers.
ViewController *inFront(ViewController *screen)
{
    while (screen) {
        ViewController *inner = nullptr;
        if (auto *navigation = qobject_cast<NavigationController *>(screen))
            inner = navigation->topViewController();
        else if (auto *tabs = qobject_cast<TabBarController *>(screen))
            inner = tabs->selectedViewController();
        // The descent stops at a container whose inner screen is missing or has no view yet, and
        // that container is returned.
        if (!inner || !inner->isViewLoaded())
            break;
        screen = inner;
    }
    return screen;
}

} // namespace

void FocusHandOver::fromTo(QWidget *outgoing, QWidget *incoming, Qt::FocusReason reason)
{
    if (!outgoing)
        return;
    QWidget *focus = outgoing->window()->focusWidget();
    if (!holds(outgoing, focus))
        return;
    // An incoming widget inside outgoing would leave with it, so then the focus is cleared
    // instead.
    if (incoming && incoming != outgoing && !outgoing->isAncestorOf(incoming) && incoming->isVisible()
        && incoming->isEnabled())
        incoming->setFocus(reason);
    else
        focus->clearFocus();
}

void FocusHandOver::toScreen(QWidget *outgoing, ViewController *incoming)
{
    QWidget *incomingView = incoming && incoming->isViewLoaded() ? incoming->view() : nullptr;
    // Without outgoing, the window is taken from incoming's loaded view.
    QWidget *window = outgoing ? outgoing->window() : incomingView ? incomingView->window() : nullptr;
    if (!window)
        return;
    QWidget *focus = window->focusWidget();
    // Focus on the window widget itself counts as no focus.
    const bool nowhere = !focus || focus == window;
    if (!nowhere && !holds(outgoing, focus))
        return;
    ViewController *screen = inFront(incoming);
    QWidget *content = screen && screen->isViewLoaded() ? screen->view() : incomingView;
    // Content that is hidden or lies inside outgoing can't hold the focus, so it is only taken
    // from outgoing.
    if (!content || !content->isVisible() || holds(outgoing, content)) {
        fromTo(outgoing, nullptr);
        return;
    }
    // screen is non-null here because content was found. A screen that keeps the keys skips the
    // search, and one without controls yields null; both fall through.
    if (QWidget *first = !screen->givesFirstControlTheKeys() ? nullptr : FocusChain::firstControl(content)) {
        KeyboardUse::giveKeys(first);
        return;
    }
    // A focus that was nowhere stays nowhere; otherwise the content widget itself takes it.
    if (!nowhere)
        fromTo(outgoing, content);
}
