/*
 * Walks Qt's window-wide focus chain to find the controls Tab can reach inside one widget's
 * subtree, the scope itself excluded. Both searches stop once the walk comes back to where it
 * started, so a scope without such controls yields null instead of looping.
 */
#include "FocusChain.h"

#include <QApplication>
#include <QWidget>

namespace {

// True only for strict descendants: a null widget or the scope itself counts as outside.
bool inside(const QWidget *scope, const QWidget *widget)
{
    return widget && widget != scope && scope->isAncestorOf(widget);
}

} // namespace

bool FocusChain::takesTab(const QWidget *widget)
{
    // A widget with a focus proxy is skipped, because focus given to it would pass on to the
    // proxy.
    return widget && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

QWidget *FocusChain::firstControl(QWidget *scope)
{
    if (!scope)
        return nullptr;
    // The chain runs through the whole window and comes back to `scope`.
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (inside(scope, w) && takesTab(w))
            return w;
    }
    return nullptr;
}

QWidget *FocusChain::nextWithin(QWidget *scope, bool forward)
{
    if (!scope)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    // With the focus outside the scope the walk starts at the scope, so forward finds its first
    // control and backward its last.
    QWidget *start = inside(scope, focus) ? focus : scope;
    QWidget *w = start;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (inside(scope, w) && takesTab(w))
            return w;
    } while (w && w != start);
    return nullptr;
}
