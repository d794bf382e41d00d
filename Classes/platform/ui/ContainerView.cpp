/*
 * Keeps every direct child widget covering the whole area: adopt reparents and sizes one view, and
 * each resize stretches all the other children to the new rect.
 */
#include "ContainerView.h"

ContainerView::ContainerView(QWidget *parent)
    : QWidget(parent)
{ }

void ContainerView::adopt(QWidget *view)
{
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    view->setGeometry(rect());
}

void ContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        // Child windows, such as dialogs parented here, keep their own geometry.
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            widget->setGeometry(rect());
    }
}
