/*
 * Drives the favourite clubs screen. Rows come from the shared favourites store: the screen
 * becomes its consumer while visible and reloads it each time it appears. Selecting a row emits
 * clubSelected with the calling module. Deleting a row removes the club's files and record, unless
 * it is the club of the started round. Moving a row reorders the store. The update button asks for
 * all favourite places to be updated and turns its arrows until the server-sync-done notification
 * arrives; the list is then reloaded and the animations stop.
 */
#include "SCClubFavoritesVC.h"

#include "ActivityIndicator.h"
#include "AlertController.h"
#include "BarButtonItem.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "DirectoryScreens.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "SCClubFavoriteCellList.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"
#include "ZRTableView.h"

#include <QEvent>
#include <QGridLayout>

using namespace DirectoryKeys;

namespace {

constexpr int kUpdateButtonTag = 909;
constexpr int kUpdateButtonHeight = 50;
constexpr int kImageSide = 44;
constexpr double kRowSpacing = 11.5;
// The duration, in seconds, passed for each full turn of the update arrows.
constexpr double kTurnSeconds = 0.8;
const QString kCellIdentifier = QStringLiteral("SCClubFavoriteCellList");

// Club ids count as equal by their number ("0042" is "42").
bool sameClub(const QString &a, const QString &b)
{
    // If either side does not parse as a whole number, the ids are compared as text. For example,
    // "12" and "abc" compare as text and differ, while "007" and "7" both parse to 7 and match.
    bool okA = false;
    bool okB = false;
    const qint64 left = a.toLongLong(&okA);
    const qint64 right = b.toLongLong(&okB);
    return okA && okB ? left == right : a == b;
}

} // namespace

SCClubFavoritesVC::SCClubFavoritesVC(QObject *parent)
    : ZRDataTableViewController(parent)
    , m_store(SCClubFavoritesDC::sharedInstanceOf())
{ }

SCClubFavoritesVC::~SCClubFavoritesVC()
{
    // The store's consumer is cleared only if it is still this screen, so a screen that has
    // registered since is left in place.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_store.consumer() == this)
        m_store.setConsumer(nullptr);
}

Button *SCClubFavoritesVC::updateButton()
{
    // view() loads the view first, so the button exists once viewDidLoad has run.
    view();
    return m_updateButton;
}

ImageView *SCClubFavoritesVC::updateImage()
{
    view();
    return m_updateImage;
}

void SCClubFavoritesVC::viewDidLoad()
{
    ZRDataTableViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Favorite Golf Club"));
    view()->setObjectName(QStringLiteral("SCClubFavorites"));
    emptyListInfo()->setText(Localization::text(QStringLiteral("281-NoEntries")));
    // In the list's place, on the list's white: nothing else is behind it.
    emptyListInfo()->setBackgroundColor(Qt::white);
    tableView()->setBackgroundColor(Qt::transparent);
    tableView()->setSeparatorsVisible(false);
    // Each row is 75 + 11.5 = 86.5 points, truncated to 86 for the table, which leaves the spacing
    // below each 75-point row.
    tableView()->setRowHeight(int(SCClubFavoriteCellList::kRowHeight + kRowSpacing));

    m_updateButton = new Button(view());
    m_updateButton->setObjectName(QStringLiteral("btnUpdatePersonalList"));
    m_updateButton->setProperty("tag", kUpdateButtonTag);
    m_updateButton->setFixedHeight(kUpdateButtonHeight);
    m_updateButton->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_updateButton->setTitle(Localization::text(QStringLiteral("223-ButtonPersonalListUpdate")));
    m_updateButton->setBackgroundColor(QColor(255, 255, 255, int(0.9 * 255)));
    m_updateButton->setTitleColor(QColor(0, 122, 255));
    // The image is a child of the button with no layout; the resize filter below places it.
    m_updateImage = new ImageView(Image::named(QStringLiteral("update-arrows")), m_updateButton);
    m_updateImage->setContentMode(ImageView::ContentMode::Center);
    grid()->addWidget(m_updateButton, 2, 0);
    connect(m_updateButton, &Button::clicked, this, &SCClubFavoritesVC::reloadClubList);
    // Watching the button's events lets the screen move the arrows whenever the button is resized.
    m_updateButton->installEventFilter(this);

    auto *edit = new BarButtonItem(Localization::text(QStringLiteral("306-ButtonEdit")), {}, this);
    // The action passes the item itself on to toggleEdit.
    edit->setAction([this, edit] { toggleEdit(edit); });
    navigationItem()->setRightBarButtonItem(edit);
}

bool SCClubFavoritesVC::eventFilter(QObject *watched, QEvent *event)
{
    // The turning picture sits at the right of the title, at 90 % of the
    // width. The event type is checked first: the button's own destruction
    // sends events here, and comparing with the guarded pointer then would
    // cast an object that is no longer a Button.
    if (event->type() == QEvent::Resize && watched == m_updateButton)
        m_updateImage->setGeometry(int(m_updateButton->width() * 0.9) - kImageSide / 2,
            (kUpdateButtonHeight - kImageSide) / 2, kImageSide, kImageSide);
    return ZRDataTableViewController::eventFilter(watched, event);
}

void SCClubFavoritesVC::viewWillAppear(bool animated)
{
    // The screen becomes the store's consumer before the base class and the load run.
    // dataWasUpdated comes after the load, so the table shows the records just loaded.
    m_store.setConsumer(this);
    ZRDataTableViewController::viewWillAppear(animated);
    m_store.load();
    dataWasUpdated();
}

void SCClubFavoritesVC::viewWillDisappear(bool animated)
{
    if (m_store.consumer() == this)
        m_store.setConsumer(nullptr);
    ZRDataTableViewController::viewWillDisappear(animated);
}

TableViewCell *SCClubFavoritesVC::cellForRow(TableView *table, int row)
{
    // A row of this kind is reused when the table has one, otherwise a new one is made. Either way
    // it is filled from the store's record for that row, which also starts its logo load.
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new SCClubFavoriteCellList;
    cell->applyFavouriteCellData(m_store.recordAtIndex(row));
    return cell;
}

void SCClubFavoritesVC::didSelectItem(int row)
{
    // Nothing is emitted for a row the store has no record for.
    if (const ZRDataItem::Ptr club = m_store.recordAtIndex(row))
        Q_EMIT clubSelected(club, m_callingModule);
}

void SCClubFavoritesVC::commitDelete(TableView *, int row)
{
    deleteClubAtRow(row);
}

void SCClubFavoritesVC::deleteClubAtRow(int row)
{
    const ZRDataItem::Ptr club = m_store.recordAtIndex(row);
    if (!club)
        return;
    const QString clubId = club->stringProperty(kId);
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // The club of a started round cannot be removed: an alert explains this, edit mode is left,
    // and nothing is deleted.
    if (round.hasStartedRound() && sameClub(round.getStartedRoundClubID(), clubId)) {
        auto *alert
            = new AlertController(QString(), Localization::text(QStringLiteral("1873-AlertClubRemoval")));
        alert->addAction(QStringLiteral("OK"), AlertAction::Style::Default);
        alert->presentOnTop(true);
        tableView()->setEditing(false, true);
        return;
    }
    // Only a checked id names files (see DirectoryRecords).
    DirectoryRecords::removeFileIfPresent(
        DirectoryRecords::recordFilePath(DirectoryRecords::clubFileName(clubId)));
    // The saved logo file is removed too, so the club's thumbnail is not found on disk later.
    DirectoryRecords::removeFileIfPresent(DirectoryRecords::thumbnailPath(clubId));
    // The record leaves the store before the table deletes its row, so the store already has one
    // record fewer when the table updates.
    m_store.deleteRecord(club);
    tableView()->deleteRows({ row });
    // A round that holds this club, without having started it, is finished, so it no longer refers
    // to a removed club.
    if (const ZRDataItem::Ptr roundClub = round.club();
        roundClub && sameClub(roundClub->stringProperty(kId), clubId))
        round.finishRound();
    // When the last favourite goes, the screen is popped, and the empty label replaces the table.
    if (m_store.numberOfRecords() == 0) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
        emptyListInfo()->show();
        tableView()->hide();
    }
}

void SCClubFavoritesVC::moveRow(int from, int to)
{
    // The store reorders first; a full reload then redraws every row in the new order.
    m_store.orderFavorites(from, to);
    tableView()->reloadData();
}

void SCClubFavoritesVC::reloadClubList()
{
    GoogleAnalytics::tagEvent(
        QStringLiteral("Update my course list"), DirectoryScreens::moduleAction(m_callingModule));
    // The observer is added only when no update is already running. A second tap during an update
    // asks again and restarts the animations without adding a second observer.
    if (!m_updating) {
        m_updating = true;
        NotificationCenter::defaultCenter().addObserver(
            this, kServerSyncDoneNotification, [this](const Notification &) { syncFinished(); });
    }
    SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
    activity()->startAnimating();
    m_updateImage->rotate360WithDuration(kTurnSeconds, 0);
}

void SCClubFavoritesVC::syncFinished()
{
    // The flag is cleared so that the next tap adds the observer again. The rows are reloaded from
    // the store, and the spinner and turning arrows stop.
    m_updating = false;
    tableView()->reloadData();
    NotificationCenter::defaultCenter().removeObserver(this, kServerSyncDoneNotification);
    activity()->stopAnimating();
    m_updateImage->stopAllAnimations();
}
