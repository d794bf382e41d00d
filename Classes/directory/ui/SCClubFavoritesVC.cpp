#include "SCClubFavoritesVC.h"

#include "AlertController.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "SCClubFavoriteCellList.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"

#include <QEvent>
#include <QWidget>

using namespace DirectoryKeys;

namespace {

constexpr int kUpdateButtonTag = 909;
constexpr int kUpdateButtonHeight = 50;
constexpr double kRowSpacing = 11.5;
constexpr double kTurnSeconds = 0.8;
const QString kCellIdentifier = QStringLiteral("SCClubFavoriteCellList");

// Club ids count as equal by their number ("0042" is "42").
bool sameClub(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qint64 left = a.toLongLong(&okA);
    const qint64 right = b.toLongLong(&okB);
    return okA && okB ? left == right : a == b;
}

} // namespace

SCClubFavoritesVC::SCClubFavoritesVC(QObject *parent)
    : ViewController(parent)
    , m_store(SCClubFavoritesDC::sharedInstanceOf())
{ }

SCClubFavoritesVC::~SCClubFavoritesVC()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_store.consumer() == this)
        m_store.setConsumer(nullptr);
}

void SCClubFavoritesVC::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("SCClubFavorites"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(30, 54, 81));
    root->setPalette(palette);

    m_table = new TableView(root);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorsVisible(false);
    m_table->setRowHeight(int(SCClubFavoriteCellList::kRowHeight + kRowSpacing));

    m_emptyLabel = new Label(root);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setTextColor(Qt::white);
    m_emptyLabel->hide();

    m_activity = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, root);
    m_activity->setColor(Qt::white);
    m_activity->setHidesWhenStopped(true);

    m_updateButton = new Button(root);
    m_updateButton->setProperty("tag", kUpdateButtonTag);
    m_updateImage = new ImageView(Image::named(QStringLiteral("update-arrows")), m_updateButton);
    m_updateImage->setContentMode(ImageView::ContentMode::Center);
    root->installEventFilter(this);
    setView(root);
}

void SCClubFavoritesVC::viewDidLoad()
{
    m_emptyLabel->setText(Localization::text(QStringLiteral("281-NoEntries")));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_updateButton->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_updateButton->setTitle(Localization::text(QStringLiteral("223-ButtonPersonalListUpdate")));
    m_updateButton->setBackgroundColor(QColor(255, 255, 255, int(0.9 * 255)));
    m_updateButton->setTitleColor(QColor(0, 122, 255));
    connect(m_updateButton, &Button::clicked, this, &SCClubFavoritesVC::reloadClubList);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        Localization::text(QStringLiteral("306-ButtonEdit")), [this] { toggleEdit(); }, this));
    layoutViews();
}

void SCClubFavoritesVC::viewWillAppear(bool animated)
{
    m_store.setConsumer(this);
    ViewController::viewWillAppear(animated);
    m_store.load();
    m_table->reloadData();
    showEmptyState(m_store.numberOfRecords() == 0);
    layoutViews();
}

void SCClubFavoritesVC::viewWillDisappear(bool animated)
{
    if (m_store.consumer() == this)
        m_store.setConsumer(nullptr);
    ViewController::viewWillDisappear(animated);
}

bool SCClubFavoritesVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutViews();
    return ViewController::eventFilter(watched, event);
}

void SCClubFavoritesVC::layoutViews()
{
    if (!isViewLoaded())
        return;
    const QSize size = view()->size();
    m_updateButton->setGeometry(0, size.height() - kUpdateButtonHeight, size.width(), kUpdateButtonHeight);
    // The picture sits at the right of the title, at 90 % of the width.
    m_updateImage->setGeometry(int(size.width() * 0.9) - 22, 3, 44, 44);
    m_table->setGeometry(0, 0, size.width(), size.height() - kUpdateButtonHeight);
    m_emptyLabel->setGeometry(0, 0, size.width(), size.height() - kUpdateButtonHeight);
    m_activity->setGeometry((size.width() - 40) / 2, (size.height() - kUpdateButtonHeight - 40) / 2, 40, 40);
}

void SCClubFavoritesVC::showEmptyState(bool empty)
{
    m_emptyLabel->setVisible(empty);
    m_table->setVisible(!empty);
}

int SCClubFavoritesVC::numberOfRows(TableView *)
{
    return m_store.numberOfRecords();
}

TableViewCell *SCClubFavoritesVC::cellForRow(TableView *table, int row)
{
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new SCClubFavoriteCellList;
    cell->applyFavouriteCellData(m_store.recordAtIndex(row));
    return cell;
}

void SCClubFavoritesVC::didSelectRow(TableView *table, int row)
{
    const ZRDataItem::Ptr club = m_store.recordAtIndex(row);
    table->deselectRow(row);
    if (club)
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
    if (round.hasStartedRound() && sameClub(round.getStartedRoundClubID(), clubId)) {
        auto *alert
            = new AlertController(QString(), Localization::text(QStringLiteral("1873-AlertClubRemoval")));
        alert->addAction(QStringLiteral("OK"), AlertAction::Style::Default);
        presentViewController(alert, true);
        m_table->setEditing(false, true);
        return;
    }
    // Only a checked id names files (see DirectoryRecords).
    DirectoryRecords::removeFileIfPresent(
        DirectoryRecords::recordFilePath(DirectoryRecords::clubFileName(clubId)));
    DirectoryRecords::removeFileIfPresent(DirectoryRecords::thumbnailPath(clubId));
    m_store.deleteRecord(club);
    m_table->deleteRows({ row });
    if (const ZRDataItem::Ptr roundClub = round.club();
        roundClub && sameClub(roundClub->stringProperty(kId), clubId))
        round.finishRound();
    if (m_store.numberOfRecords() == 0) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
        showEmptyState(true);
    }
}

void SCClubFavoritesVC::moveRow(int from, int to)
{
    m_store.orderFavorites(from, to);
    m_table->reloadData();
}

void SCClubFavoritesVC::toggleEdit()
{
    m_table->setEditing(!m_table->isEditing(), true);
}

void SCClubFavoritesVC::reloadClubList()
{
    if (!m_updating) {
        m_updating = true;
        NotificationCenter::defaultCenter().addObserver(
            this, kServerSyncDoneNotification, [this](const Notification &) { syncFinished(); });
    }
    SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
    m_activity->raise();
    m_activity->startAnimating();
    m_updateImage->rotate360WithDuration(kTurnSeconds, 0);
}

void SCClubFavoritesVC::syncFinished()
{
    m_updating = false;
    m_table->reloadData();
    NotificationCenter::defaultCenter().removeObserver(this, kServerSyncDoneNotification);
    m_activity->stopAnimating();
    m_updateImage->stopAllAnimations();
}

void SCClubFavoritesVC::setDataController(ZRDataController *)
{ }

void SCClubFavoritesVC::dataWasUpdated()
{
    if (!m_table)
        return;
    m_table->reloadData();
    showEmptyState(m_store.numberOfRecords() == 0);
}
