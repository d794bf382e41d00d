#pragma once

#include "DatabaseFactoryMessageProtocol.h"
#include "RuleSearch.h"
#include "RuleSearchRunner.h"
#include "SearchBar.h"
#include "TableView.h"
#include "ViewController.h"

#include <QHash>

#include <vector>

class NothingFoundLabel;

// The locations of a content module (0 rules, 3 tips) as coloured rows,
// with a search over all its items on every key press. A location opens its
// rule list; a search hit opens the rule page over all hits. Main thread
// only.
class LocationViewController : public ViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public SearchBarDelegate,
                               public DatabaseFactoryMessageProtocol
{
    Q_OBJECT

public:
    explicit LocationViewController(QObject *parent = nullptr);
    ~LocationViewController() override;

    int module() const { return m_module; }
    void setModule(int module) { m_module = module; }

    void initLocations();
    void showInfoView(bool flag) override;
    void quit();

    TableView *tableView() const;
    SearchBar *searchBar() const { return m_searchBar; }
    bool isSearchResult() const { return m_isSearchResult; }
    // True while the rows of the last key press are still being searched
    // (on a worker, until the store's search index is ready).
    bool isSearching() const { return m_search.isSearching(); }
    const std::vector<rules::Location> &locations() const { return m_locations; }
    // What a chosen hit's rule page pages through: the hits in match order,
    // or every item of the module once the content changed under them (or
    // outside a search). Made when asked for: rows are read only when
    // shown.
    std::vector<rules::BookItemSummary> bookItems() const;
    // The number of hits of the search shown.
    size_t hitCount() const { return m_hits.size(); }
    // The section titles of the search (the location labels, translated).
    QStringList subtitles() const;
    // The "nothing found" line of a finished search without hits.
    NothingFoundLabel *nothingFoundLabel() const { return m_nothingFound; }

    // Table.
    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    QMap<int, int> customRowHeights(TableView *table) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;
    // Search bar.
    void searchBarTextDidChange(SearchBar *bar, const QString &text) override;
    void searchBarSearchButtonClicked(SearchBar *bar) override;
    void searchBarCancelButtonClicked(SearchBar *bar) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Escape goes back as the back arrow does.
    bool goBackByKey() override;

    // Screen view name and the back arrow; the tips tab has none.
    virtual bool hasBackArrow() const { return true; }
    virtual bool hasSearchBar() const { return m_module != 3; }
    virtual void didSelectLocation(const rules::Location &location);

private:
    struct Row
    {
        enum Kind { Location, Header, Item } kind;
        size_t index; // into m_locations or m_groups
        size_t item; // into the group's hits
    };
    Row rowAt(int row) const;
    void rebuildRows();
    void showSearchResult(RuleHits hits);
    void leaveSearch();
    // Makes the cells of a screenful of search results while nobody types,
    // so that the first key press shows its rows as fast as any later one.
    void prepareResultCells();
    void openSearchIndex();

    int m_module = 0;
    class RulesTableView *m_tableView = nullptr;
    SearchBar *m_searchBar = nullptr;
    NothingFoundLabel *m_nothingFound = nullptr;
    std::vector<rules::Location> m_locations;
    RuleHits m_hits;
    std::vector<RuleHits::Group> m_groups;
    // The row of each group's header; the group's hits follow it.
    std::vector<int> m_groupRows;
    int m_rowCount = 0;
    // The content changed under the hits shown: a chosen hit's page goes
    // over every item of the module.
    bool m_pagerOverAll = true;
    bool m_isSearchResult = false;
    int m_searchEdition = 0;
    // The heights of the section titles measured at m_headerWidth: every
    // key press shows mostly the same sections again.
    QHash<QString, int> m_headerHeights;
    int m_headerWidth = -1;
    RuleSearchRunner m_search;
};
