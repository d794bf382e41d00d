#pragma once

#include "SearchBar.h"
#include "ZRDataConsumer.h"
#include "ZRDataItem.h"
#include "ZRTableViewControllerExt.h"

class ActivityIndicator;
class BarButtonItem;
class Label;
class ZRDataTableViewCell;

// A list of a store's records (ZRDataController), one section of 50-point
// rows, with an empty-list label in place of the table when the store has
// none, edit-to-delete and a spinner stopped on every refresh.
//
// Subclasses bind the screen to its store in viewWillAppear before calling
// this class's viewWillAppear (store->setConsumer(this)), so that the
// refresh made there already reads the store, and unbind in
// viewWillDisappear. A delete the user commits is sent to the store and the
// row removed, without a refresh. Main thread only.
class ZRDataTableViewController : public ZRTableViewControllerExt,
                                  public ZRDataConsumer,
                                  public SearchBarDelegate
{
    Q_OBJECT

public:
    explicit ZRDataTableViewController(QObject *parent = nullptr);

    void setDataController(ZRDataController *controller) override { m_dataController = controller; }
    ZRDataController *dataController() const { return m_dataController; }
    void dataWasUpdated() override;

    // Switches editing; the button then names what its next tap does.
    void toggleEdit(BarButtonItem *sender);

    virtual ZRDataTableViewCell *getCell();
    virtual void applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell);
    virtual void didSelectItem(int row) { }
    virtual ZRDataTableViewCell *getSearchCell();
    void createSearchList();
    void searchBarCancelButtonClicked(SearchBar *bar) override;
    virtual void didSelectSearchItem(int row) { }

    ActivityIndicator *activity();
    Label *emptyListInfo();

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    // Every record of the store can be deleted, as the store allows.
    bool canEditRow(TableView *, int) override { return true; }
    void commitDelete(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    ZRDataController *m_dataController = nullptr;
    ActivityIndicator *m_activity = nullptr;
    Label *m_emptyListInfo = nullptr;
};
