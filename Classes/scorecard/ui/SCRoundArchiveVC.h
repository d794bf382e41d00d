#pragma once

#include "AppTableViewController.h"

class AlertController;
class ZRDataTableViewCell;

// The archived rounds, newest first unless the user ordered them: a tap
// opens the round's scorecard picture in the document viewer (or says it
// was not found), a delete removes the round's five files and its record,
// and the list closes itself when the last round is gone. Main thread only.
class SCRoundArchiveVC : public AppTableViewController
{
    Q_OBJECT

public:
    explicit SCRoundArchiveVC(QObject *parent = nullptr);
    ~SCRoundArchiveVC() override;

    void didSelectItem(int row) override;
    ZRDataTableViewCell *getCell() override;
    void applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell) override;
    void commitDelete(TableView *table, int row) override;
    // Moves the round at row `from` to row `to` (the user's order).
    void moveRow(int from, int to);
    // Every round can be dragged while the list edits.
    bool canMoveRow(TableView *, int) override { return true; }
    void commitMove(TableView *table, int from, int to) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
