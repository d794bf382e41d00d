/*
 * Lists the golf clubs near the device. viewDidAppear makes the screen the location service's
 * delegate, starts the service and shows the loading overlay. The first valid position after
 * loading reaches location(), which calls searchNearestClubs(). That runs the server request on
 * the Executor and hands the reply back through the main queue to bindDetails(), which hides the
 * overlay, shows or hides the empty text and reloads the table. m_bInitial records that a search
 * has started, so each later appearance searches again with the stored position; disappearing and
 * destruction release the delegate and stop the service.
 */
#include "SCNearestPlaceVC.h"

#include "AlertController.h"
#include "AppState.h"
#include "AppTableViewController.h"
#include "ClubCell.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NearbyClubs.h"
#include "ProgressOverlay.h"
#include "ResizeWatcher.h"
#include "ServerRequest.h"
#include "ZRLogging.h"

SCNearestPlaceVC::SCNearestPlaceVC(QObject *parent)
    : ViewController(parent)
{ }

SCNearestPlaceVC::~SCNearestPlaceVC()
{
    // The service is stopped here only while this screen is still its delegate, so a screen that
    // has since taken the delegate keeps it running.
    ZRLocationController &service = ZRLocationController::sharedInstance();
    if (service.delegate() == this) {
        service.setDelegate(nullptr);
        service.stop();
    }
}

void SCNearestPlaceVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("SCNearestPlace"));
    GoogleAnalytics::tagScreen(QStringLiteral("Near by Golf Clubs"));
    AppTableViewController::insertBlurredBackground(this);

    m_tblView = new TableView(root);
    m_tblView->setObjectName(QStringLiteral("tblView"));
    m_tblView->setBackgroundColor(Qt::transparent);
    m_tblView->setSeparatorsVisible(false);
    m_tblView->setRowHeight(kRowHeight);
    m_tblView->setDataSource(this);
    m_tblView->setDelegate(this);

    m_emptySearchListInfo = new Label(Localization::text(QStringLiteral("281-NoEntries")), root);
    m_emptySearchListInfo->setObjectName(QStringLiteral("emptySearchListInfo"));
    m_emptySearchListInfo->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    m_emptySearchListInfo->setAlignment(Qt::AlignCenter);
    m_emptySearchListInfo->hide();
    // Reset on each load, so the first valid position after loading starts the search.
    m_bInitial = false;

    if (NavigationController *navigation = navigationController()) {
        navigation->navigationBar()->setBarTintColor(QColor(30, 54, 81));
        navigation->navigationBar()->setTintColor(QColor(0, 122, 255));
        navigation->navigationBar()->setTitleColor(Qt::white);
        navigation->navigationBar()->setTranslucent(false);
    }
    ResizeWatcher::watch(root, this, [this](const QRect &) { layoutViews(); });
    layoutViews();
}

void SCNearestPlaceVC::layoutViews()
{
    const QRect area = view()->rect();
    m_tblView->setGeometry(area);
    // The empty text sits 40 px down with 16 px on each side: a 375 px wide view gives it 343 px;
    // views narrower than 32 px give it width 0.
    m_emptySearchListInfo->setGeometry(16, 40, std::max(0, area.width() - 32), 44);
}

void SCNearestPlaceVC::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // A replayed position may arrive within start(); that one starts the
    // first search, not a second one.
    const bool searchAgain = m_bInitial;
    ZRLocationController::sharedInstance().setDelegate(this);
    ZRLocationController::sharedInstance().start();
    // Shown on every appearance; bindDetails, locationError and locationErrorWithCode hide it
    // again, and showLoadingView never stacks a second one.
    showLoadingView();
    if (searchAgain)
        searchNearestClubs();
}

void SCNearestPlaceVC::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    ZRLocationController &service = ZRLocationController::sharedInstance();
    if (service.delegate() == this)
        service.setDelegate(nullptr);
    service.stop();
}

void SCNearestPlaceVC::showLoadingView()
{
    // m_overlay is a QPointer, so an overlay deleted elsewhere is replaced by a new one here.
    if (!m_overlay)
        m_overlay = ProgressOverlay::showOn(view());
}

void SCNearestPlaceVC::hideLoadingView()
{
    if (m_overlay)
        m_overlay->hideOverlay();
    // Cleared so that the next showLoadingView makes a fresh overlay.
    m_overlay = nullptr;
}

void SCNearestPlaceVC::location(const GeoPosition &position)
{
    // Invalid positions are dropped, so m_currentLocation keeps the last valid one.
    if (!position.isValid())
        return;
    m_currentLocation = position;
    // Only the first valid position starts a search; later ones just update m_currentLocation for
    // the next appearance.
    if (!m_bInitial) {
        searchNearestClubs();
        m_bInitial = true;
    }
}

void SCNearestPlaceVC::searchNearestClubs()
{
    // With no position yet nothing is asked, and the overlay stays until a position or an error
    // arrives.
    if (!m_currentLocation)
        return;
    // Position and module are copied into locals, so the background task reads no member of the
    // screen.
    const float longitude = float(m_currentLocation->longitude);
    const float latitude = float(m_currentLocation->latitude);
    const int module = m_callingModule;
    const QPointer<SCNearestPlaceVC> self(this);
    // The request ends with the screen (the client joins the task's token).
    const bool started = Executor::shared().run(
        [self, longitude, latitude, module](const StopToken &) {
            const ZRDataItem::Ptr reply
                = ServerRequest::sharedInstanceOf().getListOfNearestClubs(longitude, latitude, module);
            MainQueue::async([self, reply] {
                // If the screen is gone by the time the reply arrives, the reply is dropped.
                if (!self)
                    return;
                self->m_nearbyClubs = reply;
                self->bindDetails();
            });
        },
        m_stop.token());
    // When the Executor refuses the task, the current list is bound at once, which also hides the
    // overlay.
    if (!started)
        bindDetails();
}

void SCNearestPlaceVC::bindDetails()
{
    hideLoadingView();
    // Both branches reload the table, so an empty or missing reply also clears the rows of an
    // earlier search.
    if (m_nearbyClubs && m_nearbyClubs->numberOfChilds() > 0) {
        m_emptySearchListInfo->hide();
        m_tblView->reloadData();
    } else {
        m_emptySearchListInfo->show();
        m_tblView->reloadData();
    }
    Q_EMIT detailsBound();
}

int SCNearestPlaceVC::numberOfRows(TableView *)
{
    return m_nearbyClubs ? m_nearbyClubs->numberOfChilds() : 0;
}

TableViewCell *SCNearestPlaceVC::cellForRow(TableView *table, int row)
{
    // One cell per row: a cell is reused only for its own row.
    const QString identifier = QStringLiteral("Cell%1%2").arg(0).arg(row);
    auto *cell = qobject_cast<ClubCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new ClubCell(identifier);
    const ZRDataItem::Ptr club = m_nearbyClubs ? m_nearbyClubs->childrenAtIndex(row) : nullptr;
    cell->applyCellData(club);
    // The distance unit is chosen from the device's country code.
    cell->lblDistance()->setText(
        NearbyClubs::distanceText(club, NearbyClubs::usesMetricSystem(DeviceInfo::current().countryCode)));
    return cell;
}

void SCNearestPlaceVC::didSelectRow(TableView *, int row)
{
    const ZRDataItem::Ptr club = m_nearbyClubs ? m_nearbyClubs->childrenAtIndex(row) : nullptr;
    DirectoryScreens::openClub(this, club, m_callingModule, false);
}

void SCNearestPlaceVC::locationError(const QString &message)
{
    Console::warning(lcDirectory, QStringLiteral("ERROR:%1").arg(message));
    ZRLogging::error(QStringLiteral("ERROR:%1").arg(message));
    // Clubs already listed stay; the empty text appears only when there are none.
    if (!m_nearbyClubs || m_nearbyClubs->numberOfChilds() == 0)
        m_emptySearchListInfo->show();
    hideLoadingView();
}

void SCNearestPlaceVC::locationErrorWithCode(qint64 code)
{
    // Every code other than 1 is ignored here.
    if (code != 1)
        return;
    hideLoadingView();
    if (!m_nearbyClubs || m_nearbyClubs->numberOfChilds() == 0)
        m_emptySearchListInfo->show();
    // The overlay and empty text are handled first, so they change even when no alert follows.
    if (!AppState::shared().bStartViewAccessed)
        return;
    auto *alert
        = new AlertController(QString(), Localization::text(QStringLiteral("1871-AlertDeactivatedGPS")));
    alert->setObjectName(QStringLiteral("gpsAlert"));
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    // The alert is deleted here when it cannot be presented.
    if (!alert->presentOnTop(true))
        delete alert;
}
