#pragma once

#include "TableView.h"
#include "ViewController.h"

class ZRTableView;

// A screen that is a table, the base of the plain list screens. Main thread
// only.
class ZRTableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit ZRTableViewController(QObject *parent = nullptr);

    ZRTableView *tableView();
    void setResource(const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon);
    // Portrait only.
    virtual unsigned supportedOrientations() const { return 2; }

    int numberOfRows(TableView *table) override { return 0; }
    TableViewCell *cellForRow(TableView *table, int row) override { return nullptr; }

protected:
    void loadView() override;

private:
    ZRTableView *m_table = nullptr;
};
