/*
 * Table of favourite players backed by the shared SCPlayerFavoritesDC. This screen registers as
 * the store's consumer in viewWillAppear. It unregisters on disappearing and on destruction, but
 * only if it is still the consumer, so a screen that has taken over is not cut off. A tap copies
 * the favourite's name, tee and handicap fields into a fresh record and opens the name entry.
 * Deleting and moving rows change the store directly, and deleting the last favourite closes the
 * list.
 */
#include "SCPlayerFavoritesVC.h"

#include "AlertController.h"
#include "BarButtonItem.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCPlayerFavoritesDC.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "ScorecardScreens.h"
#include "ZRDataTableViewCell.h"
#include "ZRTableView.h"

SCPlayerFavoritesVC::SCPlayerFavoritesVC(QObject *parent)
    : AppTableViewController(parent)
{ }

SCPlayerFavoritesVC::~SCPlayerFavoritesVC()
{
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    // This check keeps the destructor from clearing another screen's registration.
    if (store.consumer() == this)
        store.setConsumer(nullptr);
}

void SCPlayerFavoritesVC::viewDidLoad()
{
    AppTableViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("SCPlayerFavorites"));
    emptyListInfo()->setText(Localization::text(QStringLiteral("281-NoEntries")));
    tableView()->setSeparatorsVisible(true);
    auto *edit = new BarButtonItem(Localization::text(QStringLiteral("306-ButtonEdit")), {}, this);
    edit->setAction([this, edit] { toggleEdit(edit); });
    navigationItem()->setRightBarButtonItem(edit);
}

void SCPlayerFavoritesVC::viewWillAppear(bool animated)
{
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    // Registration and filtering happen before the base class's viewWillAppear runs.
    store.setConsumer(this);
    store.applyFiltter();
    AppTableViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void SCPlayerFavoritesVC::viewWillDisappear(bool animated)
{
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    if (store.consumer() == this)
        store.setConsumer(nullptr);
    AppTableViewController::viewWillDisappear(animated);
}

void SCPlayerFavoritesVC::applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell)
{
    cell->setBackgroundColor(ScorecardScreens::buttonBackground());
    cell->setTextForTitle(record ? record->stringProperty(SCRecordKeys::kName) : QString());
    cell->setTextForInfo(QString());
}

void SCPlayerFavoritesVC::didSelectItem(int row)
{
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    // Rows outside the store's count are ignored.
    if (row < 0 || row >= store.numberOfRecords())
        return;
    const ZRDataItem::Ptr favorite = store.recordAtIndex(row);
    const ZRDataItem::Ptr record = ZRDataItem::create();
    // At this point the probe record holds only the name, so the duplicate check compares names
    // alone.
    record->addStringProperty(SCRecordKeys::kName, favorite->stringProperty(SCRecordKeys::kName));
    if (SCRoundDC::sharedInstanceOf().playerIsAlreadyInList(record)) {
        auto *alert
            = new AlertController(QString(), Localization::text(QStringLiteral("79-PlayerAlreadyInList")));
        alert->addAction(QStringLiteral("OK"), AlertAction::Style::Cancel);
        // If the alert could not be shown, nothing owns it, so it is deleted.
        if (!presentViewController(alert, true))
            delete alert;
        return;
    }
    // A copy: the favourite changes only when the chain stores it again.
    record->addIntegerProperty(
        SCRecordKeys::kDeductionIndex, int(favorite->integerProperty(SCRecordKeys::kDeductionIndex)));
    record->addIntegerProperty(
        SCRecordKeys::kHandicapIndex1, int(favorite->integerProperty(SCRecordKeys::kHandicapIndex1)));
    record->addIntegerProperty(
        SCRecordKeys::kHandicapIndex2, int(favorite->integerProperty(SCRecordKeys::kHandicapIndex2)));
    // Playing-handicap fields are not copied; the chain computes them again after the tee is
    // chosen.
    record->addDoubleProperty(SCRecordKeys::kHandicap, favorite->doubleProperty(SCRecordKeys::kHandicap));
    auto *settings = new SCPlayerSettingsVC;
    // Because a record is set, the name entry shows this name instead of creating an empty record.
    settings->setData(record);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(settings, true);
    else
        delete settings;
}

void SCPlayerFavoritesVC::commitDelete(TableView *, int row)
{
    SCPlayerFavoritesDC &store = SCPlayerFavoritesDC::sharedInstanceOf();
    if (row < 0 || row >= store.numberOfRecords())
        return;
    // The record is looked up by row before it is deleted, because rows after it shift up once it
    // is gone.
    store.deleteRecord(store.recordAtIndex(row));
    tableView()->deleteRows({ row });
    // With no favourites left, the list pops itself.
    if (store.numberOfRecords() == 0) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    }
}

void SCPlayerFavoritesVC::moveRow(int from, int to)
{
    // Dropping a row where it started leaves the store untouched.
    if (from == to)
        return;
    SCPlayerFavoritesDC::sharedInstanceOf().orderFavorites(from, to);
}
