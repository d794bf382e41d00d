/*
 * Builds the screen's whole view as one ZRTableView that answers to this controller as both its
 * data source and its delegate.
 */
#include "ZRTableViewController.h"

#include "ZRScreenResource.h"
#include "ZRTableView.h"

ZRTableViewController::ZRTableViewController(QObject *parent)
    : ViewController(parent)
{ }

void ZRTableViewController::loadView()
{
    m_table = new ZRTableView;
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    setView(m_table);
}

ZRTableView *ZRTableViewController::tableView()
{
    // m_table is set only in loadView, so view() is asked for first; without it the table pointer
    // can still be null.
    view();
    return m_table;
}

void ZRTableViewController::setResource(
    const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon)
{
    ZRScreenResource::apply(this, resourceKey, tabTitleKey, tabIcon);
}
