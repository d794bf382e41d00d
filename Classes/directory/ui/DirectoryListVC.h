#pragma once

#include "AppViewController.h"
#include "StopToken.h"
#include "TableView.h"

#include <QPointer>

class ActivityIndicator;
class Label;
class QGridLayout;

// The base of the directory's plain list screens: a clear table without
// lines, an empty-list label and a spinner over it, rows that cannot be
// deleted, and a stop source for the screen's background work (stopped, and
// the table let go, when the screen goes). Main thread only.
class DirectoryListVC : public AppViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit DirectoryListVC(QObject *parent = nullptr);
    ~DirectoryListVC() override;

    TableView *tableView();
    Label *emptyListInfo();
    ActivityIndicator *spinner();

    bool canEditRow(TableView *, int) override { return false; }

protected:
    // Builds the list in the view's grid (row 0); call from viewDidLoad.
    QGridLayout *setUpList(const QString &objectName, int rowHeight, const QString &emptyText);
    StopToken workToken() const { return m_stop.token(); }

private:
    QPointer<TableView> m_table;
    QPointer<Label> m_emptyListInfo;
    QPointer<ActivityIndicator> m_spinner;
    StopSource m_stop;
};
