/*
 * Search screens drawn clear over the shared blurred background picture: the kit's search table
 * and its viewport stop painting, then the picture is put behind them.
 */
#include "AppSearchTableViewController.h"

#include "AppTableViewController.h"
#include "ZRTableView.h"

AppSearchTableViewController::AppSearchTableViewController(QObject *parent)
    : ZRSearchTableViewController(parent)
{ }

void AppSearchTableViewController::viewDidLoad()
{
    ZRSearchTableViewController::viewDidLoad();
    tableView()->setBackgroundColor(Qt::transparent);
    tableView()->viewport()->setAutoFillBackground(false);
    AppTableViewController::insertBlurredBackground(this);
}
