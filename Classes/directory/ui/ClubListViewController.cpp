/*
 * Shows a list of golf clubs and leads from a row to that club's screen or, through the row's
 * context menu, to its download preview. The screen comes from the factory that
 * registerModuleScreen installs. viewDidLoad builds the list, the report button below it and the
 * map button. When displayAnnotation is 1 it then starts a service request for the country and
 * region; otherwise it shows the clubs it was given. The request runs on the application's
 * executor, and its answer comes back on the main thread, where it stores the clubs, enables the
 * map button, reloads the table and emits clubsLoaded. Every row reads the child of m_clubItems at
 * its index.
 */
#include "ClubListViewController.h"

#include "ActivityIndicator.h"
#include "AppTableViewController.h"
#include "BarButtonItem.h"
#include "ClubLinks.h"
#include "ClubVC.h"
#include "DirectoryKeys.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "Fonts.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RowButton.h"
#include "SCClubFavoriteCellList.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceDownloadVC.h"
#include "ServerRequest.h"

#include <QAction>
#include <QGridLayout>
#include <QTimer>

namespace {

// The key that cellForRow uses to ask the table for a reusable cell; when none comes back, a new
// cell is built.
const QString kCellIdentifier = QStringLiteral("SCClubFavoriteCellList");

} // namespace

ClubListViewController::ClubListViewController(QObject *parent)
    : DirectoryListVC(parent)
{ }

ClubListViewController::~ClubListViewController() = default;

void ClubListViewController::registerModuleScreen()
{
    // The factory only sets fields, before the view loads. displayAnnotation defaults to 1, so a
    // caller that leaves it out gets the service request. An absent clubItems leaves a default
    // pointer, which numberOfRows and cellForRow check before use.
    ModuleScreens::registerScreen(QStringLiteral("ClubListView"), [](const QVariantMap &options) {
        auto *list = new ClubListViewController;
        list->setDisplayAnnotation(options.value(QStringLiteral("displayAnnotation"), 1).toInt());
        list->setClubItems(options.value(QStringLiteral("clubItems")).value<ZRDataItem::Ptr>());
        list->setCountryName(options.value(QStringLiteral("countryName")).toString());
        list->setRegionName(options.value(QStringLiteral("regionName")).toString());
        list->setCallingModule(options.value(QStringLiteral("callingModule")).toInt());
        return list;
    });
}

RowButton *ClubListViewController::reportButton()
{
    // Calling view() forces viewDidLoad, which creates the button; before that the pointer is
    // empty.
    view();
    return m_report;
}

BarButtonItem *ClubListViewController::mapButton()
{
    view();
    return m_mapButton;
}

void ClubListViewController::viewDidLoad()
{
    DirectoryListVC::viewDidLoad();
    if (NavigationController *navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(QColor(0, 122, 255));
        navigation->navigationBar()->setBarTintColor(DirectoryScreens::modalBarTint());
        navigation->navigationBar()->setTitleColor(Qt::white);
    }
    // setUpList returns the grid that holds the list. The report button goes in grid row 1, and
    // row 2 is kept at least 10 points tall as a gap below it.
    QGridLayout *grid = setUpList(
        QStringLiteral("ClubListView"), kRowHeight, Localization::text(QStringLiteral("3907-NoParking")));
    AppTableViewController::insertBlurredBackground(this);
    emptyListInfo()->setTextColor(Qt::white);
    grid->setContentsMargins(0, 12, 0, 0);
    QWidget *root = view();
    m_report = new RowButton(root);
    m_report->setObjectName(QStringLiteral("reportButton"));
    m_report->setFixedHeight(45);
    m_report->setupValuesWithIconImage(QString(), QStringLiteral("arrow_right_blue"),
        Localization::text(QStringLiteral("3834-ButtonTextMissingClubReport")));
    // Only the title and the arrow show; the icon's place stays empty.
    m_report->iconImageView()->hide();
    m_report->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_report->lblTitle()->setTextColor(Qt::black);
    connect(m_report, &RowButton::clicked, this, &ClubListViewController::reportButtonTapped);
    grid->addWidget(m_report, 1, 0);
    grid->setRowMinimumHeight(2, 10);

    m_mapButton = new BarButtonItem(
        Localization::text(QStringLiteral("3824-ButtonTextMap")), [this] { mapButtonTapped(); }, this);
    // The button stays disabled until there are clubs to put on the map. In mode 1 the request's
    // answer enables it; in any other mode it is enabled below right away.
    m_mapButton->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_mapButton);

    if (m_displayAnnotation == 1) {
        spinner()->startAnimating();
        m_loading = true;
        // The request starts from the event loop 100 ms after viewDidLoad returns, so the list and
        // the spinner come up before the work begins.
        QTimer::singleShot(100, this, &ClubListViewController::loadClubDataFromWebtool);
    } else {
        m_mapButton->setEnabled(true);
        showClubs();
    }
}

void ClubListViewController::loadClubDataFromWebtool()
{
    // The method is public and may be called again (to reload), so it sets the loading state
    // itself.
    m_loading = true;
    spinner()->startAnimating();
    // The worker gets copies of the names and never reads the screen's members from its own
    // thread.
    const QString country = m_countryName;
    const QString region = m_regionName;
    // If the screen is deleted before the reply reaches the main thread, the answer does nothing.
    const QPointer<ClubListViewController> screen(this);
    auto answer = [screen](const ZRDataItem::Ptr &clubs) {
        if (!screen)
            return;
        screen->m_loading = false;
        screen->m_clubItems = clubs;
        screen->m_mapButton->setEnabled(true);
        screen->showClubs();
        Q_EMIT screen->clubsLoaded();
    };
    // The request waits for the service, so it runs off the main thread.
    const bool started = Executor::shared().run(
        [country, region, answer](const StopToken &stop) {
            ServerRequest::sharedInstanceOf().getListOfClubForCountry(
                country, region,
                [stop, answer](ZRDataItem::Ptr root, bool) {
                    // Once the screen's work is stopped, the reply is dropped here. Otherwise it
                    // hops to the main thread before touching the screen.
                    if (!stop.stopRequested())
                        MainQueue::async([answer, root] { answer(root); });
                },
                stop);
        },
        workToken());
    // If the executor does not take the work, a null answer still ends loading: the spinner stops,
    // the map button is enabled and the empty-list text shows.
    if (!started)
        answer(nullptr);
}

void ClubListViewController::showClubs()
{
    spinner()->stopAnimating();
    // hasClubs is false for a null list as well as one with zero children; in both cases the
    // empty-list text is shown.
    const bool hasClubs = m_clubItems && m_clubItems->numberOfChilds() > 0;
    tableView()->reloadData();
    emptyListInfo()->setVisible(!hasClubs);
}

int ClubListViewController::numberOfRows(TableView *)
{
    return m_clubItems ? m_clubItems->numberOfChilds() : 0;
}

TableViewCell *ClubListViewController::cellForRow(TableView *table, int row)
{
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = new SCClubFavoriteCellList;
        cell->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The action is made once per new cell and stays with it through reuse. It asks the cell
        // for its row when triggered instead of capturing a row number, so a reused cell previews
        // the club it shows now.
        auto *preview = new QAction(Localization::text(QStringLiteral("ClubPreview-Menu")), cell);
        preview->setObjectName(QStringLiteral("previewAction"));
        connect(preview, &QAction::triggered, this, [this, cell] { openPreview(cell->row()); });
        cell->addAction(preview);
    }
    cell->applyFavouriteCellData(m_clubItems ? m_clubItems->childrenAtIndex(row) : nullptr);
    return cell;
}

void ClubListViewController::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    NavigationController *navigation = navigationController();
    const ZRDataItem::Ptr club = m_clubItems ? m_clubItems->childrenAtIndex(row) : nullptr;
    // Nothing is pushed without a navigation stack or a club at that row.
    if (!navigation || !club)
        return;
    ClubVC *screen = ClubVC::viewController();
    screen->setData(club);
    screen->setIsFromGolfGuide(true);
    navigation->pushViewController(screen, true);
}

void ClubListViewController::openPreview(int row)
{
    NavigationController *navigation = navigationController();
    const ZRDataItem::Ptr club = m_clubItems ? m_clubItems->childrenAtIndex(row) : nullptr;
    if (!navigation || !club)
        return;
    auto *preview = new SCPlaceDownloadVC;
    preview->setData(club);
    preview->setCallingModule(m_callingModule);
    // The preview is marked as a favourite when the favourites store's record for this club's id
    // carries an id property.
    preview->setIsFavorites(SCClubFavoritesDC::sharedInstanceOf()
                                .getClubData(club->stringProperty(DirectoryKeys::kId))
                                ->hasProperty(DirectoryKeys::kId));
    navigation->pushViewController(preview, true);
}

void ClubListViewController::reportButtonTapped()
{
    DirectoryScreens::presentMissingReport(this);
}

void ClubListViewController::mapButtonTapped()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Mode 2 was opened from the map, so the button goes back to it instead of opening a second
    // map.
    if (m_displayAnnotation == 2) {
        navigation->popViewController(true);
        return;
    }
    ClubLinks::openMap(this, m_clubItems, 1);
}
