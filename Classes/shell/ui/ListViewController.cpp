/*
 * Manages the list screen's loading panel: `showInfoView` toggles it, and the panel's view is
 * placed over this screen's view.
 */
#include "ListViewController.h"

#include "DataLoadingView.h"

#include <QWidget>

ListViewController::ListViewController(QObject *parent)
    : ZRTableViewController(parent)
{ }

void ListViewController::showInfoView(bool flag)
{
    if (flag)
        showDataLoadingView();
    else
        hideDataLoadingView();
}

void ListViewController::showDataLoadingView()
{
    // A second show while the panel is up does nothing.
    if (m_loading)
        return;
    m_loading = new DataLoadingView(this);
    QWidget *panel = m_loading->view();
    panel->setParent(view());
    // Sized to the view's area at show time only, and raised above the list.
    panel->setGeometry(view()->rect());
    panel->show();
    panel->raise();
}

void ListViewController::hideDataLoadingView()
{
    if (!m_loading)
        return;
    DataLoadingView *loading = m_loading;
    // The pointer is cleared first, so `isDataLoadingViewShown` reads false at once and a new show
    // can make a fresh panel. The old one is detached and deleted later.
    m_loading = nullptr;
    loading->view()->hide();
    loading->view()->setParent(nullptr);
    loading->deleteLater();
}
