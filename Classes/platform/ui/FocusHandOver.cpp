#include "FocusHandOver.h"

#include <QWidget>

void FocusHandOver::fromTo(QWidget *outgoing, QWidget *incoming, Qt::FocusReason reason)
{
    if (!outgoing)
        return;
    QWidget *focus = outgoing->window()->focusWidget();
    if (!focus || (focus != outgoing && !outgoing->isAncestorOf(focus)))
        return;
    if (incoming && incoming != outgoing && !outgoing->isAncestorOf(incoming) && incoming->isVisible()
        && incoming->isEnabled())
        incoming->setFocus(reason);
    else
        focus->clearFocus();
}
