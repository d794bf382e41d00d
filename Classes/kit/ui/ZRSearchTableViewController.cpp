/*
 * Runs a search screen. The search button asks searchDataWithText for work, runs it on the shared
 * executor, and sends the result back through the main queue to deliver. A generation number tags
 * each search so only the latest result is kept, and a running count tracks searches not yet back.
 * The children of the kept result record are the table rows, and dataWasUpdated shows either the
 * table or the empty label by their number.
 */
#include "ZRSearchTableViewController.h"

#include "ActivityIndicator.h"
#include "Executor.h"
#include "Label.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "ZRDataTableViewCell.h"
#include "ZRTableView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {
const QString kCellIdentifier = QStringLiteral("ZRDataTableViewSearchCell");
} // namespace

ZRSearchTableViewController::ZRSearchTableViewController(QObject *parent)
    : ZRTableViewControllerExt(parent)
{ }

SearchBar *ZRSearchTableViewController::searchBar()
{
    // Calls view() first, so the bar exists even when asked for before the screen loads.
    view();
    return m_searchBar;
}

ActivityIndicator *ZRSearchTableViewController::activity()
{
    view();
    return m_activity;
}

Label *ZRSearchTableViewController::emptySearchListInfo()
{
    view();
    return m_emptySearchListInfo;
}

void ZRSearchTableViewController::viewDidLoad()
{
    ZRTableViewControllerExt::viewDidLoad();
    m_searchBar = new SearchBar(view());
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setDelegate(this);
    m_searchBar->setShowsCancelButton(true);
    grid()->addWidget(m_searchBar, 0, 0);
    m_emptySearchListInfo = new Label(view());
    m_emptySearchListInfo->setObjectName(QStringLiteral("emptySearchListInfo"));
    m_emptySearchListInfo->setAlignment(Qt::AlignCenter);
    m_emptySearchListInfo->setNumberOfLines(0);
    grid()->addWidget(m_emptySearchListInfo, 1, 0);
    m_activity = new ActivityIndicator(ActivityIndicator::Style::Gray, view());
    m_activity->setObjectName(QStringLiteral("activity"));
    grid()->addWidget(m_activity, 1, 0, Qt::AlignCenter);
    tableView()->setRowHeight(60);
    tableView()->setDataSource(this);
    tableView()->setDelegate(this);
    // Only the bar shows before the first search.
    m_emptySearchListInfo->hide();
    tableView()->hide();
}

void ZRSearchTableViewController::viewWillAppear(bool animated)
{
    ZRTableViewControllerExt::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setTitle(title());
    // Each appearance hides the empty label; the table keeps whatever visibility the last search
    // left it.
    emptySearchListInfo()->hide();
}

ZRSearchTableViewController::SearchWork ZRSearchTableViewController::searchDataWithText(const QString &)
{
    return {};
}

void ZRSearchTableViewController::searchBarSearchButtonClicked(SearchBar *bar)
{
    bar->resignFirstResponder();
    activity()->startAnimating();
    // The generation is taken before the work starts. Any later search raises m_generation, which
    // lets deliver recognise this result as stale.
    const quint64 generation = ++m_generation;
    ++m_running;
    // The work is asked for on the main thread. An empty SearchWork, as the kit's own search
    // returns, yields a null result and so the empty label.
    SearchWork work = searchDataWithText(bar->text());
    const QPointer<ZRSearchTableViewController> screen(this);
    // Only the guard, the generation and the work are captured, never a raw pointer to the screen.
    Executor::shared().run([work = std::move(work), screen, generation](const StopToken &) {
        ZRDataItem::Ptr result = work ? work() : ZRDataItem::Ptr();
        // The screen is only read on the main thread, where it is still
        // there or the guard is empty.
        MainQueue::async([screen, generation, result] {
            if (screen)
                screen->deliver(generation, result);
        });
    });
}

void ZRSearchTableViewController::deliver(quint64 generation, const ZRDataItem::Ptr &result)
{
    // The count goes down for every result that arrives, whether kept or dropped; a result for a
    // screen already gone never reaches this method. Example: searches 1 and 2 start in turn, then
    // a late result for 1 arrives. Its generation 1 differs from 2, so it is dropped and one
    // search stays running.
    --m_running;
    // A result overtaken by a newer search would replace what the user
    // asked for last.
    if (generation != m_generation)
        return;
    setSearch(result);
    dataWasUpdated();
}

void ZRSearchTableViewController::searchBarCancelButtonClicked(SearchBar *)
{
    // Clearing the result makes numberOfRows 0; the visibility of the table and the empty label is
    // left as it was.
    m_search.reset();
    tableView()->reloadData();
}

void ZRSearchTableViewController::dataWasUpdated()
{
    // A null result counts as zero children, which shows the empty label in place of the table.
    const int count = m_search ? m_search->numberOfChilds() : 0;
    tableView()->setVisible(count > 0);
    emptySearchListInfo()->setVisible(count == 0);
    tableView()->reloadData();
    activity()->stopAnimating();
}

ZRDataTableViewCell *ZRSearchTableViewController::getCell()
{
    if (auto *cell = qobject_cast<ZRDataTableViewCell *>(tableView()->dequeueReusableCell(kCellIdentifier)))
        return cell;
    auto *cell = new ZRDataTableViewCell(TableViewCell::Style::Default, kCellIdentifier);
    // Only new cells are set to wrap; a reused cell was set when it was made.
    cell->textLabel()->setWordWrap(true);
    return cell;
}

void ZRSearchTableViewController::applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell)
{
    cell->applyData(record);
}

int ZRSearchTableViewController::numberOfRows(TableView *)
{
    return m_search ? m_search->numberOfChilds() : 0;
}

TableViewCell *ZRSearchTableViewController::cellForRow(TableView *, int row)
{
    ZRDataTableViewCell *cell = getCell();
    // Rows are children of the result; with no result the cell is filled from a null record.
    applyData(m_search ? m_search->childrenAtIndex(row) : nullptr, cell);
    return cell;
}

void ZRSearchTableViewController::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, false);
    didSelectItem(row);
}
