#include "SCPlaceMapController.h"
#include "../../platform/ui/WebPageTestSupport.h"
#include "AlertController.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "Bundle.h"
#include "ClubMapPins.h"
#include "ClubLinks.h"
#include "ClubVC.h"
#include "DirectoryKeys.h"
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
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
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

// What the page shows of a result list's pin, read from the pixels of its
// canvas: the colour of the marker's ring (below its middle) and which
// pixels of the box of the number are white.
struct PinLook
{
    bool drawn = false;
    QPointF point;
    QColor ring;
    QString numberMask;
};

PinLook pinLook(SCPlaceMapController *map, int index)
{
    const QVariantMap look = webtest::evaluate(map->mapView(),
        QStringLiteral(
            "(function (p) {"
            "  if (!p) return null;"
            "  const c = document.querySelector('canvas.club-pins');"
            "  const r = c.getBoundingClientRect();"
            "  const copy = document.createElement('canvas');"
            "  copy.width = c.width; copy.height = c.height;"
            "  const x = copy.getContext('2d'); x.drawImage(c, 0, 0);"
            "  const at = (px, py) => Array.from(x.getImageData(Math.floor((p.x + px - r.left) * c.width / r.width),"
            "    Math.floor((p.y + py - r.top) * c.height / r.height), 1, 1).data);"
            "  let mask = '';"
            "  for (let dy = -23; dy < -3; ++dy)"
            "    for (let dx = -15; dx < 15; ++dx) {"
            "      const v = at(dx, dy); mask += v[0] > 200 && v[1] > 200 && v[2] > 200 && v[3] > 200 ? '1' : '0';"
            "    }"
            "  return { x: p.x, y: p.y, ring: at(0, 6), mask: mask };"
            "})(clubMap.pinPoint(%1))")
            .arg(index))
                                  .toMap();
    PinLook pin;
    if (look.isEmpty())
        return pin;
    pin.drawn = true;
    pin.point = QPointF(look.value("x").toDouble(), look.value("y").toDouble());
    const QVariantList ring = look.value("ring").toList();
    if (ring.size() == 4)
        pin.ring = QColor(ring[0].toInt(), ring[1].toInt(), ring[2].toInt(), ring[3].toInt());
    pin.numberMask = look.value("mask").toString();
    return pin;
}

// The colour of the marker picture's ring, read from the picture itself;
// none (transparent) for no picture.
QColor markerColour(const QString &picture)
{
    if (picture.isEmpty())
        return QColor(0, 0, 0, 0);
    const QImage image(Bundle::pathForResource("Images/" + picture, "png"));
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() * 41 / 70);
}

bool sameColour(const QColor &shown, const QColor &expected)
{
    if (!shown.isValid() || !expected.isValid())
        return false;
    if (expected.alpha() == 0)
        return shown.alpha() == 0;
    return std::abs(shown.red() - expected.red()) <= 12 && std::abs(shown.green() - expected.green()) <= 12
        && std::abs(shown.blue() - expected.blue()) <= 12 && shown.alpha() > 240;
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

    // The view holds the results: each pin whose point is free is drawn
    // with its marker's colour.
    int drawnPins = 0;
    for (int n = 0; n < map->annotations().size(); ++n) {
        const PinLook look = pinLook(map, n);
        if (!look.drawn)
            continue;
        ++drawnPins;
        const qint64 holes = map->annotations()[n].clubItems->integerProperty(DirectoryKeys::kTotalHoles);
        EXPECT_TRUE(sameColour(look.ring, markerColour(ClubMapPins::markerForHoles(holes)))) << n;
    }
    EXPECT_GE(drawnPins, 3);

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

    // A click on a drawn pin reaches the app through the web channel and
    // opens the club.
    int shown = 0;
    while (shown < map->annotations().size() && !pinLook(map, shown).drawn)
        ++shown;
    ASSERT_LT(shown, map->annotations().size());
    ASSERT_TRUE(webtest::clickAt(map->mapView(), pinLook(map, shown).point));
    ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
    EXPECT_EQ(top<ClubVC>()->data(), map->annotations()[shown].clubItems);
    EXPECT_EQ(top<ClubVC>()->callingModule(), 0);
    navigation()->popViewController(false);
    // "List" goes back to the results.
    map->navigationItem()->rightBarButtonItem()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(top<SCPlaceServerVC>(), search);
}

// A result list's pins are drawn on one canvas: each with its marker's
// colour and its number of holes, the southern one on top where two
// overlap, and a click opens the club under it.
TEST_F(SCPlaceMapControllerTest, DrawnPinsShowColourAndHolesAndOpenTheirClubs)
{
    struct Club
    {
        const char *holes;
        double latitude;
        double longitude;
    };
    // Far apart, but for the last, just south of the third and so over it.
    const Club clubs[] = { { "27", 54.0, 7.0 }, { "18", 54.0, 13.0 }, { "18", 50.0, 7.0 }, { "9", 50.0, 13.0 },
        { "", 47.5, 10.0 }, { "18", 49.8, 7.0 } };
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(language);
        ZRDataItem::Ptr list = ZRDataItem::create();
        int id = 500;
        for (const Club &club : clubs) {
            ZRDataItem::Ptr item = ZRDataItem::create();
            item->addStringProperty(DirectoryKeys::kId, QString::number(++id));
            item->addStringProperty(DirectoryKeys::kFullOfficialName, QStringLiteral("Club %1").arg(id));
            if (*club.holes)
                item->addStringProperty(DirectoryKeys::kTotalHoles, club.holes);
            item->addStringProperty(DirectoryKeys::kLatitude, QString::number(club.latitude));
            item->addStringProperty(DirectoryKeys::kLongitude, QString::number(club.longitude));
            list->addChild(item);
        }
        auto *map = new SCPlaceMapController;
        map->setDisplayAnnotation(1);
        map->setGolfClubItem(list);
        showMap(map, 6);
        // The view is fitted to the results, closer than the whole of Europe.
        EXPECT_GT(pageState(map).value("zoom").toInt(), 4);

        QList<PinLook> looks;
        for (int n = 0; n < 6; ++n)
            looks << pinLook(map, n);
        for (int n : { 0, 1, 3, 4, 5 })
            ASSERT_TRUE(looks[n].drawn) << n;
        EXPECT_FALSE(looks[2].drawn); // under the last one
        EXPECT_TRUE(sameColour(looks[0].ring, markerColour("Marker_blau")));
        EXPECT_TRUE(sameColour(looks[1].ring, markerColour("Marker_gruen")));
        EXPECT_TRUE(sameColour(looks[3].ring, markerColour("Marker_orange")));
        EXPECT_TRUE(sameColour(looks[4].ring, markerColour(QString()))); // no picture, only its "0"
        EXPECT_TRUE(sameColour(looks[5].ring, markerColour("Marker_gruen")));
        // Each number is written in white; the same number looks the same,
        // other numbers differ.
        for (int n : { 0, 1, 3, 4, 5 })
            EXPECT_TRUE(looks[n].numberMask.contains('1')) << n;
        EXPECT_EQ(looks[1].numberMask, looks[5].numberMask);
        EXPECT_NE(looks[0].numberMask, looks[1].numberMask);
        EXPECT_NE(looks[3].numberMask, looks[1].numberMask);
        EXPECT_NE(looks[4].numberMask, looks[3].numberMask);
        ScreenShot::save(m_window, QStringLiteral("SCPlaceMap_pins_%1").arg(language));

        // A click beside every pin opens nothing; the next, on a pin, opens
        // that pin's club (the page's messages arrive in order).
        ASSERT_TRUE(webtest::clickAt(map->mapView(), looks[4].point + QPointF(0, 60)));
        ASSERT_TRUE(webtest::clickAt(map->mapView(), looks[1].point));
        ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
        EXPECT_EQ(top<ClubVC>()->data(), list->childrenAtIndex(1));
        EXPECT_EQ(navigation()->viewControllers().size(), 3);
        navigation()->popViewController(false);
        // Where two overlap, the one on top.
        ASSERT_TRUE(webtest::clickAt(map->mapView(), looks[5].point - QPointF(0, 30)));
        ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
        EXPECT_EQ(top<ClubVC>()->data(), list->childrenAtIndex(5));
        navigation()->popToRootViewController(false);
        QApplication::processEvents();
    }
}

// The map page loads once per process: a later map screen shows its own
// pins on the loaded page, the screen below takes the page back with its
// own pins, area and clubs, and a map opened after both went finds the page
// loaded still.
TEST_F(SCPlaceMapControllerTest, LaterMapsShowTheirOwnPinsOnTheLoadedPage)
{
    ZRDataItem::Ptr list = ZRDataItem::create();
    const double positions[][2] = { { 54.0, 7.0 }, { 54.0, 13.0 }, { 50.0, 10.0 } };
    int id = 700;
    for (const auto &position : positions) {
        ZRDataItem::Ptr item = ZRDataItem::create();
        item->addStringProperty(DirectoryKeys::kId, QString::number(++id));
        item->addStringProperty(DirectoryKeys::kFullOfficialName, QStringLiteral("Club %1").arg(id));
        item->addStringProperty(DirectoryKeys::kTotalHoles, "18");
        item->addStringProperty(DirectoryKeys::kLatitude, QString::number(position[0]));
        item->addStringProperty(DirectoryKeys::kLongitude, QString::number(position[1]));
        list->addChild(item);
    }
    auto *results = new SCPlaceMapController;
    results->setDisplayAnnotation(1);
    results->setGolfClubItem(list);
    showMap(results, 3);
    WebView *page = results->mapView();
    // A mark that a new load of the page would lose.
    ASSERT_TRUE(webtest::evaluate(page, "window.loadedOnce = true").toBool());
    const int resultsZoom = pageState(results).value("zoom").toInt();
    EXPECT_GT(resultsZoom, 4);

    // One club's map over the results: the same page, that club alone.
    ZRDataItem::Ptr club = ZRDataItem::create();
    club->addStringProperty("id", "77");
    club->addStringProperty("full_official_name", "Lakeside Golf");
    auto *single = new SCPlaceMapController;
    single->setDisplayAnnotation(0);
    single->setGolfClubItem(club);
    single->setPlaceLocation(GeoCoordinate { 47.5, 8.25 });
    showMap(single, 1);
    EXPECT_EQ(single->mapView(), page);
    EXPECT_TRUE(webtest::evaluate(page, "window.loadedOnce === true").toBool());
    QVariantMap state = pageState(single);
    EXPECT_EQ(state.value("pins").toInt(), 1);
    EXPECT_NEAR(state.value("center").toMap().value("lat").toDouble(), 47.5, 0.002);
    EXPECT_GE(state.value("zoom").toInt(), 14);
    EXPECT_FALSE(webtest::evaluate(page, "!!document.querySelector('canvas.club-pins')").toBool());
    EXPECT_TRUE(tilesShown(single));

    // Back: the results' pins and area again, and a tap opens their club.
    bool drawn = false;
    QObject::connect(results, &SCPlaceMapController::annotationsDrawn, results, [&](int count) {
        drawn = count == 3;
    });
    navigation()->popViewController(false);
    ASSERT_TRUE(webtest::waitUntil([&] { return drawn; }, 30000));
    EXPECT_EQ(page->parentWidget(), results->view());
    state = pageState(results);
    EXPECT_EQ(state.value("pins").toInt(), 3);
    EXPECT_EQ(state.value("zoom").toInt(), resultsZoom);
    EXPECT_EQ(webtest::evaluate(page, "document.querySelectorAll('.leaflet-marker-icon').length").toInt(), 0);
    const PinLook look = pinLook(results, 1);
    ASSERT_TRUE(look.drawn);
    ASSERT_TRUE(webtest::clickAt(page, look.point));
    ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
    EXPECT_EQ(top<ClubVC>()->data(), list->childrenAtIndex(1));

    // Both maps gone: a new one shows on the page loaded before. The same
    // list again is not sent: the page puts back the pins it kept, as they
    // were drawn (nothing is drawn again), and a tap on one opens the club
    // for this screen.
    const PinLook before = pinLook(results, 2);
    ASSERT_TRUE(before.drawn);
    navigation()->popToRootViewController(false);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(webtest::evaluate(page,
        "window.listsSent = 0; const send = clubMap.showPins;"
        "clubMap.showPins = function (...a) { ++window.listsSent; return send.apply(this, a); };"
        "window.pinsDrawn = 0; const draw = CanvasRenderingContext2D.prototype.drawImage;"
        "CanvasRenderingContext2D.prototype.drawImage = function (...a) {"
        "  if (this.canvas.classList.contains('club-pins')) ++window.pinsDrawn;"
        "  return draw.apply(this, a); }; true")
                    .toBool());
    auto *again = new SCPlaceMapController;
    again->setDisplayAnnotation(1);
    again->setGolfClubItem(list);
    showMap(again, 3);
    EXPECT_EQ(again->mapView(), page);
    EXPECT_TRUE(webtest::evaluate(page, "window.loadedOnce === true").toBool());
    EXPECT_EQ(pageState(again).value("pins").toInt(), 3);
    EXPECT_EQ(pageState(again).value("zoom").toInt(), resultsZoom);
    EXPECT_EQ(webtest::evaluate(page, "window.listsSent").toInt(), 0);
    EXPECT_EQ(webtest::evaluate(page, "window.pinsDrawn").toInt(), 0);
    const PinLook kept = pinLook(again, 2);
    ASSERT_TRUE(kept.drawn);
    EXPECT_EQ(kept.point, before.point);
    EXPECT_EQ(kept.ring, before.ring);
    EXPECT_EQ(kept.numberMask, before.numberMask);
    ASSERT_TRUE(webtest::clickAt(page, kept.point));
    ASSERT_TRUE(webtest::waitUntil([&] { return top<ClubVC>() != nullptr; }));
    EXPECT_EQ(top<ClubVC>()->data(), list->childrenAtIndex(2));

    // Another list is sent and replaces them.
    navigation()->popToRootViewController(false);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZRDataItem::Ptr shorter = ZRDataItem::create();
    shorter->addChild(list->childrenAtIndex(0));
    auto *other = new SCPlaceMapController;
    other->setDisplayAnnotation(1);
    other->setGolfClubItem(shorter);
    showMap(other, 1);
    EXPECT_EQ(webtest::evaluate(page, "window.listsSent").toInt(), 1);
    EXPECT_EQ(pageState(other).value("pins").toInt(), 1);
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
    // The club's address as a golfer reads it, not the encoded request, and
    // Copy copies that.
    const QString address = "Seestrasse 88\n8700 K\u00fcsnacht\nSwitzerland";
    EXPECT_EQ(alert()->message(), Localization::text("ClubRouteNotOpened").arg(address));
    EXPECT_FALSE(alert()->message().contains("%2C"));
    ScreenShot::save(m_window, "SCPlaceMap_RouteNotOpened_en");
    const int copy = int(alert()->buttonTitles().indexOf(Localization::text("ClubLinkCopy")));
    ASSERT_GE(copy, 0);
    QGuiApplication::clipboard()->clear();
    alert()->tapButton(copy);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    // The same in German.
    Localization::shared().setLanguage("de");
    route->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    alert()->tapButton(0); // yes
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("ClubRouteNotOpened").arg(address));
    EXPECT_TRUE(alert()->message().startsWith("Kein Programm"));
    ScreenShot::save(m_window, "SCPlaceMap_RouteNotOpened_de");
    alert()->tapButton(alert()->cancelButtonIndex());
    QApplication::processEvents();
    Localization::shared().setLanguage("en");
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

// The map of a keyword search shows the club found, also when the device
// is far from it (Bonn, some 400 km from the club at Zurich).
TEST_F(SCPlaceMapControllerTest, TheKeywordSearchsMapShowsTheClubFoundFarFromTheDevice)
{
    const QString log = root() + QStringLiteral("/walk.nmea");
    ASSERT_TRUE(NmeaLog::write(log, { { 50, 44.4, 7, 6.0 } }));
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, log);
    ZRDataItem::Ptr found = ServerRequest::sharedInstanceOf().getListOfClubs("Zürichsee", 1);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->numberOfChilds(), 1);
    auto *map = new SCPlaceMapController;
    map->setDisplayAnnotation(1);
    map->setGolfClubItem(found);
    showMap(map, 1);
    // The device's position has come and is marked.
    ASSERT_TRUE(webtest::waitUntil([&] {
        return webtest::evaluate(
                   map->mapView(), "document.querySelectorAll('path.leaflet-interactive').length")
                   .toInt()
            == 1;
    }));
    // The page runs the app's calls in order: a move asked for with the
    // position has begun; wait until no zoom is under way.
    ASSERT_TRUE(webtest::waitUntil([&] {
        return webtest::evaluate(map->mapView(), "document.querySelector('.leaflet-zoom-anim') === null")
            .toBool();
    }));
    const QVariantMap state = pageState(map);
    EXPECT_NEAR(state.value("center").toMap().value("lat").toDouble(), 47.3182, 0.05);
    EXPECT_NEAR(state.value("center").toMap().value("lng").toDouble(), 8.584, 0.05);
    EXPECT_TRUE(pinLook(map, 0).drawn) << "the club's pin is in view";
    EXPECT_TRUE(tilesShown(map));
    ScreenShot::save(m_window, "SCPlaceMap_KeywordResult");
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
