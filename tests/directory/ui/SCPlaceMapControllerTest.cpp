#include "SCPlaceMapController.h"
#include "../../platform/ui/WebPageTestSupport.h"
#include "AlertController.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "ClubLinks.h"
#include "ClubVC.h"
#include "DirectoryTestSupport.h"
#include "HotelList.h"
#include "Localization.h"
#include "MapSettings.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NmeaLog.h"
#include "RowButton.h"
#include "SCPlaceServerVC.h"
#include "SCPlaceVC.h"
#include "ScreenShot.h"
#include "SearchBar.h"
#include "SegmentedControl.h"
#include "ServerRequest.h"
#include "TableView.h"
#include "Window.h"
#include "ZRLocationController.h"
#include "ZRSettings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QPointer>
#include <QVariantMap>

namespace {

// Catches what the app hands to the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

QVariantMap pageState(SCPlaceMapController *map)
{
    return webtest::evaluate(map->mapView(), "clubMap.state()").toMap();
}

} // namespace

class SCPlaceMapControllerTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        Animations::setEnabled(false);
        // A club screen asks the hotel list: this test's own services answer,
        // never whatever holds the default address's port.
        AppConfig::shared().setOverride(
            HotelSettings::kUrl, s_server->baseUrl() + "/hotels/test/hotels3.json");
        ZRSettings::sharedInstanceOf()->addStringProperty("unitSetting", "Meter");
        const QString base = s_server->baseUrl();
        AppConfig::shared().setOverride(MapSettings::kTileUrl, base + "/tiles/map/{z}/{x}/{y}.png");
        AppConfig::shared().setOverride(MapSettings::kGeocodingBaseUrl, base + "/geocoding/");
        AppConfig::shared().setOverride(
            MapSettings::kAttribution, "Sample tiles <b>drawn</b> & served locally");
        QDesktopServices::setUrlHandler("https", &m_catcher, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("https");
        ClubLinks::setUrlOpener({});
        delete m_window;
        QApplication::processEvents();
        Localization::shared().setLanguage("en");
        DirectoryServiceTest::TearDown();
    }

    void showWindow()
    {
        m_window = new Window;
        m_window->setRootViewController(new NavigationController(new ViewController));
        m_window->makeKeyAndVisible();
    }
    NavigationController *navigation() const
    {
        return qobject_cast<NavigationController *>(m_window->rootViewController());
    }
    template <typename T> T *top() const { return qobject_cast<T *>(navigation()->topViewController()); }
    AlertController *alert() const
    {
        return qobject_cast<AlertController *>(m_window->topMostViewController());
    }

    // Pushes the map and waits until its pins are drawn.
    SCPlaceMapController *showMap(SCPlaceMapController *map, int expectedPins)
    {
        if (!m_window)
            showWindow();
        bool drawn = false;
        int count = -1;
        QObject::connect(map, &SCPlaceMapController::annotationsDrawn, map, [&](int pins) {
            drawn = true;
            count = pins;
        });
        navigation()->pushViewController(map, false);
        EXPECT_TRUE(webtest::waitUntil([&] { return drawn; }, 30000));
        EXPECT_EQ(count, expectedPins);
        return map;
    }

    // Waits until the page shows tiles (the loopback's own pictures) and
    // every picture has arrived whole (a broken one has no width), then for
    // the engine's next frames.
    static bool tilesShown(SCPlaceMapController *map)
    {
        const bool shown = webtest::waitUntil(
            [&] {
                return webtest::evaluate(map->mapView(),
                    "document.querySelectorAll('.leaflet-tile-loaded').length > 0"
                    " && Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)")
                    .toBool();
            },
            30000);
        webtest::waitUntil([] { return false; }, 700);
        return shown;
    }

    UrlCatcher m_catcher;
    QPointer<Window> m_window;
};

TEST_F(SCPlaceMapControllerTest, ResultListFromTheKeywordSearchWithMarkersByHoles)
{
    showWindow();
    SCPlaceVC *hub = SCPlaceVC::create(1);
    navigation()->pushViewController(hub, false);
    QApplication::processEvents();
    hub->dbButton()->click();
    auto *search = top<SCPlaceServerVC>();
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->navigationItem()->rightBarButtonItem());
    search->searchBar()->setText("Golf");
    search->searchBar()->clickSearchButton();
    ASSERT_TRUE(webtest::waitUntil([&] { return search->runningSearches() == 0 && search->search(); }));
    // Twelve sample clubs have "Golf" in their names; one of them (Hà Nội)
    // has no position.
    ASSERT_EQ(search->search()->numberOfChilds(), 12);
    BarButtonItem *mapButton = search->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(mapButton);
    EXPECT_EQ(mapButton->title(), "Map");

    bool drawn = false;
    mapButton->trigger();
    auto *map = top<SCPlaceMapController>();
    ASSERT_TRUE(map);
    QObject::connect(map, &SCPlaceMapController::annotationsDrawn, map, [&] { drawn = true; });
    ASSERT_TRUE(webtest::waitUntil([&] { return drawn; }, 30000));
    EXPECT_EQ(map->displayAnnotation(), 1);
    EXPECT_EQ(map->annotations().size(), 11);
    EXPECT_EQ(map->navigationItem()->rightBarButtonItem()->title(), "List");
    EXPECT_EQ(pageState(map).value("pins").toInt(), 11);

    // Each pin's picture and label by its number of holes, in the list's
    // order (the sample's 27-, 18- and 18-hole clubs come first).
    const QVariantList pins = webtest::evaluate(map->mapView(),
        "Array.from(document.querySelectorAll('.club-pin')).map(p => "
        "[p.querySelector('.holes').textContent, (p.querySelector('img.marker') || {src: "
        "''}).src.split('/').pop()])")
                                  .toList();
    ASSERT_EQ(pins.size(), 11);
    EXPECT_EQ(pins[0].toStringList(), (QStringList { "27", "Marker_blau.png" }));
    EXPECT_EQ(pins[1].toStringList(), (QStringList { "18", "Marker_gruen.png" }));
    EXPECT_EQ(pins[2].toStringList(), (QStringList { "18", "Marker_gruen.png" }));
    int blue = 0;
    int orange = 0;
    int none = 0;
    for (const QVariant &pin : pins) {
        blue += pin.toStringList().value(1) == "Marker_blau.png";
        orange += pin.toStringList() == QStringList { "9", "Marker_orange.png" };
        none += pin.toStringList() == QStringList { "0", "" };
    }
    EXPECT_EQ(blue, 2); // the two 27-hole clubs
    EXPECT_EQ(orange, 2); // the two 9-hole clubs
    EXPECT_EQ(none, 1); // the club without a number of holes

    // The map pictures arrive through the app from the tile server.
    EXPECT_TRUE(tilesShown(map));
    EXPECT_FALSE(server().requestedPaths("/tiles/map/").isEmpty());
    // The credit is text, not markup.
    EXPECT_EQ(webtest::evaluate(
                  map->mapView(), "document.querySelector('.leaflet-control-attribution').textContent")
                  .toString(),
        "Sample tiles <b>drawn</b> & served locally");
    // No satellite server set: the switch can't leave the map.
    EXPECT_FALSE(map->segmentMapView()->isEnabled());
    EXPECT_EQ(map->segmentMapView()->titleForSegment(1), "Satellite");
    ScreenShot::save(m_window, "SCPlaceMap");

    // A tap on a pin reaches the app through the web channel and opens the club.
    webtest::evaluate(map->mapView(), "document.querySelectorAll('.club-pin')[1].click()");
    ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
    EXPECT_EQ(top<ClubVC>()->data(), map->annotations()[1].clubItems);
    EXPECT_EQ(top<ClubVC>()->callingModule(), 0);
    navigation()->popViewController(false);
    // "List" goes back to the results.
    map->navigationItem()->rightBarButtonItem()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(top<SCPlaceServerVC>(), search);
}

TEST_F(SCPlaceMapControllerTest, ClubTextsReachThePageAsData)
{
    const QString hostile
        = QStringLiteral("<img src=x onerror=\"document.title='owned'\">Club</script>'\u2028");
    ZRDataItem::Ptr club = ZRDataItem::create();
    club->addStringProperty("id", "77");
    club->addStringProperty("full_official_name", hostile);
    club->addStringProperty("address_1", "<b>Street</b>");
    club->addStringProperty("city_town", "Town");
    auto *map = new SCPlaceMapController;
    map->setDisplayAnnotation(0);
    map->setGolfClubItem(club);
    map->setPlaceLocation(GeoCoordinate { 47.5, 8.25 });
    showMap(map, 1);
    // The pin's subtitle is the address; no geocoding when the place is known.
    EXPECT_EQ(map->annotations()[0].objectSubtitle, "<b>Street</b>,,Town,,");
    EXPECT_TRUE(server().requestedPaths("/geocoding/").isEmpty());

    webtest::evaluate(map->mapView(), "document.querySelector('.leaflet-marker-icon').click()");
    ASSERT_TRUE(webtest::waitUntil([&] {
        return webtest::evaluate(map->mapView(), "!!document.querySelector('.club-callout')").toBool();
    }));
    EXPECT_EQ(webtest::evaluate(map->mapView(), "document.querySelector('.club-callout .title').textContent")
                  .toString(),
        hostile);
    EXPECT_EQ(
        webtest::evaluate(map->mapView(), "document.querySelector('.club-callout .subtitle').textContent")
            .toString(),
        "<b>Street</b>,,Town,,");
    EXPECT_EQ(
        webtest::evaluate(map->mapView(), "document.querySelectorAll('img[src=\"x\"], b').length").toInt(),
        0);
    EXPECT_NE(webtest::evaluate(map->mapView(), "document.title").toString(), "owned");
    // A tap on the pin of one club's own map opens its callout, not the club.
    EXPECT_EQ(navigation()->topViewController(), map);
}

TEST_F(SCPlaceMapControllerTest, OneClubGeocodedWithItsRoute)
{
    ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getListOfClubsByID("1043", 1);
    ASSERT_TRUE(reply && reply->numberOfChilds() == 1);
    // As the club's details open it.
    SCPlaceMapController::registerModuleScreen();
    auto *map = qobject_cast<SCPlaceMapController *>(ModuleScreens::create("SCPlaceMapController",
        { { "displayAnnotation", 0 }, { "golfClubItem", QVariant::fromValue(reply->childrenAtIndex(0)) },
            { "indexNumber", 0 } }));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->golfClubItem(), reply->childrenAtIndex(0));
    showMap(map, 1);
    ASSERT_TRUE(map->placeLocation());
    EXPECT_EQ(*map->placeLocation(), (GeoCoordinate { 47.3182, 8.584 }));
    const QStringList geocoded = server().requestedPaths("/geocoding/");
    EXPECT_EQ(geocoded, QStringList { "/geocoding/maps/api/geocode/json" });
    // Centred on the club, 0.01 degrees around it.
    const QVariantMap state = pageState(map);
    EXPECT_NEAR(state.value("center").toMap().value("lat").toDouble(), 47.3182, 0.002);
    EXPECT_NEAR(state.value("center").toMap().value("lng").toDouble(), 8.584, 0.002);
    EXPECT_GE(state.value("zoom").toInt(), 14);
    EXPECT_TRUE(tilesShown(map));
    ScreenShot::save(m_window, "SCPlaceMap_club");

    // The route: a question, then the desktop's browser with directions.
    BarButtonItem *route = map->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(route);
    EXPECT_EQ(route->title(), "Route");
    route->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("293-MapAlertMessage"));
    alert()->tapButton(1); // no
    QApplication::processEvents();
    EXPECT_TRUE(m_catcher.opened.isEmpty());
    route->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    alert()->tapButton(0); // yes
    QApplication::processEvents();
    ASSERT_EQ(m_catcher.opened.size(), 1);
    EXPECT_EQ(m_catcher.opened[0].toString(QUrl::FullyEncoded),
        "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=%3B47.3182%2C8.584");

    // No browser takes it: the user is told and can copy the address.
    ClubLinks::setUrlOpener([](const QUrl &) { return false; });
    route->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    alert()->tapButton(0); // yes
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->objectName(), "linkNotOpenedAlert");
    EXPECT_TRUE(alert()->message().contains("https://www.openstreetmap.org/directions?")) << alert()->message().toStdString();
}

TEST_F(SCPlaceMapControllerTest, AddressNotFoundGivesNoPinAndSays)
{
    ZRDataItem::Ptr club = ZRDataItem::create();
    club->addStringProperty("id", "9");
    club->addStringProperty("full_official_name", "Nowhere Golf");
    club->addStringProperty("address_1", "Nowhere Lane 1");
    showWindow();
    Localization::shared().setLanguage("de");
    auto *map = new SCPlaceMapController;
    map->setDisplayAnnotation(0);
    map->setGolfClubItem(club);
    navigation()->pushViewController(map, false);
    ASSERT_TRUE(webtest::waitUntil([&] { return alert() != nullptr; }, 20000));
    EXPECT_EQ(alert()->message(), "Die Adresse des Clubs wurde auf der Karte nicht gefunden.");
    EXPECT_FALSE(map->placeLocation());
    EXPECT_TRUE(map->annotations().isEmpty());
    alert()->tapButton(0);
    ASSERT_TRUE(webtest::waitUntil([&] { return map->isPageReady(); }));
    EXPECT_EQ(pageState(map).value("pins").toInt(), 0);
    // The route needs the club's place.
    map->openDefaultMapAppWithRoute();
    EXPECT_TRUE(m_catcher.opened.isEmpty());
}

TEST_F(SCPlaceMapControllerTest, SatelliteWhenAServerIsSetAndGermanTexts)
{
    AppConfig::shared().setOverride(
        MapSettings::kSatelliteTileUrl, s_server->baseUrl() + "/tiles/satellite/{z}/{x}/{y}.png");
    Localization::shared().setLanguage("de");
    ZRDataItem::Ptr list = ServerRequest::sharedInstanceOf().getListOfClubs("Golfclub", 1);
    ASSERT_TRUE(list);
    auto *map = new SCPlaceMapController;
    map->setDisplayAnnotation(1);
    map->setGolfClubItem(list);
    showMap(map, list->numberOfChilds());
    EXPECT_TRUE(map->segmentMapView()->isEnabled());
    EXPECT_EQ(map->segmentMapView()->titleForSegment(0), "Karte");
    EXPECT_EQ(map->navigationItem()->rightBarButtonItem()->title(), "Liste");
    EXPECT_TRUE(tilesShown(map));
    ScreenShot::save(m_window, "SCPlaceMap_de");

    map->segmentMapView()->tapSegment(1);
    ASSERT_TRUE(webtest::waitUntil([&] { return pageState(map).value("layer").toString() == "satellite"; }));
    ASSERT_TRUE(webtest::waitUntil([&] { return !server().requestedPaths("/tiles/satellite/").isEmpty(); }));
    map->segmentMapView()->tapSegment(0);
    ASSERT_TRUE(webtest::waitUntil([&] { return pageState(map).value("layer").toString() == "map"; }));
}

TEST_F(SCPlaceMapControllerTest, NearbyClubsPlacedByGeocodingAtTheFirstPosition)
{
    // Bonn; the first club's address can't be found.
    const QString log = root() + QStringLiteral("/walk.nmea");
    ASSERT_TRUE(NmeaLog::write(log, { { 50, 44.4, 7, 6.0 } }));
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, log);
    ASSERT_TRUE(server().setFault("/geocoding/", "status", 500, 0, 1));
    showWindow();
    SCPlaceVC *hub = SCPlaceVC::create(1);
    navigation()->pushViewController(hub, false);
    QApplication::processEvents();
    EXPECT_FALSE(hub->showMapButton()->isVisible());
    bool drawn = false;
    hub->showOnMap();
    auto *map = top<SCPlaceMapController>();
    ASSERT_TRUE(map);
    QObject::connect(map, &SCPlaceMapController::annotationsDrawn, map, [&] { drawn = true; });
    ASSERT_TRUE(webtest::waitUntil([&] { return drawn; }, 30000));

    // The service's ten nearest clubs (always asked for module 1), nine
    // found by their addresses, each at its own club's position.
    ASSERT_TRUE(map->golfClubItem());
    ASSERT_EQ(map->golfClubItem()->numberOfChilds(), 10);
    EXPECT_TRUE(server().requestedPaths("/directory/").first().endsWith("nearestGolfClubsSearch.php"));
    EXPECT_EQ(server().requestedPaths("/geocoding/").size(), 10);
    ASSERT_EQ(map->annotations().size(), 9);
    EXPECT_EQ(map->annotations()[0].clubItems, map->golfClubItem()->childrenAtIndex(1));
    for (const SCPlaceMapAnnotation &pin : map->annotations()) {
        EXPECT_DOUBLE_EQ(pin.objectLocation.latitude, pin.clubItems->doubleProperty("latitude"));
        EXPECT_DOUBLE_EQ(pin.objectLocation.longitude, pin.clubItems->doubleProperty("longitude"));
    }
    // Markers with the clubs' logos, which the app fetched.
    ASSERT_TRUE(webtest::waitUntil([&] {
        return webtest::evaluate(map->mapView(),
                   "Array.from(document.querySelectorAll('img.logo')).filter(i => i.complete && "
                   "i.naturalWidth > 0).length")
                   .toInt()
            >= 7;
    }));
    EXPECT_FALSE(server().requestedPaths("/directory/logos/").isEmpty());
    // The device's position is marked; the 300 km around it are shown.
    const QVariantMap state = pageState(map);
    EXPECT_NEAR(state.value("center").toMap().value("lat").toDouble(), 50.74, 0.05);
    EXPECT_NEAR(state.value("center").toMap().value("lng").toDouble(), 7.1, 0.05);
    EXPECT_EQ(
        webtest::evaluate(map->mapView(), "document.querySelectorAll('path.leaflet-interactive').length")
            .toInt(),
        1);
    EXPECT_TRUE(tilesShown(map));
    ScreenShot::save(m_window, "SCPlaceMap_nearby");
    EXPECT_EQ(map->navigationItem()->rightBarButtonItem()->title(), "List");
}

TEST(SCPlaceMapRouteTest, RouteAddress)
{
    const GeoCoordinate to { 47.3182, 8.584 };
    EXPECT_EQ(SCPlaceMapController::routeUrl(GeoCoordinate { 50.5, -7.25 }, to).toString(QUrl::FullyEncoded),
        "https://www.openstreetmap.org/"
        "directions?engine=fossgis_osrm_car&route=50.5%2C-7.25%3B47.3182%2C8.584");
    AppConfig::shared().setOverride(MapSettings::kRouteUrl, "http://maps.example/?to={to}");
    EXPECT_TRUE(SCPlaceMapController::routeUrl(std::nullopt, to).isEmpty());
    AppConfig::shared().clearOverrides();
}

#include "SCPlaceMapControllerTest.moc"
