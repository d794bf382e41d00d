/*
 * Lists the archived rounds from the shared SCRoundArchiveDC store in 70-high SCRoundArchiveCell
 * rows. The screen registers as the store's consumer while it is shown and drops that role when it
 * disappears or is destroyed, but only if the role is still its own. A tap opens the round's
 * scorecard picture in the DocumentView module, a delete removes the round's files and then its
 * record, and a drag passes the new order to the store. Deleting the last round pops this screen
 * off the navigation stack.
 */
#include "SCRoundArchiveVC.h"

#include "AppState.h"
#include "BarButtonItem.h"
#include "Console.h"
#include "GoogleAnalytics.h"
#include "Label.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveCell.h"
#include "SCRoundArchiveDC.h"
#include "ViewControllerAlerts.h"
#include "ZRTableView.h"

#include <QFileInfo>

namespace {

const QString kCellIdentifier = QStringLiteral("SCRoundArchiveCell");
constexpr int kRowHeight = 70;

} // namespace

SCRoundArchiveVC::SCRoundArchiveVC(QObject *parent)
    : AppTableViewController(parent)
{ }

SCRoundArchiveVC::~SCRoundArchiveVC()
{
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    // Only clears the consumer if it is still this screen, so a screen that registered later keeps
    // its role.
    if (store.consumer() == this)
        store.setConsumer(nullptr);
}

void SCRoundArchiveVC::viewDidLoad()
{
    AppTableViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("SCRoundArchive"));
    GoogleAnalytics::tagScreen(QStringLiteral("Archived Scorecard"));
    emptyListInfo()->setText(Localization::text(QStringLiteral("281-NoEntries")));
    tableView()->setSeparatorsVisible(true);
    tableView()->setRowHeight(kRowHeight);
    // The button is a child of this controller, so the captured pointer lives as long as the
    // action can fire.
    auto *edit = new BarButtonItem(Localization::text(QStringLiteral("306-ButtonEdit")), {}, this);
    edit->setAction([this, edit] { toggleEdit(edit); });
    navigationItem()->setRightBarButtonItem(edit);
    // Loading runs once per view load, after the table and the edit button are set up.
    SCRoundArchiveDC::sharedInstanceOf().load();
}

void SCRoundArchiveVC::viewWillAppear(bool animated)
{
    // The store reports to this screen before the base class runs its appearance work.
    SCRoundArchiveDC::sharedInstanceOf().setConsumer(this);
    AppTableViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void SCRoundArchiveVC::viewWillDisappear(bool animated)
{
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    if (store.consumer() == this)
        store.setConsumer(nullptr);
    AppTableViewController::viewWillDisappear(animated);
}

ZRDataTableViewCell *SCRoundArchiveVC::getCell()
{
    // A reused cell of another class casts to null and is replaced by a new SCRoundArchiveCell.
    if (auto *cell = qobject_cast<SCRoundArchiveCell *>(tableView()->dequeueReusableCell(kCellIdentifier)))
        return cell;
    return new SCRoundArchiveCell(kCellIdentifier);
}

void SCRoundArchiveVC::applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell)
{
    cell->applyData(record);
}

void SCRoundArchiveVC::didSelectItem(int row)
{
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    // A row outside the store's current count does nothing.
    if (row < 0 || row >= store.numberOfRecords())
        return;
    const ZRDataItem::Ptr record = store.recordAtIndex(row);
    const QString id = record->stringProperty(SCRecordKeys::kScorecardImageId);
    const QString picture = SCArchiveFiles::picturePath(id);
    // An empty path or a missing file shows the not-found alert, and no viewer is created.
    if (picture.isEmpty() || !QFileInfo::exists(picture)) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, Localization::text(QStringLiteral("2814-SCNotFound")));
        return;
    }
    // The shared state gets the image id before the viewer is built.
    AppState::shared().sFileName = id;
    ViewController *viewer = ModuleScreens::create(QStringLiteral("DocumentView"),
        { { QStringLiteral("sFilename"), picture },
            { QStringLiteral("scorecardObjectId"), record->stringProperty(SCRecordKeys::kObjectId) },
            { QStringLiteral("indexOfDataItem"), row }, { QStringLiteral("logEntry"), false },
            { QStringLiteral("isFromArchive"), true } });
    // If the viewer cannot be presented, it is deleted here.
    if (!presentViewController(viewer, true))
        delete viewer;
}

void SCRoundArchiveVC::commitDelete(TableView *, int row)
{
    SCRoundArchiveDC &store = SCRoundArchiveDC::sharedInstanceOf();
    if (row < 0 || row >= store.numberOfRecords())
        return;
    const ZRDataItem::Ptr record = store.recordAtIndex(row);
    // The id is read before the record is deleted, because the files are found through it.
    const QString id = record->stringProperty(SCRecordKeys::kScorecardImageId);
    // An id that is not one of ours names no file: the record goes, and
    // nothing outside this round's own files is touched.
    if (!SCArchiveFiles::isValidId(id))
        Console::warning(
            lcScorecard, QStringLiteral("Archived round without a valid id removed; no files deleted"));
    else
        SCArchiveFiles::remove(id);
    // The store loses the record before the table loses the row, so the row count matches the
    // store when the table updates.
    store.deleteRecord(record);
    tableView()->deleteRows({ row });
    if (store.numberOfRecords() == 0) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    }
}

void SCRoundArchiveVC::moveRow(int from, int to)
{
    // Dropping a row where it started leaves the store's order alone.
    if (from == to)
        return;
    SCRoundArchiveDC::sharedInstanceOf().orderFavorites(from, to);
}

void SCRoundArchiveVC::commitMove(TableView *, int from, int to)
{
    moveRow(from, to);
}
