/*
 * Lists a content module's locations in a table, and switches the table to grouped search results
 * while a search is shown. initLocations reads the locations from the module's DAO, and
 * content-update notifications run it again. Each change of the search bar text starts m_search,
 * whose callback showSearchResult replaces the rows with one header row per matching location
 * followed by its hits. rebuildRows flattens either mode into m_rowCount and m_groupRows, and
 * rowAt maps a table row back to a location, header or hit for the data-source and selection
 * methods. Choosing a location pushes its rule list; choosing a hit presents a rule pager over
 * bookItems().
 */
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
#include "NothingFoundLabel.h"
#include "NotificationCenter.h"
#include "RuleSearchIndexBuilder.h"
#include "RulesShell.h"
#include "RulesStore.h"
#include "RulesTableView.h"
#include "RulesYearManager.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tips module number: that module gets shorter rows, no rules background and the tips cell layout
// here.
constexpr int kTipsModule = 3;

// Free-function form of Localization::text, so it can be handed to the search and the search index
// as a key-to-text callable.
QString translate(const QString &key)
{
    return Localization::text(key);
}

} // namespace

// m_search reports each finished search through this callback, which shows the hits as the table's
// rows.
LocationViewController::LocationViewController(QObject *parent)
    : ViewController(parent)
    , m_search([this](RuleHits hits) { showSearchResult(std::move(hits)); })
{
    setTitle(Localization::text(QStringLiteral("267-TitleLocation")));
}

// The factory keeps a plain delegate pointer. It is cleared only while it still points here, so a
// controller set as delegate later is left alone.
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
    // Stretch factor 1: the table takes all the height the search bar leaves.
    layout->addWidget(m_tableView, 1);
    setView(root);
    // Made after the table, which it gets as parent, together with whether the module is not the
    // tips module.
    m_nothingFound = new NothingFoundLabel(m_tableView, m_module != kTipsModule);
}

TableView *LocationViewController::tableView() const
{
    return m_tableView;
}

void LocationViewController::viewDidLoad()
{
    // With an empty name no observer is registered; otherwise each content update rereads the
    // locations.
    const QString updateContent = RulesShell::current().updateContentNotification();
    if (!updateContent.isEmpty())
        NotificationCenter::defaultCenter().addObserver(
            this, updateContent, [this](const Notification &) { initLocations(); });
    if (hasSearchBar()) {
        NotificationCenter::defaultCenter().addObserver(
            this, RuleSearchIndexBuilder::kPreparedNotification, [this](const Notification &note) {
                // The prepared index belongs to the store whose path is the notification's object.
                // Only a match with this module's store, while the table still exists, reopens the
                // index.
                const auto store = DatabaseFactory::sharedInstance().managedObjectContextForModule(m_module);
                if (m_tableView && store && store->path() == note.object.toString())
                    openSearchIndex();
            });
    }
    RulesShell::current().tagScreen(QStringLiteral("Rules - Sections"));
    if (hasBackArrow()) {
        auto *back = new BarButtonItem(
            Image::named(QStringLiteral("arrow_left_blue")), [this] { quit(); }, this);
        back->setTitle(Localization::text(QStringLiteral("253-ButtonBack")));
        navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(8, this), back });
    }
    RulesShell::current().setSupportedOrientationMask(2);
    m_searchBar->setVisible(hasSearchBar());
    // Read after the observers are added, so a content update that arrives later still reloads the
    // rows.
    initLocations();
}

void LocationViewController::viewWillAppear(bool animated)
{
    const bool rules = m_module != kTipsModule;
    // Rules rows are 100 high and tips rows 80; prepareResultCells divides the table height by
    // this value.
    m_tableView->setRowHeight(rules ? 100 : 80);
    if (rules) {
        m_tableView->setBackgroundColor(QColor(30, 54, 81));
        m_tableView->setBackgroundPicture(Image::named(QStringLiteral("QW_DefaultBackground_blur")));
        m_tableView->setSeparatorsVisible(false);
    }
    QStringList icons;
    for (const rules::Location &location : m_locations)
        icons << location.iconfile;
    // The icons of all locations shown are passed for priority loading each time the view appears.
    RulesShell::current().updatePriorityForImages(icons);
}

void LocationViewController::viewDidAppear(bool)
{
    // After the first layout, when the table knows its height; before
    // anyone can type.
    // Bound to the table: a view that went meanwhile (its window closed)
    // needs no cells.
    if (m_tableView)
        QTimer::singleShot(0, m_tableView, [this] { prepareResultCells(); });
}

void LocationViewController::prepareResultCells()
{
    if (!m_tableView || !hasSearchBar())
        return;
    // A screenful of rows may be any mix of section titles and rules.
    const int height = qMax(m_tableView->viewport()->height(), m_tableView->window()->height());
    // Rows that fit the taller of viewport and window, plus two for partly visible rows; e.g. 850
    // / 100 gives 8 + 2 = 10. The qMax guards against a zero row height.
    const int screenful = height / qMax(1, m_tableView->rowHeight()) + 2;
    QList<TableViewCell *> cells;
    // Only the shortfall is made: cells already waiting for reuse count toward the screenful, so a
    // second call adds none.
    for (int i = m_tableView->reusableCellCount(DetailViewTableCell::kReuseIdentifier); i < screenful; ++i) {
        auto *cell = new DetailViewTableCell;
        cell->setModule(m_module);
        cells << cell;
    }
    // Headers are made to the same count, since every row of a screenful may be a header.
    for (int i = m_tableView->reusableCellCount(RuleSectionHeaderCell::kReuseIdentifier); i < screenful;
         ++i) {
        auto *cell = new RuleSectionHeaderCell;
        // An empty title; cellForRow sets the real one when the cell is dequeued.
        cell->setTitle(QString(), m_module, RuleSectionHeaderCell::kSearchHeight,
            RuleSectionHeaderCell::Placement::LeftOnTipsBand);
        cells << cell;
    }
    m_tableView->addReusableCells(cells);
    openSearchIndex();
}

void LocationViewController::openSearchIndex()
{
    // Now rather than on the first key press; asked for when not ready.
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    // The 2023 edition's index is opened with the translation callable and the localization
    // fingerprint; other editions are opened without them.
    if (RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023)
        dao->openSearchIndex(translate, Localization::shared().fingerprint());
    else
        dao->openSearchIndex();
}

// Returns false, leaving the key unhandled, when this screen has no back arrow.
bool LocationViewController::goBackByKey()
{
    if (!hasBackArrow())
        return false;
    quit();
    return true;
}

void LocationViewController::quit()
{
    // The orientation mask is restored before the screen is dismissed.
    RulesShell::current().setSupportedOrientationMask(2);
    dismissViewController(true);
}

void LocationViewController::initLocations()
{
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    // Registered as the factory's delegate before the DAO is fetched.
    factory.setDelegate(this);
    const auto dao = factory.getDaoForModule(m_module);
    // A DAO that returns no value leaves an empty list, and so zero rows.
    m_locations = dao->allLocations().value_or(std::vector<rules::Location> {});
    // Every item, read when a page is opened over them.
    m_pagerOverAll = true;
    // While search results are shown, the rows stay the grouped hits. Only m_locations and the
    // list behind the pager change, and the table reloads either way.
    if (!m_isSearchResult)
        rebuildRows();
    if (m_tableView)
        m_tableView->reloadData();
}

void LocationViewController::showInfoView(bool flag)
{
    // Only a false flag resets: the search is cancelled and the plain location list shown again.
    if (flag)
        return;
    m_search.cancel();
    m_isSearchResult = false;
    if (m_nothingFound)
        m_nothingFound->showFor(false);
    initLocations();
}

std::vector<rules::BookItemSummary> LocationViewController::bookItems() const
{
    if (m_pagerOverAll) {
        const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
        // Every item of the module, or an empty list if the DAO returns none.
        return dao->allBookItemSummaries().value_or(std::vector<rules::BookItemSummary> {});
    }
    // Otherwise the hits of the search shown, in match order.
    return m_hits.summaries();
}

QStringList LocationViewController::subtitles() const
{
    QStringList titles;
    for (const RuleHits::Group &group : m_groups)
        titles << translate(group.location.label);
    return titles;
}

void LocationViewController::rebuildRows()
{
    m_groupRows.clear();
    if (!m_isSearchResult) {
        m_rowCount = int(m_locations.size());
        return;
    }
    // Each group takes one header row plus one row per hit; e.g. groups with 2 and 3 hits give
    // header rows 0 and 3 and 7 rows in all.
    int row = 0;
    for (const RuleHits::Group &group : m_groups) {
        m_groupRows.push_back(row);
        row += 1 + int(group.hits.size());
    }
    m_rowCount = row;
}

LocationViewController::Row LocationViewController::rowAt(int row) const
{
    if (!m_isSearchResult)
        return { Row::Location, size_t(row), 0 };
    // The last group whose header is at or above the row.
    const auto next = std::upper_bound(m_groupRows.begin(), m_groupRows.end(), row);
    // Continuing the example, row 4: upper_bound on {0, 3} points past 3, giving group 1 and
    // offset 1, that group's first hit; row 3 gives offset 0, its header. Callers keep row within
    // 0..m_rowCount-1, so m_groupRows is non-empty and starts at 0.
    const size_t group = size_t(next - m_groupRows.begin()) - 1;
    const int offset = row - m_groupRows[group];
    if (offset == 0)
        return { Row::Header, group, 0 };
    return { Row::Item, group, size_t(offset - 1) };
}

int LocationViewController::numberOfRows(TableView *)
{
    return m_rowCount;
}

QMap<int, int> LocationViewController::customRowHeights(TableView *table)
{
    // The results' section titles; the plain list has none.
    QMap<int, int> heights;
    if (!m_isSearchResult)
        return heights;
    const int width = table->viewport()->width();
    // Wrapping depends on width, so the cached heights are dropped when the table width changes.
    if (width != m_headerWidth) {
        m_headerHeights.clear();
        m_headerWidth = width;
    }
    for (size_t group = 0; group < m_groups.size(); ++group) {
        const QString title = translate(m_groups[group].location.label);
        // Keyed by translated title: a title seen at this width is measured only once.
        auto height = m_headerHeights.constFind(title);
        if (height == m_headerHeights.constEnd())
            height = m_headerHeights.insert(
                title, RuleSectionHeaderCell::heightFor(title, RuleSectionHeaderCell::kSearchHeight, width));
        // Only header rows get an entry; hit rows keep the table's row height.
        heights.insert(m_groupRows[group], *height);
    }
    return heights;
}

TableViewCell *LocationViewController::cellForRow(TableView *table, int row)
{
    // Out-of-range rows get no cell.
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const Row entry = rowAt(row);
    switch (entry.kind) {
    case Row::Location: {
        auto *cell = qobject_cast<LocationViewTableCell *>(
            table->dequeueReusableCell(LocationViewTableCell::kReuseIdentifier));
        // DetailViewTableCell is itself a LocationViewTableCell, so the first cast alone would
        // accept a hit cell; such a cell is replaced by a new location cell.
        if (!cell || qobject_cast<DetailViewTableCell *>(cell))
            cell = new LocationViewTableCell;
        const rules::Location &location = m_locations[entry.index];
        // The module is set before the colour, since setColor picks the band's opacity by the
        // cell's current module.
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
        cell->setTitle(translate(m_groups[entry.index].location.label), m_module,
            RuleSectionHeaderCell::kSearchHeight, RuleSectionHeaderCell::Placement::LeftOnTipsBand);
        return cell;
    }
    case Row::Item:
        break;
    }
    // The row's summary is read now, as it is shown.
    const size_t hit = m_groups[entry.index].hits[entry.item];
    rules::BookItemSummary item;
    // A hit without a readable summary still gets a row that carries only its pk.
    if (auto summary = m_hits.summary(hit))
        item = std::move(*summary);
    else
        item.pk = m_hits.pkAt(hit);
    return DetailViewTableCell::forItem(table, item, m_module);
}

void LocationViewController::didSelectRow(TableView *table, int row)
{
    // Deselected first, so a tap leaves no highlight whatever follows.
    table->deselectRow(row, true);
    if (row < 0)
        return;
    if (row >= m_rowCount)
        return;
    const Row entry = rowAt(row);
    if (entry.kind == Row::Location) {
        didSelectLocation(m_locations[entry.index]);
        return;
    }
    // Header rows do nothing.
    if (entry.kind != Row::Item)
        return;
    // The pager goes over all hits in match order.
    const qint64 chosen = m_hits.pkAt(m_groups[entry.index].hits[entry.item]);
    std::vector<rules::BookItemSummary> items = bookItems();
    int position = 0;
    // Finds the chosen pk in the pager's list. The last match wins, and a pk that is absent opens
    // the first item (position 0).
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].pk == chosen)
            position = int(i);
    }
    auto *pager = new BookItemViewController;
    pager->setCalledFromPortrait(true);
    pager->setBookItems(std::move(items));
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
    // Without a navigation controller the rule list is never shown and is deleted at once.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(list, true);
    else
        delete list;
}

void LocationViewController::leaveSearch()
{
    m_search.cancel();
    m_isSearchResult = false;
    m_groups.clear();
    // Hits and groups are dropped, so nothing of the old search stays behind the location rows.
    m_hits = RuleHits();
    m_nothingFound->showFor(false);
    initLocations();
}

void LocationViewController::searchBarTextDidChange(SearchBar *, const QString &text)
{
    // Spaces alone are no search: the locations show, as for an empty field.
    if (text.trimmed().isEmpty()) {
        // Leaves the search just as the cancel button does.
        leaveSearch();
        return;
    }
    // Until this search answers the line goes: an empty area then means
    // "still searching", never "nothing found".
    m_nothingFound->showFor(false);
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.setDelegate(this);
    const auto dao = factory.getDaoForModule(m_module);
    // Localization answers on any thread, as a worker's search needs.
    m_searchEdition = RulesYearManager::selectedRulesYear();
    // Each key press starts a new search on m_search; its answer arrives through the constructor's
    // callback.
    m_search.search(*dao, m_searchEdition, RulesShell::current().gameType(), text, translate,
        Localization::shared().fingerprint());
}

void LocationViewController::showSearchResult(RuleHits hits)
{
    m_hits = std::move(hits);
    // A fresh answer puts the pager back on the hits.
    m_pagerOverAll = false;
    m_groups = m_hits.groups(m_searchEdition == RulesYearManager::kEdition2023);
    // m_locations now holds one location per group, in group order.
    m_locations.clear();
    for (const RuleHits::Group &group : m_groups)
        m_locations.push_back(group.location);
    m_isSearchResult = true;
    m_tableView->setSeparatorsVisible(false);
    rebuildRows();
    // The nothing-found line shows only when the search found no group.
    m_nothingFound->showFor(m_groups.empty());
    m_tableView->reloadData();
}

void LocationViewController::searchBarSearchButtonClicked(SearchBar *bar)
{
    // Only hides the keyboard; results already follow each key press.
    bar->resignFirstResponder();
}

void LocationViewController::searchBarCancelButtonClicked(SearchBar *bar)
{
    // Clearing the text and leaving the search bring back the full location list.
    bar->setText(QString());
    bar->resignFirstResponder();
    leaveSearch();
}
