/*
 * Shows one golf club: a header with its logo and name, the club rows, a select button, and a
 * footer holding a tab strip over the current tab. The tabs are a detail child screen and, when
 * the hotel check says so, a hotels child screen. The outer scroll area scrolls until the footer
 * reaches the top. Then it locks, and scrolling passes to the shown tab's table through
 * ScrollHandOff. scrollViewDidReachTop gives scrolling back to the outer area. viewDidLoad ends by
 * starting the hotel check and the logo load, which fill in m_segment and m_logo later. The select
 * button either opens the favourite courses directly or downloads the club's courses first, then
 * opens the course choice.
 */
#include "ClubVC.h"

#include "ActivityIndicator.h"
#include "AppTableViewController.h"
#include "ClubDetailViewController.h"
#include "ClubDownloader.h"
#include "ClubHotelsVC.h"
#include "ClubPictures.h"
#include "ClubSelection.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "Executor.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "PlainFile.h"
#include "ProgressOverlay.h"
#include "ResizeWatcher.h"
#include "RowButton.h"
#include "ScrollHandOff.h"
#include "SegmentedControl.h"
#include "UIHelper.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace DirectoryKeys;

namespace {

// Stored on the select button as its "tag" property.
constexpr int kSelectButtonTag = 1221;

// A single function-local check shared by every ClubVC. setHotelCheck replaces it for screens
// loaded afterwards, and an empty check turns the hotels lookup off.
ClubVC::HotelCheck &hotelCheck()
{
    static ClubVC::HotelCheck check = [](const QString &clubId, std::function<void(bool)> answer) {
        ParseService::sharedInstance().checkAvailalbeHotelsForClub(
            clubId, [answer](bool hasHotels, const ParseError &) { answer(hasHotels); });
    };
    return check;
}

} // namespace

ClubVC::ClubVC(QObject *parent)
    : AppViewController(parent)
{ }

ClubVC::~ClubVC()
{
    // A child screen that outlives this one stops calling back into it.
    if (m_clubDetailVC)
        m_clubDetailVC->setDelegate(nullptr);
    if (m_clubHotelsVC)
        m_clubHotelsVC->setDelegate(nullptr);
}

ClubVC *ClubVC::viewController()
{
    return new ClubVC;
}

void ClubVC::setHotelCheck(HotelCheck check)
{
    hotelCheck() = std::move(check);
}

QScrollArea *ClubVC::tblClub()
{
    // Each accessor loads the view first, because the widgets it returns are made in viewDidLoad.
    view();
    return m_outer;
}

QWidget *ClubVC::footerView()
{
    view();
    return m_footerView;
}

ImageView *ClubVC::logoView()
{
    view();
    return m_logo;
}

Label *ClubVC::nameLabel()
{
    view();
    return m_name;
}

SegmentedControl *ClubVC::footerSegmentedControl()
{
    view();
    return m_segment;
}

RowButton *ClubVC::selectButton()
{
    view();
    return m_select;
}

void ClubVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("ClubView"));
    AppTableViewController::insertBlurredBackground(this);
    // A screen opened without data gets an empty record. It is stored back so that later data()
    // calls and the tabs see the same record.
    const ZRDataItem::Ptr club = data() ? data() : ZRDataItem::create();
    setData(club);
    const QString clubName = club->stringProperty(kFullOfficialName);
    GoogleAnalytics::tagScreen(QStringLiteral("Club overview screen"));
    GoogleAnalytics::tagEvent(
        QStringLiteral("Club overview screen opened"), QStringLiteral("Club opened"), clubName);

    auto *rootColumn = new QVBoxLayout(root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->setSpacing(0);
    // The outer table: it scrolls by the hand-off below, never by a bar of
    // its own.
    m_outer = new QScrollArea(root);
    m_outer->setObjectName(QStringLiteral("tblClub"));
    m_outer->setFrameShape(QFrame::NoFrame);
    m_outer->setWidgetResizable(true);
    m_outer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys go to the select button and the tabs, not to the table
    // around them (a stop without a frame where Return does nothing).
    m_outer->setFocusPolicy(Qt::NoFocus);
    m_outer->setStyleSheet(QStringLiteral("QScrollArea, #clubTable { background: transparent; }"));
    m_outer->viewport()->setAutoFillBackground(false);
    rootColumn->addWidget(m_outer);
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("clubTable"));
    table->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The section header: logo, name and a line below.
    auto *header = new QWidget(table);
    header->setObjectName(QStringLiteral("clubHeader"));
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("#clubHeader { background: white; }"));
    // 145 points hold the top margin of 2, the 87-point logo and the 1-point line, which leaves 55
    // for the name, the one stretching item.
    header->setFixedHeight(145);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 2, 12, 0);
    headerColumn->setSpacing(0);
    m_logo = new ImageView(header);
    m_logo->setObjectName(QStringLiteral("clubLogo"));
    m_logo->setContentMode(ImageView::ContentMode::AspectFit);
    m_logo->setFixedHeight(87);
    headerColumn->addWidget(m_logo);
    m_name = new Label(clubName, header);
    m_name->setObjectName(QStringLiteral("clubName"));
    m_name->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setNumberOfLines(2);
    m_name->setWordWrap(true);
    headerColumn->addWidget(m_name, 1);
    auto *line = new QWidget(header);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #cfcfcf;"));
    headerColumn->addWidget(line);
    column->addWidget(header);
    // The club rows are made once, here; a later change in numberOfRows adds no widgets.
    for (int row = 0; row < numberOfRows(); ++row)
        column->addWidget(cellForRow(row));

    // The section footer: the select button, 40 of its 60 points.
    m_select = new RowButton(table);
    m_select->setObjectName(QStringLiteral("selectButton"));
    m_select->setProperty("tag", kSelectButtonTag);
    m_select->setFixedHeight(40);
    m_select->setBackgroundColor(Qt::white);
    m_select->setupValuesWithIconImage(QString(), QStringLiteral("arrow_right_blue"),
        Localization::text(QStringLiteral("3982-PlaceSelect")));
    m_select->iconImageView()->hide();
    m_select->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_select->lblTitle()->setTextColor(QColor(0, 122, 255));
    placeSelectButtonContents();
    connect(m_select, &RowButton::clicked, this, &ClubVC::moreButtonTapped);
    column->addWidget(m_select);
    // The other 20 of the footer's 60 points.
    column->addSpacing(20);

    // The table's footer: the tab strip over the tab shown, as tall as the
    // outer table's view, so that the outer table stops where it begins.
    m_footerView = new QWidget(table);
    m_footerView->setObjectName(QStringLiteral("footerView"));
    auto *footerColumn = new QVBoxLayout(m_footerView);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    m_segment = new SegmentedControl(m_footerView);
    m_segment->setObjectName(QStringLiteral("footerSegmentedControl"));
    m_segment->insertSegment(Localization::text(QStringLiteral("3983-ClubInfoTitle")), 0);
    m_segment->setSelectedSegmentIndex(0);
    connect(m_segment, &SegmentedControl::valueChanged, this, &ClubVC::segmentChanged);
    footerColumn->addWidget(m_segment);
    m_container = new QWidget(m_footerView);
    m_container->setObjectName(QStringLiteral("containerTabView"));
    auto *tabColumn = new QVBoxLayout(m_container);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->addWidget(m_container, 1);
    column->addWidget(m_footerView);
    m_outer->setWidget(table);
    QWidget *footer = m_footerView;
    ResizeWatcher::watch(
        m_outer->viewport(), footer, [footer](const QRect &area) { footer->setFixedHeight(area.height()); });
    connect(ScrollHandOff::of(m_outer), &ScrollHandOff::didScroll, this, &ClubVC::scrollViewDidScroll);
    // The detail tab is shown first, matching segment 0, which is selected above.
    addClubDetailTabController();

    // The spinner turns over the screen's middle while the club downloads.
    ActivityIndicator *spinner = activity();
    ResizeWatcher::watch(root, spinner, [spinner](const QRect &area) {
        // The spinner is 40 by 40 and centred: for a 400 by 800 view its corner is at (180, 380).
        // raise keeps it above the table.
        spinner->setGeometry(area.width() / 2 - 20, area.height() / 2 - 20, 40, 40);
        spinner->raise();
    });

    // Both run after the segment and the logo view exist, because their answers write to them.
    checkHotelsAvailableForClub(club->stringProperty(kId));
    loadLogo();
}

ClubVCCell *ClubVC::cellForRow(int row)
{
    auto *cell = new ClubVCCell(
        TableViewCell::Style::Default, ClubVCCell::kReuseIdentifier, m_outer ? m_outer->widget() : nullptr);
    cell->setRow(row);
    return cell;
}

void ClubVC::placeSelectButtonContents()
{
    // Without its icon the footer's button keeps no room for one: the title
    // starts 12 points in, and the arrow stands at 95 % of the width, 10
    // points down, following the width.
    Label *title = m_select->lblTitle();
    ImageView *arrow = m_select->arrowImageView();
    UIHelper::clearConstraintWithView(m_select);
    UIHelper::leadingConstraintToView(title, Anchor::leading(m_select), 12);
    UIHelper::trailingConstraintToView(title, Anchor::leading(arrow), -8);
    UIHelper::centerYConstraintToView(title, m_select, 0);
    UIHelper::topConstraintToView(arrow, Anchor::top(m_select), 10);
    Constraint *arrowX = UIHelper::leadingConstraintToView(arrow, Anchor::leading(m_select), 0);
    ResizeWatcher::watch(
        m_select, arrowX, [arrowX](const QRect &area) { arrowX->setConstant(area.width() * 0.95); });
}

void ClubVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // moreButtonTapped makes the button ignore the mouse to stop a second tap; coming back to this
    // screen makes it tappable again.
    m_select->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    scrollOuterWhileAboveTabs();
}

void ClubVC::scrollOuterWhileAboveTabs()
{
    if (!m_outer || !m_footerView)
        return;
    // Before its first layout the strip stands at 0, under the header still.
    const int footerY = m_footerView->y();
    // The tabs are locked and the outer area scrolls when the footer is not yet laid out (y at 0)
    // or the outer area is still above it. Otherwise the current hand-off state is left as it is.
    if (footerY <= 0 || m_outer->verticalScrollBar()->value() < footerY) {
        setTabsScrollEnabled(false);
        ScrollHandOff::of(m_outer)->setScrollEnabled(true);
    }
}

void ClubVC::setTabsScrollEnabled(bool enabled)
{
    // Only tabs whose views exist are touched, so this never forces a tab to load.
    if (m_clubDetailVC && m_clubDetailVC->isViewLoaded())
        ScrollHandOff::of(m_clubDetailVC->tableView())->setScrollEnabled(enabled);
    if (m_clubHotelsVC && m_clubHotelsVC->isViewLoaded())
        ScrollHandOff::of(m_clubHotelsVC->hotelsTableView())->setScrollEnabled(enabled);
}

void ClubVC::scrollViewDidScroll(int offset)
{
    if (!m_outer || !m_footerView)
        return;
    const int footerY = m_footerView->y();
    // The outer table ends at the tab strip, so reaching it is as far as
    // it goes.
    if (footerY > 0 && offset >= footerY) {
        ScrollHandOff::of(m_outer)->setScrollEnabled(false);
        if (m_outer->verticalScrollBar()->value() != footerY)
            m_outer->verticalScrollBar()->setValue(footerY);
        setTabsScrollEnabled(true);
    } else {
        setTabsScrollEnabled(false);
    }
}

void ClubVC::scrollViewDidReachTop(QAbstractScrollArea *)
{
    // When an inner table is back at its top, the outer area may scroll again.
    if (m_outer)
        ScrollHandOff::of(m_outer)->setScrollEnabled(true);
}

void ClubVC::checkHotelsAvailableForClub(const QString &clubId)
{
    // With no check set, the hotels segment is never added.
    if (!hotelCheck())
        return;
    const QPointer<ClubVC> screen(this);
    hotelCheck()(clubId, [screen](bool hasHotels) {
        // A screen off the stack may outlive its view until its deletion.
        if (screen && screen->m_segment && hasHotels && screen->m_segment->numberOfSegments() == 1)
            screen->m_segment->insertSegment(Localization::text(QStringLiteral("3984-HotelsTitle")), 1);
    });
}

ClubDetailViewController *ClubVC::clubDetailVC()
{
    view();
    return m_clubDetailVC;
}

ClubHotelsVC *ClubVC::clubHotelsVC()
{
    view();
    return m_clubHotelsVC;
}

void ClubVC::segmentChanged(int index)
{
    // Each tab is made on first selection; an index other than 0 or 1 changes nothing.
    if (index == 1)
        addClubHotelsListTabController();
    else if (index == 0)
        addClubDetailTabController();
}

void ClubVC::addClubDetailTabController()
{
    // The detail screen is made and adopted once; its settings and delegate are set again on every
    // switch.
    if (!m_clubDetailVC) {
        m_clubDetailVC = ClubDetailViewController::viewController();
        addChildViewController(m_clubDetailVC);
    }
    m_clubDetailVC->setIsFromGolfGuide(false);
    m_clubDetailVC->setCallingModule(m_callingModule);
    m_clubDetailVC->setData(data());
    m_clubDetailVC->setIsFavorites(true);
    m_clubDetailVC->setDelegate(this);
    showTab(m_clubDetailVC);
}

void ClubVC::addClubHotelsListTabController()
{
    if (!m_clubHotelsVC) {
        m_clubHotelsVC = ClubHotelsVC::viewController();
        // The hotels screen gets the club only when it is created.
        m_clubHotelsVC->setClubData(data());
        addChildViewController(m_clubHotelsVC);
    }
    m_clubHotelsVC->setDelegate(this);
    showTab(m_clubHotelsVC);
}

void ClubVC::showTab(ViewController *tab)
{
    // One tab's view in the container at a time; the tabs themselves stay.
    for (ViewController *other : { static_cast<ViewController *>(m_clubDetailVC.data()),
             static_cast<ViewController *>(m_clubHotelsVC.data()) }) {
        if (other && other != tab && other->isViewLoaded()) {
            m_container->layout()->removeWidget(other->view());
            other->view()->hide();
        }
    }
    QWidget *tabView = tab->view();
    // A view already in the container is not added twice.
    if (m_container->layout()->indexOf(tabView) < 0)
        m_container->layout()->addWidget(tabView);
    tabView->show();
    // The new tab starts locked while the outer area is above the strip.
    scrollOuterWhileAboveTabs();
}

void ClubVC::loadLogo()
{
    const ZRDataItem::Ptr club = data();
    const QString clubId = club->stringProperty(kId);
    // Favourites read the thumbnail file on disk without any network. An empty path or bytes that
    // do not decode give the default picture.
    if (m_isFavorites) {
        const QString path = DirectoryRecords::thumbnailPath(clubId);
        QPixmap picture;
        if (path.isEmpty() || !picture.loadFromData(PlainFile::read(path).bytes))
            picture = Image::named(QStringLiteral("thumbnail-default"));
        m_logo->setImage(picture);
        return;
    }
    // A picture already held in the club record is decoded in place, with the default picture if
    // decoding fails.
    if (ClubPictures::holdsPicture(club)) {
        const QImage image = ClubPictures::decode(ClubPictures::pictureBytes(club));
        m_logo->setImage(
            image.isNull() ? Image::named(QStringLiteral("thumbnail-default")) : QPixmap::fromImage(image));
        return;
    }
    const QString address = club->stringProperty(kThumbnail);
    // The address is copied to kThumbnailURL because a successful fetch below overwrites
    // kThumbnail with the picture's bytes.
    if (!address.isEmpty())
        club->addStringProperty(kThumbnailURL, address);
    m_loadingLogo = true;
    // The overlay may be gone by the time the reply arrives, so it is watched through a QPointer.
    QPointer<ProgressOverlay> overlay = ProgressOverlay::showOn(view());
    const QPointer<ClubVC> screen(this);
    const bool started = Executor::shared().run(
        [address, screen, overlay, club](const StopToken &stop) {
            // An empty address fetches nothing; the empty bytes fail to decode, so the default
            // picture shows, still set on the main thread.
            const QByteArray bytes = address.isEmpty() ? QByteArray() : ClubPictures::fetch(address, stop);
            MainQueue::async([screen, overlay, bytes, club] {
                // The overlay is hidden even when the screen is already gone.
                if (overlay)
                    overlay->hideOverlay();
                if (!screen)
                    return;
                screen->m_loadingLogo = false;
                // A screen off the stack may outlive its view until its deletion.
                if (!screen->m_logo)
                    return;
                const QImage image = ClubPictures::decode(bytes);
                if (image.isNull()) {
                    screen->m_logo->setImage(Image::named(QStringLiteral("thumbnail-default")));
                } else {
                    screen->m_logo->setImage(QPixmap::fromImage(image));
                    club->addObjectProperty(kThumbnail, bytes);
                }
                // The signal is emitted after either outcome, default or fetched picture.
                Q_EMIT screen->logoLoaded();
            });
        },
        m_stop.token());
    // If the executor refuses the work, the flag, the overlay and the logo are settled at once
    // with the default picture.
    if (!started) {
        m_loadingLogo = false;
        if (overlay)
            overlay->hideOverlay();
        m_logo->setImage(Image::named(QStringLiteral("thumbnail-default")));
    }
}

ZRDataItem::Ptr ClubVC::getClubPlaceDetails() const
{
    return ClubSelection::favouriteCoursesOf(data() ? data()->stringProperty(kId) : QString());
}

void ClubVC::moreButtonTapped()
{
    // A tap counts only while the button takes mouse events and no download runs. Making it ignore
    // the mouse at once blocks a second tap until viewWillAppear.
    if (m_select->testAttribute(Qt::WA_TransparentForMouseEvents) || m_downloading)
        return;
    m_select->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const ZRDataItem::Ptr club = data();
    // Favourites skip the download and go straight to the stored courses.
    if (m_isFavorites) {
        gotoChoosePlace(getClubPlaceDetails());
        return;
    }
    m_downloading = true;
    activity()->startAnimating();
    const int module = m_callingModule;
    // The download runs with this screen's stop token. gotoChoosePlace runs on the main thread
    // only while the screen exists.
    const bool started = ClubSelection::startDownload(
        this, m_stop.token(), club, module,
        [club, module](const StopToken &stop) { return ClubDownloader::download(club, module, stop); },
        [this](const ZRDataItem::Ptr &courses) { gotoChoosePlace(courses); });
    if (!started) {
        m_downloading = false;
        activity()->stopAnimating();
    }
}

void ClubVC::gotoChoosePlace(const ZRDataItem::Ptr &courses)
{
    // Both paths end here; the favourites path never set these, so clearing them changes nothing
    // for it.
    m_downloading = false;
    activity()->stopAnimating();
    ClubSelection::openCourseChoice(this, courses, m_callingModule, m_isFavorites);
}
