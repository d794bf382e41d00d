#pragma once

#include "TableView.h"
#include "ViewController.h"

class TabBarItem;

// The "More" list of a tab bar: one row per tab that does not fit in the
// bar, with its tab title and picture. A tap asks the tab bar to open that
// tab inside the "More" navigation. Main thread only.
class MoreListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit MoreListViewController(QObject *parent = nullptr);

    void setEntries(const QList<TabBarItem *> &items);
    QStringList entryTitles() const;
    TableView *tableView();
    void setTintColor(const QColor &color);

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *table, int row) override { return false; }
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    void entryChosen(int row);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QList<QPointer<TabBarItem>> m_items;
    TableView *m_table = nullptr;
    QColor m_tint;
};
