/*
 * Keeps the keyboard inside an overlay. Tab cycling goes through FocusChain::nextWithin, and the
 * application's focusChanged signal pulls focus that lands beneath the overlay back to its first
 * control. isBeneath judges "beneath" by the order of the screen's children, so a sibling added or
 * raised after the overlay counts as above it.
 */
#include "FocusFence.h"

#include "FocusChain.h"
#include "KeyboardUse.h"

#include <QApplication>
#include <QWidget>

FocusFence::FocusFence(QWidget *overlay)
    : QObject(overlay)
    , m_overlay(overlay)
{
    // With this as the context object, the connection ends when the fence, and so the overlay
    // owning it, is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

bool FocusFence::focusNextPrevChild(bool next)
{
    if (QWidget *control = FocusChain::nextWithin(m_overlay, next))
        control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even when no control was found, so Qt never moves the focus out of the overlay.
    return true;
}

void FocusFence::takeKeys(QWidget *control)
{
    if (!m_overlay->isVisible())
        return;
    QWidget *focus = m_overlay->window()->focusWidget();
    // Focus on a widget outside the overlay and not beneath it, such as a later sibling, is left
    // where it is; focus on the window itself or nowhere may be taken.
    const bool inFront
        = focus && focus != m_overlay->window() && !m_overlay->isAncestorOf(focus) && !isBeneath(focus);
    if (inFront)
        return;
    if (!control)
        control = FocusChain::firstControl(m_overlay);
    if (control && FocusChain::takesTab(control))
        KeyboardUse::giveKeys(control);
}

void FocusFence::focusChanged(QWidget *now)
{
    if (!now || !m_overlay->isVisible() || !isBeneath(now))
        return;
    if (QWidget *first = FocusChain::firstControl(m_overlay))
        KeyboardUse::giveKeys(first);
}

bool FocusFence::isBeneath(const QWidget *widget) const
{
    const QWidget *screen = m_overlay->parentWidget();
    if (!screen || !widget)
        return false;
    if (widget == screen)
        return true;
    if (!screen->isAncestorOf(widget))
        return false;
    // The child of the screen that holds the widget lies under the overlay
    // when it comes before it (raise() moves a child to the end).
    const QWidget *child = widget;
    while (child->parentWidget() != screen)
        child = child->parentWidget();
    const QObjectList &children = screen->children();
    // For children [content, overlay, alert], content (index 0) is beneath the overlay (index 1)
    // and alert (index 2) is not.
    return children.indexOf(const_cast<QWidget *>(child)) < children.indexOf(m_overlay);
}
