#pragma once

#include "DatabaseFactoryMessageProtocol.h"
#include "RuleSearch.h"
#include "RuleSearchRunner.h"
#include "SearchBar.h"
#include "TableView.h"
#include "ViewController.h"

#include <vector>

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
    const std::vector<rules::BookItemSummary> &bookItems() const { return m_bookItems; }
    // The section titles of the search (the location labels, translated).
    QStringList subtitles() const;

    // Table.
    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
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

    // Screen view name and the back arrow; the tips tab has none.
    virtual bool hasBackArrow() const { return true; }
    virtual bool hasSearchBar() const { return m_module != 3; }
    virtual void didSelectLocation(const rules::Location &location);

private:
    struct Row
    {
        enum Kind { Location, Header, Item } kind;
        size_t index; // into m_locations or m_groups
        size_t item; // into the group's items
    };
    void rebuildRows();
    void showSearchResult(std::vector<rules::BookItemSummary> items);

    int m_module = 0;
    class RulesTableView *m_tableView = nullptr;
    SearchBar *m_searchBar = nullptr;
    std::vector<rules::Location> m_locations;
    std::vector<rules::BookItemSummary> m_bookItems;
    std::vector<RuleSearch::Group> m_groups;
    std::vector<Row> m_rows;
    bool m_isSearchResult = false;
    int m_searchEdition = 0;
    RuleSearchRunner m_search;
};
