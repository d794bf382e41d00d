/*
 * Hub screen of the club directory. It has buttons that push the favourites, keyword search,
 * nearby, country/region and downloaded-courses screens, plus a button that refreshes the
 * downloaded courses. setupiOS7 lays the buttons out by hand on every resize and appearance. It
 * shows the favourites and courses buttons only when their stores hold records, which is why
 * viewDidLoad loads both stores first. On each appearance the screen updates the watch's GPS state
 * and the archive button, and checks the network after a delay. After the first load it may ask
 * about units.
 */
#include "SCPlaceVC.h"

#include "ActivityIndicator.h"
#include "AlertController.h"
#include "AppState.h"
#include "AppTableViewController.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "ClubCountryVC.h"
#include "ClubListViewController.h"
#include "DeviceInfo.h"
#include "DirectoryKeys.h"
#include "DirectoryScreens.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ResizeWatcher.h"
#include "RowButton.h"
#include "SCClubFavoritesDC.h"
#include "SCClubFavoritesVC.h"
#include "SCNearestPlaceVC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlaceFavoritesVC.h"
#include "SCPlaceMapController.h"
#include "SCPlaceServerVC.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "ShellServices.h"
#include "UnitCheck.h"
#include "WatchLink.h"
#include "ZRNetworkUtility.h"
#include "ZRSettings.h"

#include <QTimer>

using namespace DirectoryKeys;

namespace {

// Row height shared by every button in the hand layout.
constexpr int kButtonHeight = 45;
constexpr int kTitleTop = 16;
constexpr int kTitleHeight = 44;

} // namespace

SCPlaceVC::SCPlaceVC(QObject *parent)
    : AppViewController(parent)
{ }

SCPlaceVC::~SCPlaceVC()
{
    // The sync observer captures this screen, so it is removed before the screen goes.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SCPlaceVC::registerModuleScreen()
{
    ModuleScreens::registerScreen(QStringLiteral("SCPlace"), [](const QVariantMap &options) {
        // A caller that passes no "callingModule" gets module 1.
        return create(options.value(QStringLiteral("callingModule"), 1).toInt());
    });
    ClubListViewController::registerModuleScreen();
}

SCPlaceVC *SCPlaceVC::create(int callingModule)
{
    auto *hub = new SCPlaceVC;
    hub->setCallingModule(callingModule);
    return hub;
}

Label *SCPlaceVC::lblTitle()
{
    // view() runs viewDidLoad when needed, so the button exists when this returns.
    view();
    return m_title;
}

RowButton *SCPlaceVC::favoritesButton()
{
    view();
    return m_favorites;
}

RowButton *SCPlaceVC::dbButton()
{
    view();
    return m_keyword;
}

RowButton *SCPlaceVC::searchLocallyButton()
{
    view();
    return m_nearby;
}

RowButton *SCPlaceVC::showMapButton()
{
    view();
    return m_map;
}

RowButton *SCPlaceVC::countryRegionButton()
{
    view();
    return m_countryRegion;
}

RowButton *SCPlaceVC::favouriteCoursesButton()
{
    view();
    return m_favouriteCourses;
}

Button *SCPlaceVC::syncButton()
{
    view();
    return m_sync;
}

RowButton *SCPlaceVC::mainButton(const QString &name, const QString &icon, const QString &titleKey)
{
    // Each button belongs to the root view, and its place is set later by setupiOS7.
    auto *button = new RowButton(view());
    button->setObjectName(name);
    button->setupValuesWithIconImage(icon, QStringLiteral("arrow_right_blue"), Localization::text(titleKey));
    button->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    button->lblTitle()->setTextColor(Qt::black);
    return button;
}

void SCPlaceVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("SCPlace"));
    AppTableViewController::insertBlurredBackground(this);
    // Both stores are loaded before any layout, because setupiOS7 reads their record counts.
    SCPlaceFavoritesDC::sharedInstanceOf().load();
    SCClubFavoritesDC::sharedInstanceOf().load();

    m_favorites = mainButton(QStringLiteral("favoritesButton"), QStringLiteral("scplace_favorites"),
        QStringLiteral("3832-ButtonTextFromPersonalCourseList"));
    connect(m_favorites, &RowButton::clicked, this, &SCPlaceVC::chooseFromFavorites);
    m_keyword = mainButton(QStringLiteral("dbButton"), QStringLiteral("scplace_keyword"),
        QStringLiteral("3828-ButtonTextKeyword"));
    connect(m_keyword, &RowButton::clicked, this, &SCPlaceVC::chooseFromDatabase);
    m_nearby = mainButton(QStringLiteral("searchLocallyButton"), QStringLiteral("scplace_nearby"),
        QStringLiteral("3831-ButtonTextGolfCourseInTheArea"));
    connect(m_nearby, &RowButton::clicked, this, &SCPlaceVC::chooseFromNearestClubs);
    // The map of nearby clubs is never offered.
    m_map = mainButton(QStringLiteral("showMapButton"), QStringLiteral("scplace_map"),
        QStringLiteral("3830-ButtonTextShowOnMap"));
    connect(m_map, &RowButton::clicked, this, &SCPlaceVC::showOnMap);
    // setupiOS7 hides the button again on each layout.
    m_map->hide();
    m_countryRegion = mainButton(QStringLiteral("countryRegionButton"), QStringLiteral("scplace_country"),
        QStringLiteral("3829-ButtonTextCountryRegion"));
    connect(m_countryRegion, &RowButton::clicked, this, &SCPlaceVC::chooseFromCountryRegion);
    m_favouriteCourses = mainButton(QStringLiteral("favouriteCoursesButton"),
        QStringLiteral("scplace_courses"), QStringLiteral("3833-ButtonTextMyCourses"));
    connect(m_favouriteCourses, &RowButton::clicked, this, &SCPlaceVC::chooseFromFavouriteCourses);

    m_sync = new Button(root);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setTitle(Localization::text(QStringLiteral("223-ButtonPersonalListUpdate")));
    m_sync->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_sync->setTitleColor(QColor(0, 122, 255));
    // 0.9 × 255 = 229.5, which int() truncates to 229.
    m_sync->setBackgroundColor(QColor(255, 255, 255, int(0.9 * 255)));
    connect(m_sync, &Button::clicked, this, &SCPlaceVC::syncFavorites);

    m_title = new Label(Localization::text(QStringLiteral("3827-TextSearchSelectClub")), root);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    m_title->setTextColor(Qt::white);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setNumberOfLines(2);
    m_title->setWordWrap(true);

    // Each resize of the root view redoes the whole layout.
    ResizeWatcher::watch(root, this, [this](const QRect &) { setupiOS7(); });
    if (NavigationController *navigation = navigationController())
        navigation->navigationBar()->setTintColor(QColor(0, 122, 255));
    // The alert needs the screen on its navigation stack, which follows the
    // load.
    QTimer::singleShot(0, this, [this] { setUnitSetting(); });
}

bool SCPlaceVC::setUnitSetting()
{
    // No alert when UnitCheck reports false; otherwise the alert is shown and true is returned.
    if (!UnitCheck::setUnitSetting(ZRSettings::sharedInstanceOf(), UnitCheck::packagedCountryList(),
            DeviceInfo::current().countryCode))
        return false;
    showUnitAlert();
    return true;
}

void SCPlaceVC::showUnitAlert()
{
    // The alert may outlive the screen, so the callback holds a QPointer and does nothing once the
    // screen is gone.
    const QPointer<SCPlaceVC> hub(this);
    AlertController *alert = UnitCheck::unitAlert([hub] {
        if (!hub)
            return;
        // Settings open from the navigation controller when there is one, and from this screen
        // otherwise.
        UnitCheck::presentSettings(hub->navigationController()
                ? static_cast<ViewController *>(hub->navigationController())
                : static_cast<ViewController *>(hub.data()));
    });
    // When the alert cannot be shown, nobody else holds it, so it is deleted here.
    if (!alert->presentOnTop(true))
        delete alert;
}

void SCPlaceVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    setupiOS7();
}

// Worked example at width 320 with favourites but no courses: title at (16,16,288,44); favourites
// at y 84; keyword at 137; nearby at 190; country at 243; sync at 320; spinner at (140,381).
void SCPlaceVC::setupiOS7()
{
    QWidget *root = view();
    const int width = root->width();
    m_title->setGeometry(16, kTitleTop, std::max(0, width - 32), kTitleHeight);
    const int headingBottom = kTitleTop + kTitleHeight;
    // At least one record shows the favourites button and adds its 24-point gap.
    const bool hasFavourites = SCClubFavoritesDC::sharedInstanceOf().numberOfRecords() >= 1;
    int y = headingBottom;
    m_favorites->setVisible(hasFavourites);
    if (hasFavourites) {
        y += 24;
        m_favorites->setGeometry(0, y, width, kButtonHeight);
        y += kButtonHeight;
    }
    y += 8;
    m_keyword->setGeometry(0, y, width, kButtonHeight);
    y += kButtonHeight + 8;
    m_nearby->setGeometry(0, y, width, kButtonHeight);
    y += kButtonHeight + 8;
    m_countryRegion->setGeometry(0, y, width, kButtonHeight);
    y += kButtonHeight;
    // The downloaded courses, once there are any.
    const bool hasCourses = SCPlaceFavoritesDC::sharedInstanceOf().numberOfRecords() >= 1;
    m_favouriteCourses->setVisible(hasCourses);
    if (hasCourses) {
        y += 8;
        m_favouriteCourses->setGeometry(0, y, width, kButtonHeight);
        y += kButtonHeight;
    }
    // The sync button always stays 32 points below the last button shown.
    y += 32;
    m_sync->setGeometry(0, y, width, kButtonHeight);
    m_map->hide();
    // A 40 × 40 spinner centred 16 points under the sync button.
    activity()->setGeometry(width / 2 - 20, y + kButtonHeight + 16, 40, 40);
}

void SCPlaceVC::viewDidAppear(bool animated)
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    // This runs before the base call. With a watch app and no course, or a course whose GPS is
    // off, the first-call flag is reset and the watch is told GPS is inactive.
    if (AppState::shared().isTargetHasWatchApp && (!course || course->integerProperty(kGpsActive) == 0)) {
        AppState::shared().isFirstCallMade = false;
        if (const auto watch = ShellServices::shared().watch())
            watch->sendGpsIsInactive(true);
    }
    AppViewController::viewDidAppear(animated);
    // The archive button appears only for module 1 with archived rounds, and is removed otherwise
    // so it does not linger from an earlier appearance.
    if (m_callingModule == 1 && SCRoundArchiveDC::sharedInstanceOf().numberOfRecords() > 0) {
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            Localization::text(QStringLiteral("82-SCArchive")), [this] { showArchive(); }, this));
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    // The network check runs 200 ms after each appearance.
    QTimer::singleShot(200, this, &SCPlaceVC::loadSCMethod);
}

void SCPlaceVC::loadSCMethod()
{
    GoogleAnalytics::tagScreen(
        QStringLiteral("Scorecard - Favorites, download, Nearby & Update course screen"));
    // The view may have gone with its window before the delay ran out.
    if (m_keyword)
        m_keyword->setEnabled(ZRNetworkUtility::isNetworkAvailable());
}

void SCPlaceVC::chooseFromDatabase()
{
    NavigationController *navigation = navigationController();
    // Every push needs a navigation controller; without one the tap does nothing.
    if (!navigation)
        return;
    auto *search = new SCPlaceServerVC;
    search->setCallingModule(m_callingModule);
    navigation->pushViewController(search, true);
}

void SCPlaceVC::chooseFromFavorites()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *favourites = new SCClubFavoritesVC;
    favourites->setCallingModule(m_callingModule);
    // The favourites screen itself is the connection's context, so the link ends with it; the club
    // opens with true as the last argument.
    connect(favourites, &SCClubFavoritesVC::clubSelected, favourites,
        [favourites](const ZRDataItem::Ptr &club, int module) {
            DirectoryScreens::openClub(favourites, club, module, true);
        });
    navigation->pushViewController(favourites, true);
}

void SCPlaceVC::chooseFromNearestClubs()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *nearby = new SCNearestPlaceVC;
    nearby->setCallingModule(m_callingModule);
    nearby->setTitle(Localization::text(QStringLiteral("3831-ButtonTextGolfCourseInTheArea")));
    navigation->pushViewController(nearby, true);
}

void SCPlaceVC::chooseFromCountryRegion()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *countries = new ClubCountryVC;
    countries->setCallingModule(m_callingModule);
    navigation->pushViewController(countries, true);
}

void SCPlaceVC::chooseFromFavouriteCourses()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *courses = new SCPlaceFavoritesVC;
    courses->setCallingModule(m_callingModule);
    navigation->pushViewController(courses, true);
}

void SCPlaceVC::showOnMap()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *map = new SCPlaceMapController;
    // Mode 2 takes no club item; the map finds the nearby clubs itself.
    map->setDisplayAnnotation(2);
    navigation->pushViewController(map, true);
}

void SCPlaceVC::showArchive()
{
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(ModuleScreens::create(QStringLiteral("SCRoundArchive")), true);
}

void SCPlaceVC::syncFavorites()
{
    GoogleAnalytics::tagEvent(
        QStringLiteral("Update my course list"), DirectoryScreens::moduleAction(m_callingModule));
    // The observer is added only once per sync, so repeated taps do not register it twice, while
    // each tap still asks for a full update.
    if (!m_syncing) {
        m_syncing = true;
        NotificationCenter::defaultCenter().addObserver(
            this, kServerSyncDoneNotification, [this](const Notification &) { syncFinished(); });
    }
    SCPlaceFavoritesDC::sharedInstanceOf().updateAll();
    activity()->startAnimating();
}

void SCPlaceVC::syncFinished()
{
    // Clears the flag so the next tap registers the observer again.
    m_syncing = false;
    NotificationCenter::defaultCenter().removeObserver(this, kServerSyncDoneNotification);
    activity()->stopAnimating();
}
