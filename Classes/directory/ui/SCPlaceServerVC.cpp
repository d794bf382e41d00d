/*
 * Runs the club directory's keyword search and lists the clubs found, with their logos.
 * searchDataWithText hands the base class a worker job that asks the server for clubs, and
 * dataWasUpdated then switches between the result list and the no-club panel and adds a map button
 * when there are results. Logos come from an in-memory hash, then the disk cache, and otherwise
 * from a download. A download starts only while the list is at rest, meaning 150 ms after its last
 * move. Downloads are keyed by row and carry an id, so a stale completion from a cancelled
 * download is ignored.
 */
#include "SCPlaceServerVC.h"

#include "ActivityIndicator.h"
#include "BarButtonItem.h"
#include "ClubPictures.h"
#include "DirectoryKeys.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RowButton.h"
#include "SCClubFavoriteCellList.h"
#include "SCPlaceMapController.h"
#include "ServerRequest.h"
#include "TableView.h"
#include "ZRTableView.h"

#include <QDir>
#include <QGridLayout>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace DirectoryKeys;

namespace {

// Reuse key for the table's cell queue, shared by every row.
const QString kCellIdentifier = QStringLiteral("SCClubFavoriteCellList");
// Quiet time after the last scroll move before the list counts as at rest.
constexpr int kRestMilliseconds = 150;

} // namespace

SCPlaceServerVC::SCPlaceServerVC(QObject *parent)
    : AppSearchTableViewController(parent)
{
    // Single-shot, and restarted on every move by noteScrolling, so it fires only 150 ms after the
    // last move; the value it records becomes the rest position that later moves are compared
    // against.
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kRestMilliseconds);
    connect(&m_restTimer, &QTimer::timeout, this, [this] {
        m_scrolling = false;
        m_restValue = tableView()->verticalScrollBar()->value();
        loadImagesForOnscreenRows();
    });
}

SCPlaceServerVC::~SCPlaceServerVC()
{
    // Stops every logo download still running; each one's completion holds only a QPointer to this
    // screen, so it does nothing once the screen is gone.
    terminateAllDownloads();
}

Label *SCPlaceServerVC::lblSeatsAvailable()
{
    // The widget is only made in viewDidLoad, so view() is touched first and the widget exists
    // when this returns.
    view();
    return m_seats;
}

Label *SCPlaceServerVC::lblHint()
{
    view();
    return m_hint;
}

RowButton *SCPlaceServerVC::reportClubButton()
{
    view();
    return m_report;
}

void SCPlaceServerVC::viewDidLoad()
{
    AppSearchTableViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("SCPlaceServer"));
    searchBar()->setPlaceholder(Localization::text(QStringLiteral("225-EnterSearch")));
    tableView()->setRowHeight(kRowHeight);
    tableView()->setSeparatorsVisible(false);

    // The panel sits in the grid cell under the search bar (row 1, column 0) and starts hidden.
    m_noClubViews = new QWidget(view());
    m_noClubViews->setObjectName(QStringLiteral("noClubViews"));
    auto *column = new QVBoxLayout(m_noClubViews);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);
    m_seats = new Label(Localization::text(QStringLiteral("280-NoSeatsAvailable")), m_noClubViews);
    m_seats->setObjectName(QStringLiteral("lblSeatsAvailable"));
    m_hint = new Label(m_noClubViews);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_report = new RowButton(m_noClubViews);
    m_report->setObjectName(QStringLiteral("reportClubButton"));
    m_report->setFixedHeight(45);
    connect(m_report, &RowButton::clicked, this, &SCPlaceServerVC::reportButtonTapped);
    column->addWidget(m_seats);
    auto *hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(16, 0, 16, 0);
    hintRow->addWidget(m_hint);
    column->addLayout(hintRow);
    column->addWidget(m_report);
    column->addStretch(1);
    grid()->addWidget(m_noClubViews, 1, 0);
    updateNoClubViews();
    setVisibilityForNoClubViews(true);

    // Logos load once the list comes to rest.
    connect(tableView()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { noteScrolling(); });
}

void SCPlaceServerVC::viewDidAppear(bool animated)
{
    AppSearchTableViewController::viewDidAppear(animated);
    // Nothing searched yet: the keyboard goes to the search field once the
    // screen is up (the screen it replaces hands the keys to this one first).
    if (!searchBar()->isFirstResponder() && (!search() || search()->numberOfChilds() == 0))
        searchBar()->becomeFirstResponder();
}

void SCPlaceServerVC::updateNoClubViews()
{
    m_seats->setAlignment(Qt::AlignCenter);
    m_seats->setTextColor(Qt::white);
    m_seats->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    m_hint->setText(Localization::text(QStringLiteral("3219-CourseSearchHelpText")));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setTextColor(Qt::white);
    m_hint->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_hint->setNumberOfLines(6);
    m_hint->setWordWrap(true);
    m_report->setupValuesWithIconImage(QStringLiteral("scplace_keyword"), QStringLiteral("arrow_right_blue"),
        Localization::text(QStringLiteral("3834-ButtonTextMissingClubReport")));
    m_report->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_report->lblTitle()->setTextColor(Qt::black);
}

bool SCPlaceServerVC::noteScrolling()
{
    // A scroll value equal to the rest position is not a move, e.g. a reload that leaves the list
    // where it stood; m_scrolling stays true until the rest timer clears it.
    if (tableView()->verticalScrollBar()->value() != m_restValue) {
        m_scrolling = true;
        m_restTimer.start();
    }
    return m_scrolling;
}

void SCPlaceServerVC::setVisibilityForNoClubViews(bool hidden)
{
    // The parameter means "hidden", so it is inverted here: false shows the panel.
    m_noClubViews->setVisible(!hidden);
}

ZRSearchTableViewController::SearchWork SCPlaceServerVC::searchDataWithText(const QString &text)
{
    // While the search runs: no note, the help and the report button.
    m_seats->setText(QString());
    tableView()->hide();
    setVisibilityForNoClubViews(false);
    GoogleAnalytics::tagEvent(
        QStringLiteral("Golf Club Searching"), DirectoryScreens::moduleAction(m_callingModule), text);
    const int module = m_callingModule;
    const StopToken stop = m_stop.token();
    // The text, the module and the stop token are captured by value, so the job needs nothing from
    // this screen while it runs on the worker.
    return [text, module, stop]() -> ZRDataItem::Ptr {
        QDir().mkpath(ClubPictures::cacheFolder());
        return ServerRequest::sharedInstanceOf().getListOfClubs(text, module, stop);
    };
}

void SCPlaceServerVC::dataWasUpdated()
{
    // The rows of the previous result are gone.
    terminateAllDownloads();
    const bool found = search() && search()->numberOfChilds() > 0;
    m_seats->setText(found ? QString() : Localization::text(QStringLiteral("280-NoSeatsAvailable")));
    setVisibilityForNoClubViews(found);
    AppSearchTableViewController::dataWasUpdated();
    // Hidden after the base update, so only this screen's own panel tells the user that nothing
    // was found.
    emptySearchListInfo()->hide();
    // The results on the map, once there are some.
    navigationItem()->setRightBarButtonItem(found
            ? new BarButtonItem(
                Localization::text(QStringLiteral("3824-ButtonTextMap")), [this] { mapButtonTapped(); }, this)
            : nullptr);
    // A new list is at rest where it stands, even when the reload moved it.
    m_restTimer.stop();
    // Without this, a reload that moved the scroll bar would count as scrolling and hold back the
    // logos for 150 ms.
    m_scrolling = false;
    m_restValue = tableView()->verticalScrollBar()->value();
    loadImagesForOnscreenRows();
}

TableViewCell *SCPlaceServerVC::cellForRow(TableView *table, int row)
{
    // Reuses a queued cell when there is one; a missing or wrong-typed cell gets a fresh one.
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new SCClubFavoriteCellList;
    const ZRDataItem::Ptr club = search() ? search()->childrenAtIndex(row) : nullptr;
    // Also called with a null club, so that a reused cell loses the previous club's data.
    cell->applySearchCellData(club);
    if (!club)
        return cell;
    const QString clubId = club->stringProperty(kId);
    const QPixmap cached = loadImageFromLocal(clubId);
    if (!cached.isNull()) {
        cell->applyClubIcon(cached);
    } else {
        // Calling noteScrolling here catches a move before the scroll bar's signal arrives, so no
        // download starts mid-scroll; the row is picked up again when the list comes to rest.
        if (!noteScrolling())
            startIconDownload(row, clubId, club->stringProperty(kThumbnail));
        cell->applyClubIcon(Image::named(QStringLiteral("Placeholder")));
    }
    return cell;
}

QPixmap SCPlaceServerVC::loadImageFromLocal(const QString &clubId)
{
    // The hash comes first, then the disk; a missing image is not stored, so a later call reads
    // the disk again and finds a logo that a download has saved in the meantime.
    const auto found = m_icons.constFind(clubId);
    if (found != m_icons.constEnd())
        return *found;
    const QImage image = ClubPictures::cachedThumbnail(clubId);
    if (image.isNull())
        return QPixmap();
    const QPixmap picture = QPixmap::fromImage(image);
    m_icons.insert(clubId, picture);
    return picture;
}

void SCPlaceServerVC::loadImagesForOnscreenRows()
{
    if (!search() || search()->numberOfChilds() == 0 || !tableView()->isVisible())
        return;
    // The visible rows come from the scroll offset divided by the row height; e.g. with height 88,
    // offset 200 and a viewport of 500, first = 2 and last = 700 / 88 = 7, so rows 2 to 7 are
    // checked.
    const int height = tableView()->rowHeight();
    const int first = tableView()->verticalScrollBar()->value() / height;
    const int last = (tableView()->verticalScrollBar()->value() + tableView()->viewport()->height()) / height;
    for (int row = first; row <= last && row < search()->numberOfChilds(); ++row) {
        const ZRDataItem::Ptr club = search()->childrenAtIndex(row);
        // Rows with no cell on screen are skipped, because they get their logo from cellForRow
        // when they appear.
        if (!club || !tableView()->cellForRow(row))
            continue;
        const QString clubId = club->stringProperty(kId);
        if (loadImageFromLocal(clubId).isNull())
            startIconDownload(row, clubId, club->stringProperty(kThumbnail));
    }
}

void SCPlaceServerVC::startIconDownload(int row, const QString &clubId, const QString &address)
{
    // Only one download per row at a time; a second request for that row waits for the first to
    // end.
    if (m_downloads.contains(row))
        return;
    // Ids start at 1 because of the pre-increment, so the default id 0 that QHash::value returns
    // for an absent row never matches a real download.
    const Download download { ++m_nextDownload, StopToken() };
    m_downloads.insert(row, download);
    const quint64 id = download.id;
    const QPointer<SCPlaceServerVC> screen(this);
    const bool started = Executor::shared().run(
        [screen, row, id, clubId, address](const StopToken &stop) {
            const QImage image = ClubPictures::decode(ClubPictures::fetch(address, stop));
            if (!image.isNull() && !stop.stopRequested())
                ClubPictures::storeThumbnail(clubId, image);
            MainQueue::async([screen, row, id] {
                if (screen)
                    screen->iconDownloadEnded(row, id);
            });
        },
        download.stop.joinedWith(m_stop.token()));
    if (!started)
        m_downloads.remove(row);
}

void SCPlaceServerVC::iconDownloadEnded(int row, quint64 id)
{
    // A cancelled download's row may have a new one by now.
    if (m_downloads.value(row).id != id)
        return;
    m_downloads.remove(row);
    // Only a row on screen is touched, with the logo of the club it shows now.
    if (auto *cell = qobject_cast<SCClubFavoriteCellList *>(tableView()->cellForRow(row))) {
        const ZRDataItem::Ptr club = search() ? search()->childrenAtIndex(row) : nullptr;
        // The cell gets the club it shows now, read from the cache; when the download failed that
        // read yields an empty pixmap.
        cell->applyClubIcon(club ? loadImageFromLocal(club->stringProperty(kId)) : QPixmap());
    }
    Q_EMIT iconDownloadFinished(row);
}

void SCPlaceServerVC::terminateAllDownloads()
{
    // A cancelled download still posts its end later, but its id is no longer in the hash, so
    // iconDownloadEnded ignores it.
    for (const Download &download : std::as_const(m_downloads))
        download.stop.requestStop();
    m_downloads.clear();
}

void SCPlaceServerVC::didSelectItem(int row)
{
    const ZRDataItem::Ptr club = search() ? search()->childrenAtIndex(row) : nullptr;
    if (!club)
        return;
    // The club is flagged before the club screen opens; the last argument here is false, while the
    // favourites path in SCPlaceVC passes true.
    club->addBooleanProperty(kIsIncompleteDownload, true);
    DirectoryScreens::openClub(this, club, m_callingModule, false);
}

void SCPlaceServerVC::mapButtonTapped()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *map = new SCPlaceMapController;
    // Mode 1 shows the children of the item it is given, which here is the current search result,
    // so the map shows its clubs.
    map->setDisplayAnnotation(1);
    map->setGolfClubItem(search());
    navigation->pushViewController(map, true);
}

void SCPlaceServerVC::reportButtonTapped()
{
    DirectoryScreens::presentMissingReport(this);
}
