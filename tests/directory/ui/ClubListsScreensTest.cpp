/*
 * Drives the directory's club-list screens end to end, in a real window against the test directory
 * service. It covers the hub's path from countries through regions to a club list, the naming and
 * ordering of countries in every app language, failed, empty and map-supplied lists, and stored
 * favourite courses with their module-dependent refusals. Each test builds a Window whose root is
 * a NavigationController and pushes screens onto it. It then waits with runEventsUntil until
 * loading ends before checking rows, buttons, sent requests and saved screenshots. SetUp must run
 * before any screen opens, and TearDown restores English, because several tests switch language.
 */
#include "../../scorecard/CourseFixture.h"
#include "AlertController.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "ClubCountryVC.h"
#include "ClubListViewController.h"
#include "ClubVC.h"
#include "DirectoryTestSupport.h"
#include "HotelList.h"
#include "Label.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RowButton.h"
#include "SCClubFavoriteCellList.h"
#include "SCPlaceDownloadVC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlaceFavoritesVC.h"
#include "SCPlaceVC.h"
#include "SCRoundDC.h"
#include "ScreenShot.h"
#include "ServerRequest.h"
#include "TableViewCell.h"
#include "Window.h"
#include "ZRDataTableViewCell.h"
#include "ZRSettings.h"
#include "ZRTableView.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QLocale>
#include <QPointer>

namespace {

// Builds a favourite-course record for the shared store, with "1" or "0" strings for GPS and
// scorecard data, which the favourite tests use to get bracketed titles and refusals. The official
// name comes from the id (for example "901" gives "Sample Club 901"), and every record gets the
// same club id, 77.
ZRDataItem::Ptr course(const QString &id, const QString &name, const QString &gps, const QString &scorecard)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", id);
    record->addStringProperty("name", name);
    record->addStringProperty("full_official_name", "Sample Club " + id);
    record->addStringProperty("$clubid$", "77");
    record->addStringProperty("gps_active", gps);
    record->addStringProperty("scorecard_active", scorecard);
    return record;
}

} // namespace

// The hub's ways to the clubs of a country and to the downloaded courses.
class ClubListsScreensTest : public DirectoryServiceTest
{
protected:
    // Turning animations off lets pushes and pops finish within a single processEvents call, so
    // top() sees the new screen right after a tap.
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        // A fatal failure in the base setup means the shared server may be unusable, so the
        // overrides below, which read s_server, are skipped.
        if (HasFatalFailure())
            return;
        Animations::setEnabled(false);
        ZRSettings::sharedInstanceOf()->addStringProperty("unitSetting", "Meter");
        // The club screens opened here ask the sample hotel list.
        AppConfig::shared().setOverride(
            HotelSettings::kUrl, s_server->baseUrl() + "/hotels/test/hotels3.json");
    }
    // Deleting the window takes every pushed screen with it. processEvents then runs deferred
    // deletions before the base teardown, and English is restored because some tests switch to
    // German or loop through every language.
    void TearDown() override
    {
        delete m_window;
        QApplication::processEvents();
        Localization::shared().setLanguage("en");
        DirectoryServiceTest::TearDown();
    }

    // A placeholder ViewController sits under the hub as the stack's root, so
    // popToRootViewController and "back to the start" land there and leave a stack of size 1. The
    // module number is handed to the hub, and the tests use 1 and 2.
    SCPlaceVC *showHub(int module)
    {
        m_window = new Window;
        m_window->setRootViewController(new NavigationController(new ViewController));
        m_window->makeKeyAndVisible();
        SCPlaceVC *hub = SCPlaceVC::create(module);
        navigation()->pushViewController(hub, false);
        QApplication::processEvents();
        return hub;
    }

    // Returns null unless a window with a NavigationController root exists, so each test calls
    // showHub or builds the same window itself first.
    NavigationController *navigation() const
    {
        return qobject_cast<NavigationController *>(m_window->rootViewController());
    }

    // Returns null when the top screen is not a T, which lets the tests assert that a tap really
    // pushed the expected screen.
    template <typename T> T *top() const { return qobject_cast<T *>(navigation()->topViewController()); }

    // Uses the top-most controller rather than the navigation stack's top, so a presented alert is
    // found over the screen that raised it.
    AlertController *alert() const
    {
        return qobject_cast<AlertController *>(m_window->topMostViewController());
    }

    // A QPointer becomes null if the window is destroyed elsewhere, and TearDown's delete of a
    // null pointer does nothing.
    QPointer<Window> m_window;
};

TEST_F(ClubListsScreensTest, CountryThenRegionListsTheRegionsClubs)
{
    SCPlaceVC *hub = showHub(1);
    EXPECT_TRUE(hub->countryRegionButton()->isVisible());
    hub->countryRegionButton()->click();
    auto *countries = top<ClubCountryVC>();
    ASSERT_TRUE(countries);
    // The country list loads asynchronously, so names() is only compared after isLoading turns
    // false.
    ASSERT_TRUE(runEventsUntil([countries] { return !countries->isLoading(); }));
    // Every country of the sample clubs, sorted by the service.
    EXPECT_EQ(countries->names(),
        QStringList({ "Austria", "Denmark", "England", "Germany", "Ireland", "Netherlands", "Scotland",
            "Sweden", "Switzerland", "Vietnam" }));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubCountryVC").isEmpty());

    // Taps by the index of the name rather than a fixed row, so the tap follows the list's order.
    countries->tableView()->tapRow(countries->names().indexOf("Germany"));
    auto *regions = top<ClubCountryVC>();
    // Choosing a country pushes a second ClubCountryVC that lists regions, so it must differ from
    // the country screen.
    ASSERT_TRUE(regions && regions != countries);
    ASSERT_TRUE(runEventsUntil([regions] { return !regions->isLoading(); }));
    // The first row is the localized "all regions" entry, and the regions follow it.
    EXPECT_EQ(regions->names(),
        QStringList(
            { Localization::text("CountryRegion-AllRegions"), "Lower Saxony", "North Rhine-Westphalia" }));

    // Row 2 is North Rhine-Westphalia: row 0 is "all regions" and row 1 is Lower Saxony.
    regions->tableView()->tapRow(2);
    auto *clubs = top<ClubListViewController>();
    ASSERT_TRUE(clubs);
    // The map button stays disabled while the clubs load and is enabled once they are in.
    EXPECT_FALSE(clubs->mapButton()->isEnabled());
    ASSERT_TRUE(runEventsUntil([clubs] { return !clubs->isLoading(); }));
    EXPECT_TRUE(clubs->mapButton()->isEnabled());
    EXPECT_FALSE(clubs->emptyListInfo()->isVisible());
    ASSERT_EQ(clubs->tableView()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row) {
        auto *cell = qobject_cast<SCClubFavoriteCellList *>(clubs->tableView()->cellForRow(row));
        names << cell->clubName()->text();
        // The club's logo, or the default one.
        EXPECT_TRUE(runEventsUntil([cell] { return cell->logoClubId() == cell->clubId(); }));
    }
    EXPECT_EQ(
        names, QStringList({ "Golf & Country Club Lindenhof (Sample)", "Golfclub Am Rhein (Beispiel)" }));
    // Country and region go as values of their own.
    EXPECT_TRUE(rawRequests().contains(
        suite() + "api/getClubsByParam.php?sCountryName=Germany&sRegionName=North%20Rhine-Westphalia"));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubListViewController").isEmpty());

    // A row opens the club screen, as from the club guide.
    clubs->tableView()->tapRow(0);
    auto *clubScreen = top<ClubVC>();
    ASSERT_TRUE(clubScreen);
    EXPECT_TRUE(clubScreen->isFromGolfGuide());
    EXPECT_EQ(clubScreen->data()->stringProperty("id"), "1044");
    // Popping without animation still needs an event pass before the list underneath is used
    // again.
    navigation()->popViewController(false);
    QApplication::processEvents();

    // A row's menu opens the club's preview before download.
    auto *cell = clubs->tableView()->cellForRow(1);
    ASSERT_TRUE(cell);
    // The preview is reached through the cell's action found by object name, not through a tap on
    // the row.
    auto *preview = cell->findChild<QAction *>("previewAction");
    ASSERT_TRUE(preview);
    preview->trigger();
    auto *previewScreen = top<SCPlaceDownloadVC>();
    ASSERT_TRUE(previewScreen);
    EXPECT_EQ(previewScreen->data()->stringProperty("id"), "1053");
    // The preview carries the module the hub was opened with, 1 here.
    EXPECT_EQ(previewScreen->callingModule(), 1);
    navigation()->popViewController(false);

    // "All regions" asks for the country alone.
    navigation()->popViewController(false);
    QApplication::processEvents();
    regions->tableView()->tapRow(0);
    auto *all = top<ClubListViewController>();
    ASSERT_TRUE(all);
    ASSERT_TRUE(runEventsUntil([all] { return !all->isLoading(); }));
    // Country alone returns three clubs: the two of North Rhine-Westphalia plus one more.
    EXPECT_EQ(all->tableView()->rowCount(), 3);
    EXPECT_TRUE(rawRequests().contains(suite() + "api/getClubsByParam.php?sCountryName=Germany"));

    // The language is switched before the screen is built, so its texts and the report button come
    // out in German; the country is set before the push.
    Localization::shared().setLanguage("de");
    auto *german = new ClubListViewController;
    german->setCountryName("Switzerland");
    german->setTitle("Switzerland");
    navigation()->pushViewController(german, false);
    ASSERT_TRUE(runEventsUntil([german] { return !german->isLoading(); }));
    // Waits for the first cell's logo as well, so the screenshot shows the loaded logo.
    ASSERT_TRUE(runEventsUntil([german] {
        auto *cell = qobject_cast<SCClubFavoriteCellList *>(german->tableView()->cellForRow(0));
        return cell && cell->logoClubId() == cell->clubId();
    }));
    EXPECT_EQ(
        german->reportButton()->lblTitle()->text(), Localization::text("3834-ButtonTextMissingClubReport"));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubListViewController-de").isEmpty());
    auto *germanCountries = new ClubCountryVC;
    navigation()->pushViewController(germanCountries, false);
    ASSERT_TRUE(runEventsUntil([germanCountries] { return !germanCountries->isLoading(); }));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubCountryVC-de").isEmpty());
}

// The directory names its countries in English; the list shows them as
// the app's language names them, in that language's order ("Écosse" among
// the E in French, "Österrike" last in Swedish), and asks the directory by
// the English name. Every language.
TEST_F(ClubListsScreensTest, CountriesAreNamedAndOrderedInTheAppsLanguage)
{
    // The sample clubs' countries and their codes.
    const QList<QPair<QString, QString>> countries { { "Austria", "AT" }, { "Denmark", "DK" },
        { "England", "GB-ENG" }, { "Germany", "DE" }, { "Ireland", "IE" }, { "Netherlands", "NL" },
        { "Scotland", "GB-SCT" }, { "Sweden", "SE" }, { "Switzerland", "CH" }, { "Vietnam", "VN" } };
    // Three orders written out by hand.
    const QMap<QString, QStringList> byHand {
        { "fr",
            { "Allemagne", "Angleterre", "Autriche", "Danemark", "Écosse", "Irlande", "Pays-Bas", "Suède",
                "Suisse", "Viêt Nam" } },
        { "de",
            { "Dänemark", "Deutschland", "England", "Irland", "Niederlande", "Österreich", "Schottland",
                "Schweden", "Schweiz", "Vietnam" } },
        { "sv",
            { "Danmark", "England", "Irland", "Nederländerna", "Schweiz", "Skottland", "Sverige", "Tyskland",
                "Vietnam", "Österrike" } },
    };
    m_window = new Window;
    m_window->setRootViewController(new NavigationController(new ViewController));
    m_window->makeKeyAndVisible();
    // Loops over every app language; SCOPED_TRACE names the language in any failure inside the
    // loop.
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        auto *list = new ClubCountryVC;
        navigation()->pushViewController(list, false);
        ASSERT_TRUE(runEventsUntil([list] { return !list->isLoading(); }));
        QStringList expected;
        for (const auto &[english, code] : countries) {
            // Builds the expected names from the app's own translations of the country codes, and
            // requires a name other than the bare key for each.
            const QString name = Localization::text("Region-" + code);
            ASSERT_NE(name, "Region-" + code);
            expected.append(name);
        }
        // The expected order comes independently from a collator for that language. For example,
        // French places "Écosse" between "Danemark" and "Irlande".
        QCollator collator { QLocale(language) };
        std::sort(expected.begin(), expected.end(),
            [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        EXPECT_EQ(list->names(), expected);
        // The hand-written orders also catch a mistake shared by the collator and the screen.
        if (byHand.contains(language)) {
            EXPECT_EQ(list->names(), byHand.value(language));
        }
        // Shown rows as listed.
        ASSERT_EQ(list->tableView()->rowCount(), int(expected.size()));
        EXPECT_EQ(list->tableView()->cellForRow(0)->textLabel()->text(), expected.first());
        if (language == "fr" || language == "en" || language == "de") {
            EXPECT_FALSE(ScreenShot::save(m_window, "ClubCountryVC_Names-" + language).isEmpty());
        }
        // Germany in this language opens its regions, asked for in English.
        const QString germany = Localization::text("Region-DE");
        // Germany is found under its name in the current language, while the request below must
        // still use the English "Germany".
        list->tableView()->tapRow(int(list->names().indexOf(germany)));
        auto *regions = top<ClubCountryVC>();
        ASSERT_TRUE(regions && regions != list);
        EXPECT_EQ(regions->title(), germany);
        ASSERT_TRUE(runEventsUntil([regions] { return !regions->isLoading(); }));
        // The first row, the localized "all regions" text, is skipped; the region names come from
        // the directory unchanged.
        EXPECT_EQ(regions->names().mid(1), QStringList({ "Lower Saxony", "North Rhine-Westphalia" }));
        EXPECT_TRUE(rawRequests().contains(suite() + "api/getRegionList.php?sCountryName=Germany"));
        // Row 0 ("all regions") opens the club list titled with the localized country name.
        regions->tableView()->tapRow(0);
        auto *clubs = top<ClubListViewController>();
        ASSERT_TRUE(clubs);
        EXPECT_EQ(clubs->title(), germany);
        ASSERT_TRUE(runEventsUntil([clubs] { return !clubs->isLoading(); }));
        // Going back to the root placeholder before the next language leaves a single fresh
        // country list on the stack each time.
        navigation()->popToRootViewController(false);
        QApplication::processEvents();
    }
}

TEST_F(ClubListsScreensTest, AFailedOrEmptyListSaysNoClubs)
{
    showHub(1);
    // The service fails: the list says so, and the map button still works.
    ASSERT_TRUE(control("wrongContent", "getClubsByParam"));
    auto *failed = new ClubListViewController;
    failed->setCountryName("Germany");
    navigation()->pushViewController(failed, false);
    ASSERT_TRUE(runEventsUntil([failed] { return !failed->isLoading(); }));
    EXPECT_TRUE(failed->emptyListInfo()->isVisible());
    EXPECT_EQ(failed->emptyListInfo()->text(), Localization::text("3907-NoParking"));
    EXPECT_EQ(failed->tableView()->rowCount(), 0);
    // Even after a failure, the map button is enabled once loading ends.
    EXPECT_TRUE(failed->mapButton()->isEnabled());

    // Clubs handed over by the map (through the screen registry): an empty
    // list says so; the map button goes back to the screen below.
    SCPlaceVC::registerModuleScreen();
    // Recorded before the push so the map button's effect can be checked by comparing stack tops.
    ViewController *below = navigation()->topViewController();
    auto *handed = qobject_cast<ClubListViewController *>(ModuleScreens::create("ClubListView",
        { { "displayAnnotation", 2 }, { "clubItems", QVariant::fromValue(ZRDataItem::create()) } }));
    ASSERT_TRUE(handed);
    navigation()->pushViewController(handed, false);
    QApplication::processEvents();
    EXPECT_TRUE(handed->emptyListInfo()->isVisible());
    EXPECT_EQ(handed->tableView()->rowCount(), 0);
    // For a list handed over this way, the map button pops back instead of showing a map.
    handed->mapButton()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(navigation()->topViewController(), below);

    // The map's clubs are listed as given, without a request.
    ASSERT_TRUE(server().reset());
    const ZRDataItem::Ptr clubs = ServerRequest::sharedInstanceOf().getListOfClubs("Golfclub", 1);
    ASSERT_TRUE(clubs && clubs->numberOfChilds() > 1);
    auto *given = qobject_cast<ClubListViewController *>(ModuleScreens::create(
        "ClubListView", { { "displayAnnotation", 2 }, { "clubItems", QVariant::fromValue(clubs) } }));
    ASSERT_TRUE(given);
    navigation()->pushViewController(given, false);
    QApplication::processEvents();
    // The given list shows one row per child of the handed item.
    EXPECT_EQ(given->tableView()->rowCount(), clubs->numberOfChilds());
    EXPECT_FALSE(given->emptyListInfo()->isVisible());
    EXPECT_EQ(server().requestedPaths("/directory/Quarn-App-Suite/api/").size(), 0);
    // Removes the registration so later tests start without the module screen.
    ModuleScreens::reset();
}

TEST_F(ClubListsScreensTest, FavouriteCoursesGoToTheRoundByModule)
{
    // Module 2 is the GPS module in this test; the favourite checks below depend on it.
    SCPlaceVC *hub = showHub(2);
    // Without downloaded courses the hub does not offer them.
    EXPECT_FALSE(hub->favouriteCoursesButton()->isVisible());

    // The favourites store is shared, so records added here are what the hub and the list read.
    SCPlaceFavoritesDC &store = SCPlaceFavoritesDC::sharedInstanceOf();
    ASSERT_TRUE(store.addRecord(course("901", "Alder", "1", "1")));
    ASSERT_TRUE(store.addRecord(course("902", "birch", "0", "1")));
    ASSERT_TRUE(store.addRecord(course("903", "Cedar", "1", "0")));
    // A push and pop make the hub reappear, and only then does it recheck the store and show the
    // favourites button.
    navigation()->pushViewController(new ViewController, false);
    navigation()->popViewController(false);
    QApplication::processEvents();
    ASSERT_TRUE(hub->favouriteCoursesButton()->isVisible());
    hub->favouriteCoursesButton()->click();
    auto *screen = top<SCPlaceFavoritesVC>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->callingModule(), 2);
    ASSERT_EQ(screen->tableView()->rowCount(), 3);
    QStringList titles;
    for (int row = 0; row < 3; ++row) {
        auto *cell = qobject_cast<ZRDataTableViewCell *>(screen->tableView()->cellForRow(row));
        ASSERT_TRUE(cell);
        titles << cell->titleLabel()->text();
    }
    // Sorted by name; a course lacking GPS or scorecard data in brackets.
    EXPECT_EQ(titles, QStringList({ "Alder", "(birch)", "(Cedar)" }));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceFavoritesVC").isEmpty());

    // The GPS module refuses a course without GPS data and stays.
    screen->tableView()->tapRow(1);
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("89-GPSDataOfPlaceIsInactive"));
    // Closing the alert leaves the list on top and no course chosen for a round.
    alert()->tapButton(0, false);
    EXPECT_EQ(top<SCPlaceFavoritesVC>(), screen);
    EXPECT_FALSE(SCRoundDC::sharedInstanceOf().course());

    // ... but takes one without a scorecard, and goes back to the start.
    screen->tableView()->tapRow(2);
    QApplication::processEvents();
    ASSERT_TRUE(SCRoundDC::sharedInstanceOf().course());
    EXPECT_EQ(SCRoundDC::sharedInstanceOf().course()->stringProperty("id"), "903");
    // After choosing, the stack is back to the root placeholder alone.
    EXPECT_EQ(navigation()->viewControllers().size(), 1);
}

TEST_F(ClubListsScreensTest, FavouriteCoursesInTheScorecardAndDuringARound)
{
    SCPlaceFavoritesDC &store = SCPlaceFavoritesDC::sharedInstanceOf();
    // Added out of order; sorted by name, birch is row 0 and Cedar is row 1.
    ASSERT_TRUE(store.addRecord(course("903", "Cedar", "1", "0")));
    ASSERT_TRUE(store.addRecord(course("902", "birch", "0", "1")));
    // Set before the hub is built, so the favourite list and its screenshot are in German.
    Localization::shared().setLanguage("de");
    SCPlaceVC *hub = showHub(1);
    hub->favouriteCoursesButton()->click();
    auto *screen = top<SCPlaceFavoritesVC>();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceFavoritesVC-de").isEmpty());

    // The scorecard refuses a course without a scorecard.
    screen->tableView()->tapRow(1);
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("88-ScorecardDataOfPlaceIsInactive"));
    alert()->tapButton(0, false);

    // A round under way keeps its course.
    CourseFixture::writeScorecard("4201",
        { CourseFixture::tee("HINTERE_ABSCHLAEGE_HERREN", "Yellow", CourseFixture::holes(18, 1, 18)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(CourseFixture::courseRecord("4201", "42", "Forty-Two"));
    round.startRound();
    ASSERT_TRUE(round.hasStartedRound());
    // With a round started, picking birch raises a course-selection alert instead of switching
    // courses.
    screen->tableView()->tapRow(0);
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("3742-TextCourseSelectionAlert"));
    alert()->tapButton(0, false);
    // Button 0 of that alert leaves the round on course 4201.
    EXPECT_EQ(round.course()->stringProperty("id"), "4201");

    // Emptied, the list says so.
    store.deleteRecord(store.recordAtIndex(0));
    store.deleteRecord(store.recordAtIndex(0));
    // The list only rereads the store when it reappears, hence the push and pop.
    navigation()->pushViewController(new ViewController, false);
    navigation()->popViewController(false);
    QApplication::processEvents();
    EXPECT_TRUE(screen->emptyListInfo()->isVisible());
    EXPECT_EQ(screen->emptyListInfo()->text(), Localization::text("281-NoEntries"));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceFavoritesVC_Empty-de").isEmpty());
}
