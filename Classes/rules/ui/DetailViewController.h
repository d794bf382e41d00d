#pragma once

#include "RuleList.h"
#include "RulesContent.h"
#include "SearchBar.h"
#include "TableView.h"
#include "ViewController.h"

#include <QHash>

#include <vector>

class NothingFoundLabel;

// The rules of one location, in sections by subtitle (ascending id; in the
// 2023 edition each section in ordering-id placement), with a search over
// them for the rules; the same screen lists the tips of a category and, in
// the 2019 edition, the rules that have a packaged video (by location). A
// row opens the rule page over the whole list (with its video on the videos
// list). Main thread only.
class DetailViewController : public ViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public SearchBarDelegate
{
    Q_OBJECT

public:
    explicit DetailViewController(QObject *parent = nullptr);
    ~DetailViewController() override;

    void setLocationName(const QString &name) { m_locationName = name; }
    QString locationName() const { return m_locationName; }
    void setLocationText(const QString &key) { m_locationText = key; }
    void setModule(int module) { m_module = module; }
    int module() const { return m_module; }
    void setIsFromTips(bool fromTips) { m_isFromTips = fromTips; }
    void setIsFromVideo(bool fromVideo) { m_isFromVideo = fromVideo; }
    bool isFromVideo() const { return m_isFromVideo; }

    void createEntries();
    void createVideoEntries();
    void quit();
    // Every listed item in section order.
    const std::vector<rules::BookItemSummary> &allItems() const { return m_allItems; }
    const std::vector<RuleList::Section> &sections() const { return m_sections; }
    // A section's title: the key itself on the videos list, else the label
    // of the stored subtitle with that id, compared as numbers (empty when
    // there is none).
    QString subTitleForId(const QString &key) const;
    // What the rule page pages through: in the 2023 edition the whole list
    // in ordering-id placement, else as listed.
    std::vector<rules::BookItemSummary> getSortedBookItems() const;
    TableView *tableView() const { return m_tableView; }
    SearchBar *searchBar() const { return m_searchBar; }
    // The "nothing found" line of a search without hits.
    NothingFoundLabel *nothingFoundLabel() const { return m_nothingFound; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    QMap<int, int> customRowHeights(TableView *table) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;

    void searchBarTextDidChange(SearchBar *bar, const QString &text) override;
    void searchBarSearchButtonClicked(SearchBar *bar) override;
    void searchBarCancelButtonClicked(SearchBar *bar) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    struct Row
    {
        int section;
        int item; // -1: the section title
    };

    void showSections(std::vector<RuleList::Section> sections);
    void groupByLocation(const std::vector<rules::BookItemSummary> &items);
    bool isRulesLocationList() const { return m_module != 3 && !m_isFromVideo; }

    QString m_locationName;
    QString m_locationText;
    int m_module = 0;
    bool m_isFromTips = false;
    bool m_isFromVideo = false;
    TableView *m_tableView = nullptr;
    SearchBar *m_searchBar = nullptr;
    NothingFoundLabel *m_nothingFound = nullptr;
    std::vector<RuleList::Section> m_sections;
    // Subtitle labels by the number of their id, read with the sections.
    QHash<qint64, QString> m_subtitleLabels;
    std::vector<Row> m_rows;
    std::vector<rules::BookItemSummary> m_allItems;
};
