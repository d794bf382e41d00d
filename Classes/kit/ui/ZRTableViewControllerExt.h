#pragma once

#include "TableView.h"
#include "ViewController.h"

class QGridLayout;
class ZRTableView;

// A plain screen with a table (not a table screen of its own), the base of
// the kit's list and search screens. By default the table has no rows.
// Main thread only.
class ZRTableViewControllerExt : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit ZRTableViewControllerExt(QObject *parent = nullptr);

    ZRTableView *tableView();
    // Navigation title from the resource key, the screen's title from the
    // tab-title key, the tab picture by name.
    void setResource(const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon);
    // Portrait only.
    virtual unsigned supportedOrientations() const { return 2; }

    int numberOfRows(TableView *table) override { return 0; }
    TableViewCell *cellForRow(TableView *table, int row) override;

protected:
    void loadView() override;
    // The view's grid: row 0 is free for a bar, row 1 holds the table;
    // subclasses put their labels and spinners over the table in row 1.
    QGridLayout *grid();

private:
    ZRTableView *m_table = nullptr;
    QGridLayout *m_grid = nullptr;
};
