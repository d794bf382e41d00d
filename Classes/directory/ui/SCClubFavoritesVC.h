#pragma once

#include "ActivityIndicator.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TableView.h"
#include "ViewController.h"
#include "ZRDataConsumer.h"
#include "ZRDataItem.h"

#include <QPointer>

class SCClubFavoritesDC;

// The list of favourite clubs: one row per club, in the store's order.
// The user opens, reorders and deletes clubs and starts the refresh of the
// whole personal list. Deleting a club deletes its file, its logo and its
// favourite courses (with their files), and ends the active round when it
// was played there; the club of a round under way cannot be deleted.
// Main thread only.
class SCClubFavoritesVC : public ViewController,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public ZRDataConsumer
{
    Q_OBJECT

public:
    explicit SCClubFavoritesVC(QObject *parent = nullptr);
    ~SCClubFavoritesVC() override;

    // 1 scorecard, 2 GPS: handed on to the club screen.
    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    TableView *tableView() const { return m_table; }
    Button *updateButton() const { return m_updateButton; }
    ImageView *updateImage() const { return m_updateImage; }
    Label *emptyLabel() const { return m_emptyLabel; }
    ActivityIndicator *activityIndicator() const { return m_activity; }
    bool isUpdating() const { return m_updating; }

    // The update button: starts the refresh and shows that it runs.
    void reloadClubList();
    // Edit and done.
    void toggleEdit();
    // Moves a club as a drag of its row does.
    void moveRow(int from, int to);
    // The end of a refresh.
    void syncFinished();

    // TableViewDataSource, TableViewDelegate.
    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    void commitDelete(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

    // ZRDataConsumer.
    void setDataController(ZRDataController *controller) override;
    void dataWasUpdated() override;

Q_SIGNALS:
    // The user chose a club; the club screen opens with it.
    void clubSelected(const ZRDataItem::Ptr &club, int callingModule);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void deleteClubAtRow(int row);
    void showEmptyState(bool empty);
    void layoutViews();
    bool eventFilter(QObject *watched, QEvent *event) override;

    SCClubFavoritesDC &m_store;
    int m_callingModule = 0;
    QPointer<TableView> m_table;
    QPointer<Button> m_updateButton;
    QPointer<ImageView> m_updateImage;
    QPointer<Label> m_emptyLabel;
    QPointer<ActivityIndicator> m_activity;
    bool m_updating = false;
};
