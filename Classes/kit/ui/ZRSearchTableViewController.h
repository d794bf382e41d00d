#pragma once

#include "SearchBar.h"
#include "ZRDataItem.h"
#include "ZRTableViewControllerExt.h"

#include <functional>

class ActivityIndicator;
class Label;
class ZRDataTableViewCell;

// A search bar over a table of results (60-point rows): the children of the
// result record are the rows. Before the first search only the bar shows;
// a search that finds nothing shows the empty label in place of the table.
//
// The search button closes the keyboard, starts the spinner and runs the
// work searchDataWithText returns on a new background thread. That work
// must not use the screen (it may go away meanwhile); its result reaches
// the main thread, where it becomes the result (setSearch) and the screen
// refreshes (dataWasUpdated), unless a newer search has started since or
// the screen is gone: then it is dropped. Searches are never cancelled.
// Main thread only, except the work.
class ZRSearchTableViewController : public ZRTableViewControllerExt, public SearchBarDelegate
{
    Q_OBJECT

public:
    using SearchWork = std::function<ZRDataItem::Ptr()>;

    explicit ZRSearchTableViewController(QObject *parent = nullptr);

    // Called on the main thread with the bar's text; the work it returns
    // runs on the background thread. The kit's own search finds nothing.
    virtual SearchWork searchDataWithText(const QString &text);
    virtual void dataWasUpdated();

    void searchBarSearchButtonClicked(SearchBar *bar) override;
    void searchBarCancelButtonClicked(SearchBar *bar) override;
    virtual void didSelectItem(int row) { }
    virtual ZRDataTableViewCell *getCell();
    virtual void applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell);

    ZRDataItem::Ptr search() const { return m_search; }
    void setSearch(const ZRDataItem::Ptr &search) { m_search = search; }
    SearchBar *searchBar();
    ActivityIndicator *activity();
    Label *emptySearchListInfo();
    // Searches started and not yet delivered or dropped.
    int runningSearches() const { return m_running; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void deliver(quint64 generation, const ZRDataItem::Ptr &result);

    ZRDataItem::Ptr m_search;
    SearchBar *m_searchBar = nullptr;
    ActivityIndicator *m_activity = nullptr;
    Label *m_emptySearchListInfo = nullptr;
    quint64 m_generation = 0;
    int m_running = 0;
};
