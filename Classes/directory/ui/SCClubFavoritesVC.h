#pragma once

#include "Button.h"
#include "ImageView.h"
#include "ZRDataItem.h"
#include "ZRDataTableViewController.h"

#include <QPointer>

class SCClubFavoritesDC;

// The list of favourite clubs: one row per club, in the store's order.
// The user opens, reorders and deletes clubs and starts the refresh of the
// whole personal list. Deleting a club deletes its file, its logo and its
// favourite courses (with their files), and ends the active round when it
// was chosen there; the club of a round under way cannot be deleted.
// Main thread only.
class SCClubFavoritesVC : public ZRDataTableViewController
{
    Q_OBJECT

public:
    explicit SCClubFavoritesVC(QObject *parent = nullptr);
    ~SCClubFavoritesVC() override;

    // 1 scorecard, 2 GPS: handed on to the club screen.
    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    Button *updateButton();
    ImageView *updateImage();
    bool isUpdating() const { return m_updating; }

    // The update button: starts the refresh and shows that it runs.
    void reloadClubList();
    // Moves a club as a drag of its row does.
    void moveRow(int from, int to);
    // The end of a refresh.
    void syncFinished();

    TableViewCell *cellForRow(TableView *table, int row) override;
    void commitDelete(TableView *table, int row) override;
    void didSelectItem(int row) override;

Q_SIGNALS:
    // The user chose a club; the club screen opens with it.
    void clubSelected(const ZRDataItem::Ptr &club, int callingModule);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deleteClubAtRow(int row);

    SCClubFavoritesDC &m_store;
    int m_callingModule = 0;
    QPointer<Button> m_updateButton;
    QPointer<ImageView> m_updateImage;
    bool m_updating = false;
};
