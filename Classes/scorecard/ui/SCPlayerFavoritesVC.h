#pragma once

#include "AppTableViewController.h"

// The favourite players to pick from: a tap copies the favourite into a new
// record (unless that name is already in the round) and opens the name
// entry; rows can be moved and deleted, and the list closes itself when the
// last favourite is gone. Main thread only.
class SCPlayerFavoritesVC : public AppTableViewController
{
    Q_OBJECT

public:
    explicit SCPlayerFavoritesVC(QObject *parent = nullptr);
    ~SCPlayerFavoritesVC() override;

    void didSelectItem(int row) override;
    void applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell) override;
    void commitDelete(TableView *table, int row) override;
    // Moves the favourite at row `from` to row `to` (the user's order).
    void moveRow(int from, int to);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
