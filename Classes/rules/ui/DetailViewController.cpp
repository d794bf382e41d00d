#include "DetailViewController.h"

#include "BarButtonItem.h"
#include "BookItemViewController.h"
#include "DatabaseFactory.h"
#include "Image.h"
#include "Localization.h"
#include "LocationViewTableCell.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "NumberText.h"
#include "RuleSearch.h"
#include "RulesShell.h"
#include "RulesYearManager.h"

#include <QVBoxLayout>

#include <map>

namespace {

QString translate(const QString &key)
{
    return Localization::text(key);
}

} // namespace

DetailViewController::DetailViewController(QObject *parent)
    : ViewController(parent)
{ }

void DetailViewController::loadView()
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new TableView(root);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    layout->addWidget(m_tableView);
    setView(root);
}

void DetailViewController::viewDidLoad()
{
    const QString updateContent = RulesShell::current().updateContentNotification();
    if (!updateContent.isEmpty())
        NotificationCenter::defaultCenter().addObserver(this, updateContent, [this](const Notification &) {
            createEntries();
            m_tableView->reloadData();
        });
    const bool rules = m_module != 3;
    m_tableView->setRowHeight(rules ? 100 : 80);
    m_tableView->setBackgroundColor(rules ? QColor(30, 54, 81) : QColor(Qt::white));
    m_tableView->setSeparatorsVisible(!rules);
    setTitle(translate(m_locationText));
    RulesShell::current().tagScreen(QStringLiteral("Rules - Rules Listing"));
    if (m_isFromTips) {
        auto *back = new BarButtonItem(
            Image::named(QStringLiteral("arrow_left_blue")), [this] { quit(); }, this);
        back->setTitle(Localization::text(QStringLiteral("253-ButtonBack")));
        navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(8, this), back });
    }
    createEntries();
    m_tableView->reloadData();
}

void DetailViewController::viewWillAppear(bool animated)
{
    QStringList icons;
    for (const rules::BookItemSummary &item : m_allItems)
        icons << item.iconfile;
    RulesShell::current().updatePriorityForImages(icons);
}

void DetailViewController::quit()
{
    dismissViewController(true);
}

void DetailViewController::createEntries()
{
    m_sections.clear();
    m_rows.clear();
    m_allItems.clear();
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    std::map<qint64, std::vector<rules::BookItemSummary>> groups;
    std::map<qint64, QString> titles;
    for (const rules::BookItemSummary &item :
        dao->allBookItemSummaries().value_or(std::vector<rules::BookItemSummary> {})) {
        if (item.id.value_or(0) == 0 || !item.location || item.location->name != m_locationName)
            continue;
        const qint64 key = item.subtitle ? NumberText::integerValue(item.subtitle->id) : 0;
        groups[key].push_back(item);
        if (item.subtitle)
            titles[key] = item.subtitle->label;
    }
    const bool edition2023 = RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023;
    for (auto &[key, items] : groups) {
        Section section { translate(titles[key]),
            edition2023 ? RuleSearch::placeByOrderingId(items) : items };
        m_sections.push_back(std::move(section));
    }
    for (int s = 0; s < int(m_sections.size()); ++s) {
        m_rows.push_back({ s, -1 });
        for (int i = 0; i < int(m_sections[size_t(s)].items.size()); ++i) {
            m_rows.push_back({ s, i });
            m_allItems.push_back(m_sections[size_t(s)].items[size_t(i)]);
        }
    }
}

std::vector<rules::BookItemSummary> DetailViewController::getSortedBookItems() const
{
    if (RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023)
        return RuleSearch::placeByOrderingId(m_allItems);
    return m_allItems;
}

int DetailViewController::numberOfRows(TableView *)
{
    return int(m_rows.size());
}

TableViewCell *DetailViewController::cellForRow(TableView *table, int row)
{
    const Row &entry = m_rows[size_t(row)];
    const Section &section = m_sections[size_t(entry.section)];
    if (entry.item < 0) {
        auto *cell = qobject_cast<RuleSectionHeaderCell *>(
            table->dequeueReusableCell(RuleSectionHeaderCell::kReuseIdentifier));
        if (!cell)
            cell = new RuleSectionHeaderCell;
        cell->setTitle(section.title, m_module);
        return cell;
    }
    return DetailViewTableCell::forItem(table, section.items[size_t(entry.item)], m_module);
}

void DetailViewController::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].item < 0)
        return;
    const rules::BookItemSummary &chosen
        = m_sections[size_t(m_rows[size_t(row)].section)].items[size_t(m_rows[size_t(row)].item)];
    const std::vector<rules::BookItemSummary> items = getSortedBookItems();
    int position = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].pk == chosen.pk)
            position = int(i);
    }
    RulesShell::current().setSupportedOrientationMask(30);
    auto *pager = new BookItemViewController;
    pager->setModule(m_module);
    pager->setBookItems(items);
    pager->setCalledFromPortrait(true);
    pager->setCurrentNumber(position);
    auto *navigation = new NavigationController(pager);
    navigation->setNavigationBarHidden(true);
    presentViewController(navigation, true);
}
