/*
 * Builds one flat list of rows from RuleList sections and shows it in a table. The same list
 * serves a location's rules, a category's tips and the videos list. createEntries,
 * createVideoEntries and a search each produce sections and pass them through showSections, which
 * rebuilds m_allItems and m_rows. Table callbacks read only those two members, so each rebuild
 * must be followed by reloadData. A selected row opens BookItemViewController over the whole item
 * list, positioned at the chosen item.
 */
#include "DetailViewController.h"

#include "BarButtonItem.h"
#include "BookItemViewController.h"
#include "Bundle.h"
#include "DatabaseFactory.h"
#include "Image.h"
#include "Localization.h"
#include "LocationViewTableCell.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NothingFoundLabel.h"
#include "NotificationCenter.h"
#include "NumberText.h"
#include "PropertyList.h"
#include "RuleSearch.h"
#include "RulesShell.h"
#include "RulesYearManager.h"

#include <QVBoxLayout>

namespace {

QString translate(const QString &key)
{
    return Localization::text(key);
}

bool is2023()
{
    return RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2023;
}

// The bundled videos plist is read again on every call, both when the video sections are built and
// when a video row is opened.
QVariantMap packagedVideos()
{
    return PropertyList::read(Bundle::pathForResource(QStringLiteral("videos"), QStringLiteral("plist")))
        .toMap();
}

} // namespace

DetailViewController::DetailViewController(QObject *parent)
    : ViewController(parent)
{ }

// Observers registered in viewDidLoad capture this, so they are removed before the controller goes
// away.
DetailViewController::~DetailViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DetailViewController::loadView()
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_searchBar = new SearchBar(root);
    m_searchBar->setDelegate(this);
    m_searchBar->setShowsCancelButton(true);
    m_searchBar->setFixedHeight(56);
    layout->addWidget(m_searchBar);
    m_tableView = new TableView(root);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    layout->addWidget(m_tableView);
    setView(root);
    // The label is created after the table exists because it is attached to it; its second
    // argument is false only for module 3.
    m_nothingFound = new NothingFoundLabel(m_tableView, m_module != 3);
}

void DetailViewController::viewDidLoad()
{
    // An empty notification name means nothing is observed. Otherwise each content update rebuilds
    // through createEntries and clears the nothing-found line.
    const QString updateContent = RulesShell::current().updateContentNotification();
    if (!updateContent.isEmpty())
        NotificationCenter::defaultCenter().addObserver(this, updateContent, [this](const Notification &) {
            createEntries();
            m_nothingFound->showFor(false);
            m_tableView->reloadData();
        });
    const bool rules = m_module != 3;
    // Only a location's rules can be searched.
    m_searchBar->setVisible(isRulesLocationList());
    // The row height here applies to item rows only; section title rows get their heights from
    // customRowHeights.
    m_tableView->setRowHeight(rules ? 100 : 80);
    m_tableView->setBackgroundColor(rules ? QColor(30, 54, 81) : QColor(Qt::white));
    m_tableView->setSeparatorsVisible(!rules);
    setTitle(translate(m_locationText));
    RulesShell::current().tagScreen(QStringLiteral("Rules - Rules Listing"));
    // Tips and videos are presented modally, so they get their own back button that dismisses the
    // screen.
    if (m_isFromTips || m_isFromVideo) {
        auto *back = new BarButtonItem(
            Image::named(QStringLiteral("arrow_left_blue")), [this] { quit(); }, this);
        back->setTitle(Localization::text(QStringLiteral("253-ButtonBack")));
        navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(8, this), back });
    }
    if (m_isFromVideo) {
        setTitle(translate(QStringLiteral("3977-ButtonVideo")));
        // When rule2023IsActive reports true, no sections are built here and the videos list stays
        // empty.
        if (!RulesYearManager::rule2023IsActive())
            createVideoEntries();
    } else {
        createEntries();
    }
    m_tableView->reloadData();
}

void DetailViewController::viewWillAppear(bool animated)
{
    // The icons of every listed item are passed on so that their images can be given priority
    // while this screen shows.
    QStringList icons;
    for (const rules::BookItemSummary &item : m_allItems)
        icons << item.iconfile;
    RulesShell::current().updatePriorityForImages(icons);
}

void DetailViewController::quit()
{
    dismissViewController(true);
}

void DetailViewController::groupByLocation(const std::vector<rules::BookItemSummary> &items)
{
    // The subtitle labels are stored before grouping. Their ids go to locationSections, and
    // subTitleForId later reads the same labels for the section titles. A missing subtitle list
    // counts as empty.
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    m_subtitleLabels
        = RuleList::subtitleLabels(dao->allSubtitles().value_or(std::vector<rules::Subtitle> {}));
    const QList<qint64> numbers = m_subtitleLabels.keys();
    const QSet<qint64> subtitleIds(numbers.cbegin(), numbers.cend());
    showSections(RuleList::locationSections(items, m_locationName, subtitleIds, is2023()));
}

void DetailViewController::createEntries()
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    groupByLocation(dao->allBookItemSummaries().value_or(std::vector<rules::BookItemSummary> {}));
}

void DetailViewController::createVideoEntries()
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    showSections(RuleList::videoSections(
        dao->allBookItemSummaries().value_or(std::vector<rules::BookItemSummary> {}), packagedVideos()));
}

void DetailViewController::showSections(std::vector<RuleList::Section> sections)
{
    // Each section contributes one title row with item -1, followed by one row per item. For
    // example, sections of 2 and 1 items give (0,-1),(0,0),(0,1),(1,-1),(1,0), which is 5 rows.
    m_sections = std::move(sections);
    m_allItems = RuleList::allItems(m_sections);
    m_rows.clear();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        m_rows.push_back({ s, -1 });
        for (int i = 0; i < int(m_sections[size_t(s)].items.size()); ++i)
            m_rows.push_back({ s, i });
    }
}

QString DetailViewController::subTitleForId(const QString &key) const
{
    if (m_isFromVideo)
        return key;
    // An unknown id yields an empty title rather than the raw key.
    const auto label = m_subtitleLabels.constFind(NumberText::integerValue(key));
    return label != m_subtitleLabels.cend() ? translate(*label) : QString();
}

std::vector<rules::BookItemSummary> DetailViewController::getSortedBookItems() const
{
    if (is2023())
        return RuleSearch::placeByOrderingId(m_allItems);
    return m_allItems;
}

int DetailViewController::numberOfRows(TableView *)
{
    return int(m_rows.size());
}

QMap<int, int> DetailViewController::customRowHeights(TableView *table)
{
    QMap<int, int> heights;
    // Title heights depend on the viewport width, because a long subtitle wraps into more lines.
    const int width = table->viewport()->width();
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (m_rows[size_t(row)].item < 0)
            heights.insert(row,
                RuleSectionHeaderCell::heightFor(
                    subTitleForId(m_sections[size_t(m_rows[size_t(row)].section)].key),
                    RuleSectionHeaderCell::listHeight(m_module), width));
    }
    return heights;
}

TableViewCell *DetailViewController::cellForRow(TableView *table, int row)
{
    const Row &entry = m_rows[size_t(row)];
    const RuleList::Section &section = m_sections[size_t(entry.section)];
    // Title rows reuse a RuleSectionHeaderCell when the table has one and create a new one
    // otherwise.
    if (entry.item < 0) {
        auto *cell = qobject_cast<RuleSectionHeaderCell *>(
            table->dequeueReusableCell(RuleSectionHeaderCell::kReuseIdentifier));
        if (!cell)
            cell = new RuleSectionHeaderCell;
        cell->setTitle(subTitleForId(section.key), m_module, RuleSectionHeaderCell::listHeight(m_module),
            RuleSectionHeaderCell::Placement::Centred);
        return cell;
    }
    return DetailViewTableCell::forItem(table, section.items[size_t(entry.item)], m_module);
}

void DetailViewController::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    // Rows out of range and section title rows open nothing.
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].item < 0)
        return;
    const rules::BookItemSummary chosen
        = m_sections[size_t(m_rows[size_t(row)].section)].items[size_t(m_rows[size_t(row)].item)];
    // The videos list pages through its own order, while the other lists use getSortedBookItems,
    // which reorders the items in the 2023 edition.
    const std::vector<rules::BookItemSummary> items = m_isFromVideo ? m_allItems : getSortedBookItems();
    int position = 0;
    // Every item is scanned, so the last item with the chosen pk wins. If no item matches, the
    // page opens at position 0.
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
    if (m_isFromVideo) {
        // An entry without a playable file opens the page without a video.
        const QString video = RuleList::videoPath(packagedVideos(), chosen.id.value_or(0));
        if (!video.isEmpty())
            pager->setVideoURL(QUrl::fromLocalFile(video));
    }
    auto *navigation = new NavigationController(pager);
    navigation->setNavigationBarHidden(true);
    presentViewController(navigation, true);
}

void DetailViewController::searchBarTextDidChange(SearchBar *, const QString &text)
{
    // Spaces alone are no search: the list shows whole, as for an empty
    // field.
    if (text.trimmed().isEmpty()) {
        // Clearing the field restores the unfiltered sections and hides the nothing-found line.
        createEntries();
        m_nothingFound->showFor(false);
        m_tableView->reloadData();
        return;
    }
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    // Search hits are regrouped by location just as a full load is, so the subtitle labels are
    // refreshed as well.
    groupByLocation(RuleList::search(*dao, is2023(), RulesShell::current().gameType(), text, translate));
    m_nothingFound->showFor(m_allItems.empty());
    m_tableView->reloadData();
}

void DetailViewController::searchBarSearchButtonClicked(SearchBar *bar)
{
    bar->resignFirstResponder();
}

void DetailViewController::searchBarCancelButtonClicked(SearchBar *bar)
{
    // Cancel empties the field and rebuilds the full list directly rather than relying on a
    // text-change callback.
    bar->setText(QString());
    bar->resignFirstResponder();
    createEntries();
    m_nothingFound->showFor(false);
    m_tableView->reloadData();
}
