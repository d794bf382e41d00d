#include "LocationViewController.h"

#include "BarButtonItem.h"
#include "BookItemViewController.h"
#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "Image.h"
#include "Localization.h"
#include "LocationViewTableCell.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "RulesShell.h"
#include "RulesTableView.h"
#include "RulesYearManager.h"

#include <QVBoxLayout>

namespace {

constexpr int kTipsModule = 3;

QString translate(const QString &key)
{
    return Localization::text(key);
}

} // namespace

LocationViewController::LocationViewController(QObject *parent)
    : ViewController(parent)
    , m_search([this](std::vector<rules::BookItemSummary> items) { showSearchResult(std::move(items)); })
{
    setTitle(Localization::text(QStringLiteral("267-TitleLocation")));
}

LocationViewController::~LocationViewController()
{
    if (DatabaseFactory::sharedInstance().delegate() == this)
        DatabaseFactory::sharedInstance().setDelegate(nullptr);
}

void LocationViewController::loadView()
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_searchBar = new SearchBar(root);
    m_searchBar->setDelegate(this);
    m_searchBar->setShowsCancelButton(true);
    layout->addWidget(m_searchBar);
    m_tableView = new RulesTableView(root);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    layout->addWidget(m_tableView, 1);
    setView(root);
}

TableView *LocationViewController::tableView() const
{
    return m_tableView;
}

void LocationViewController::viewDidLoad()
{
    const QString updateContent = RulesShell::current().updateContentNotification();
    if (!updateContent.isEmpty())
        NotificationCenter::defaultCenter().addObserver(
            this, updateContent, [this](const Notification &) { initLocations(); });
    RulesShell::current().tagScreen(QStringLiteral("Rules - Sections"));
    if (hasBackArrow()) {
        auto *back = new BarButtonItem(
            Image::named(QStringLiteral("arrow_left_blue")), [this] { quit(); }, this);
        back->setTitle(Localization::text(QStringLiteral("253-ButtonBack")));
        navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(8, this), back });
    }
    RulesShell::current().setSupportedOrientationMask(2);
    m_searchBar->setVisible(hasSearchBar());
    initLocations();
}

void LocationViewController::viewWillAppear(bool animated)
{
    const bool rules = m_module != kTipsModule;
    m_tableView->setRowHeight(rules ? 100 : 80);
    if (rules) {
        m_tableView->setBackgroundColor(QColor(30, 54, 81));
        m_tableView->setBackgroundPicture(Image::named(QStringLiteral("QW_DefaultBackground_blur")));
        m_tableView->setSeparatorsVisible(false);
    }
    QStringList icons;
    for (const rules::Location &location : m_locations)
        icons << location.iconfile;
    RulesShell::current().updatePriorityForImages(icons);
}

void LocationViewController::quit()
{
    RulesShell::current().setSupportedOrientationMask(2);
    dismissViewController(true);
}

void LocationViewController::initLocations()
{
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.setDelegate(this);
    const auto dao = factory.getDaoForModule(m_module);
    m_locations = dao->allLocations().value_or(std::vector<rules::Location> {});
    m_bookItems = dao->allBookItemSummaries().value_or(std::vector<rules::BookItemSummary> {});
    if (!m_isSearchResult)
        rebuildRows();
    if (m_tableView)
        m_tableView->reloadData();
}

void LocationViewController::showInfoView(bool flag)
{
    if (flag)
        return;
    m_search.cancel();
    m_isSearchResult = false;
    initLocations();
}

QStringList LocationViewController::subtitles() const
{
    QStringList titles;
    for (const RuleSearch::Group &group : m_groups)
        titles << translate(group.location.label);
    return titles;
}

void LocationViewController::rebuildRows()
{
    m_rows.clear();
    if (!m_isSearchResult) {
        for (size_t i = 0; i < m_locations.size(); ++i)
            m_rows.push_back({ Row::Location, i, 0 });
        return;
    }
    for (size_t g = 0; g < m_groups.size(); ++g) {
        m_rows.push_back({ Row::Header, g, 0 });
        for (size_t i = 0; i < m_groups[g].items.size(); ++i)
            m_rows.push_back({ Row::Item, g, i });
    }
}

int LocationViewController::numberOfRows(TableView *)
{
    return int(m_rows.size());
}

TableViewCell *LocationViewController::cellForRow(TableView *table, int row)
{
    const Row &entry = m_rows[size_t(row)];
    switch (entry.kind) {
    case Row::Location: {
        auto *cell = qobject_cast<LocationViewTableCell *>(
            table->dequeueReusableCell(LocationViewTableCell::kReuseIdentifier));
        if (!cell || qobject_cast<DetailViewTableCell *>(cell))
            cell = new LocationViewTableCell;
        const rules::Location &location = m_locations[entry.index];
        cell->setModule(m_module);
        cell->setColor(location.backgroundcolor);
        cell->setLabel(translate(location.label));
        cell->setIcon(location.iconfile, m_module);
        return cell;
    }
    case Row::Header: {
        auto *cell = qobject_cast<RuleSectionHeaderCell *>(
            table->dequeueReusableCell(RuleSectionHeaderCell::kReuseIdentifier));
        if (!cell)
            cell = new RuleSectionHeaderCell;
        cell->setTitle(translate(m_groups[entry.index].location.label), m_module);
        return cell;
    }
    case Row::Item:
        break;
    }
    return DetailViewTableCell::forItem(table, m_groups[entry.index].items[entry.item], m_module);
}

void LocationViewController::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const Row &entry = m_rows[size_t(row)];
    if (entry.kind == Row::Location) {
        didSelectLocation(m_locations[entry.index]);
        return;
    }
    if (entry.kind != Row::Item)
        return;
    // The pager goes over all hits in match order.
    const rules::BookItemSummary &chosen = m_groups[entry.index].items[entry.item];
    int position = 0;
    for (size_t i = 0; i < m_bookItems.size(); ++i) {
        if (m_bookItems[i].pk == chosen.pk)
            position = int(i);
    }
    auto *pager = new BookItemViewController;
    pager->setCalledFromPortrait(true);
    pager->setBookItems(m_bookItems);
    pager->setModule(m_module);
    pager->setCurrentNumber(position);
    RulesShell::current().setSupportedOrientationMask(30);
    auto *navigation = new NavigationController(pager);
    navigation->setNavigationBarHidden(true);
    presentViewController(navigation, true);
}

void LocationViewController::didSelectLocation(const rules::Location &location)
{
    auto *list = new DetailViewController;
    list->setLocationName(location.name);
    list->setLocationText(location.label);
    list->setIsFromTips(false);
    list->setModule(m_module);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(list, true);
    else
        delete list;
}

void LocationViewController::searchBarTextDidChange(SearchBar *, const QString &text)
{
    if (text.isEmpty()) {
        m_search.cancel();
        m_isSearchResult = false;
        m_groups.clear();
        initLocations();
        return;
    }
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.setDelegate(this);
    const auto dao = factory.getDaoForModule(m_module);
    // Localization answers on any thread, as a worker's search needs.
    m_searchEdition = RulesYearManager::selectedRulesYear();
    m_search.search(*dao, m_searchEdition, RulesShell::current().gameType(), text, translate,
        Localization::shared().fingerprint());
}

void LocationViewController::showSearchResult(std::vector<rules::BookItemSummary> items)
{
    m_bookItems = std::move(items);
    m_groups = RuleSearch::groupByLocation(m_bookItems);
    if (m_searchEdition == RulesYearManager::kEdition2023) {
        for (RuleSearch::Group &group : m_groups)
            group.items = RuleSearch::placeByOrderingId(group.items);
    }
    m_locations.clear();
    for (const RuleSearch::Group &group : m_groups)
        m_locations.push_back(group.location);
    m_isSearchResult = true;
    m_tableView->setSeparatorsVisible(false);
    rebuildRows();
    m_tableView->reloadData();
}

void LocationViewController::searchBarSearchButtonClicked(SearchBar *bar)
{
    bar->resignFirstResponder();
}

void LocationViewController::searchBarCancelButtonClicked(SearchBar *bar)
{
    bar->setText(QString());
    bar->resignFirstResponder();
    m_search.cancel();
    m_isSearchResult = false;
    m_groups.clear();
    initLocations();
}
