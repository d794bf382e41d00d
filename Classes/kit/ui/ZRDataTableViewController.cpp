/*
 * Drives a list screen from a ZRDataController. The table asks numberOfRows and cellForRow, which
 * read the store by index and fill reusable cells through the virtual getCell and applyData.
 * dataWasUpdated runs on every viewWillAppear and as the ZRDataConsumer callback: it puts the
 * empty-list label in place of the table when the store has no records, reloads, and stops the
 * spinner. Deletes go straight to the store and remove one row. A selection is cleared at once and
 * passed to didSelectItem.
 */
#include "ZRDataTableViewController.h"

#include "ActivityIndicator.h"
#include "BarButtonItem.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ZRDataController.h"
#include "ZRDataTableViewCell.h"
#include "ZRTableView.h"

#include <QGridLayout>

namespace {
const QString kCellIdentifier = QStringLiteral("ZRDataTableViewCell");
const QString kSearchCellIdentifier = QStringLiteral("ZRDataTableViewSearchCell");
} // namespace

ZRDataTableViewController::ZRDataTableViewController(QObject *parent)
    : ZRTableViewControllerExt(parent)
{ }

// Calls view() first, so a caller that asks before the screen has loaded gets the spinner
// viewDidLoad makes rather than null.
ActivityIndicator *ZRDataTableViewController::activity()
{
    view();
    return m_activity;
}

Label *ZRDataTableViewController::emptyListInfo()
{
    view();
    return m_emptyListInfo;
}

void ZRDataTableViewController::viewDidLoad()
{
    ZRTableViewControllerExt::viewDidLoad();
    m_emptyListInfo = new Label(view());
    m_emptyListInfo->setObjectName(QStringLiteral("emptyListInfo"));
    m_emptyListInfo->setAlignment(Qt::AlignCenter);
    m_emptyListInfo->setNumberOfLines(0);
    m_emptyListInfo->hide();
    grid()->addWidget(m_emptyListInfo, 1, 0);
    m_activity = new ActivityIndicator(ActivityIndicator::Style::Gray, view());
    m_activity->setObjectName(QStringLiteral("activity"));
    // The empty label and the spinner share grid cell (1, 0), and the spinner is centred over it.
    grid()->addWidget(m_activity, 1, 0, Qt::AlignCenter);
    tableView()->setRowHeight(50);
    tableView()->setDataSource(this);
    tableView()->setDelegate(this);
}

void ZRDataTableViewController::viewWillAppear(bool animated)
{
    ZRTableViewControllerExt::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setTitle(title());
    dataWasUpdated();
}

void ZRDataTableViewController::dataWasUpdated()
{
    // With no store the count is 0, so "below 1" covers both an empty store and a missing one.
    const int count = m_dataController ? m_dataController->numberOfRecords() : 0;
    if (count < 1) {
        tableView()->hide();
        emptyListInfo()->show();
        // The table is reloaded even while hidden, so it holds no rows for records that are gone
        // when it shows again.
        tableView()->reloadData();
    } else {
        tableView()->show();
        tableView()->reloadData();
        emptyListInfo()->hide();
    }
    activity()->stopAnimating();
}

void ZRDataTableViewController::toggleEdit(BarButtonItem *sender)
{
    // The state is read before the switch. When editing was on, the button goes back to the edit
    // title; when it was off, the button takes the OK title that ends editing.
    const bool editing = tableView()->isEditing();
    if (sender)
        sender->setTitle(
            Localization::text(editing ? QStringLiteral("306-ButtonEdit") : QStringLiteral("307-ButtonOK")));
    tableView()->setEditing(!editing, false);
}

ZRDataTableViewCell *ZRDataTableViewController::getCell()
{
    // qobject_cast gives null for a queued cell of another class, so only a ZRDataTableViewCell is
    // reused; otherwise a new Subtitle cell is made under the same identifier.
    if (auto *cell = qobject_cast<ZRDataTableViewCell *>(tableView()->dequeueReusableCell(kCellIdentifier)))
        return cell;
    return new ZRDataTableViewCell(TableViewCell::Style::Subtitle, kCellIdentifier);
}

ZRDataTableViewCell *ZRDataTableViewController::getSearchCell()
{
    if (auto *cell
        = qobject_cast<ZRDataTableViewCell *>(tableView()->dequeueReusableCell(kSearchCellIdentifier)))
        return cell;
    return new ZRDataTableViewCell(TableViewCell::Style::Default, kSearchCellIdentifier);
}

void ZRDataTableViewController::applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell)
{
    cell->applyData(record);
}

void ZRDataTableViewController::createSearchList()
{
    tableView()->reloadData();
}

void ZRDataTableViewController::searchBarCancelButtonClicked(SearchBar *)
{
    tableView()->reloadData();
}

int ZRDataTableViewController::numberOfRows(TableView *)
{
    return m_dataController ? m_dataController->numberOfRecords() : 0;
}

TableViewCell *ZRDataTableViewController::cellForRow(TableView *, int row)
{
    ZRDataTableViewCell *cell = getCell();
    // Without a store the cell is filled from a null record.
    applyData(m_dataController ? m_dataController->recordAtIndex(row) : nullptr, cell);
    return cell;
}

void ZRDataTableViewController::commitDelete(TableView *table, int row)
{
    // A missing store, or a row outside 0 to count - 1, leaves both the store and the table
    // untouched.
    if (!m_dataController || row < 0 || row >= m_dataController->numberOfRecords())
        return;
    m_dataController->deleteRecord(m_dataController->recordAtIndex(row));
    // Only this one row is removed from the table, and no reload follows.
    table->deleteRows({ row });
}

void ZRDataTableViewController::didSelectRow(TableView *table, int row)
{
    // The row is deselected at once, without animation, before the hook runs.
    table->deselectRow(row, false);
    didSelectItem(row);
}
