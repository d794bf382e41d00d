#pragma once

#include "RulesContent.h"
#include "TableView.h"
#include "ViewController.h"

#include <vector>

// The rules of one location, grouped by their subtitle in ascending id order
// (in the 2023 edition each group in ordering-id placement); a rule opens
// the rule page over the whole list. Main thread only.
class DetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit DetailViewController(QObject *parent = nullptr);

    void setLocationName(const QString &name) { m_locationName = name; }
    QString locationName() const { return m_locationName; }
    void setLocationText(const QString &key) { m_locationText = key; }
    void setModule(int module) { m_module = module; }
    int module() const { return m_module; }
    void setIsFromTips(bool fromTips) { m_isFromTips = fromTips; }

    void createEntries();
    void quit();
    // Every listed item in section order.
    const std::vector<rules::BookItemSummary> &allItems() const { return m_allItems; }
    // What the rule page pages through: in the 2023 edition the whole list
    // in ordering-id placement, else as listed.
    std::vector<rules::BookItemSummary> getSortedBookItems() const;
    TableView *tableView() const { return m_tableView; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    struct Section
    {
        QString title;
        std::vector<rules::BookItemSummary> items;
    };
    struct Row
    {
        int section;
        int item; // -1: the section title
    };

    QString m_locationName;
    QString m_locationText;
    int m_module = 0;
    bool m_isFromTips = false;
    TableView *m_tableView = nullptr;
    std::vector<Section> m_sections;
    std::vector<Row> m_rows;
    std::vector<rules::BookItemSummary> m_allItems;
};
