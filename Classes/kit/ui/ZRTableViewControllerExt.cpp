/*
 * Builds a plain widget whose zero-margin grid holds the table in row 1, leaving row 0 free, and
 * answers rows with reusable default cells. Unlike ZRTableViewController, the table is not wired
 * to this controller as data source or delegate here.
 */
#include "ZRTableViewControllerExt.h"

#include "TableViewCell.h"
#include "ZRScreenResource.h"
#include "ZRTableView.h"

#include <QGridLayout>

ZRTableViewControllerExt::ZRTableViewControllerExt(QObject *parent)
    : ViewController(parent)
{ }

void ZRTableViewControllerExt::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    m_grid = new QGridLayout(view);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    // Row 1 takes all spare height, so a bar in row 0 keeps its own height and the table fills the
    // rest.
    m_grid->setRowStretch(1, 1);
    m_table = new ZRTableView(view);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_grid->addWidget(m_table, 1, 0);
    setView(view);
}

ZRTableView *ZRTableViewControllerExt::tableView()
{
    view();
    return m_table;
}

void ZRTableViewControllerExt::setResource(
    const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon)
{
    ZRScreenResource::apply(this, resourceKey, tabTitleKey, tabIcon);
}

QGridLayout *ZRTableViewControllerExt::grid()
{
    // As with tableView(), the grid exists only after loadView, so the view is asked for first.
    view();
    return m_grid;
}

TableViewCell *ZRTableViewControllerExt::cellForRow(TableView *table, int row)
{
    const QString identifier = QStringLiteral("ZRTableViewControllerExtCell");
    // A reused cell is returned as it is; only when none is free is a new default-style cell made
    // under the same identifier.
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    return cell ? cell : new TableViewCell(TableViewCell::Style::Default, identifier);
}
