/*
 * Shows golf clubs on a shared web map page below a map/satellite switch, in one of three modes.
 * Mode 0 shows one club geocoded from its address, mode 1 a list of results fitted into view, and
 * mode 2 the clubs nearest the device's position. The loaded page belongs to ClubMapPage and is
 * held by one screen at a time. takePage claims it and replays this screen's pins, position and
 * area. Scripts and pins sent before the page is ready wait until pageReady. Geocoding and
 * nearest-club requests run on the shared executor with the screen's stop token and return through
 * the main queue, each checked against a QPointer.
 */
#include "SCPlaceMapController.h"

#include "AlertController.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "ClubContact.h"
#include "ClubLinks.h"
#include "ClubMapPage.h"
#include "ClubMapResources.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "GeocodingClient.h"
#include "GoogleAnalytics.h"
#include "Localization.h"
#include "MainQueue.h"
#include "MapSettings.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NumberText.h"
#include "ResizeWatcher.h"
#include "SegmentedControl.h"
#include "ServerRequest.h"
#include "WebView.h"
#include "ZRLogging.h"

#include <QJsonObject>

namespace {

// Height of the dark strip holding the switch; the map fills the view below it.
constexpr int kSegmentStripHeight = 44;
// Modes 1 and 2 show this much around the device at its first position.
constexpr double kDeviceRegionMetres = 300000;
// Mode 0 shows this span around the club.
constexpr double kClubSpanDegrees = 0.01;

// Latitude and longitude joined by a comma without a space, each in its shortest number text, for
// example 47.5,8.25. Used in the log line, the route address and as fallback text.
QString coordinateText(const GeoCoordinate &position)
{
    return NumberText::shortest(position.latitude) + QLatin1Char(',')
        + NumberText::shortest(position.longitude);
}

} // namespace

SCPlaceMapController::SCPlaceMapController(QObject *parent)
    : ViewController(parent)
{ }

void SCPlaceMapController::registerModuleScreen()
{
    // The factory reads displayAnnotation, golfClubItem and indexNumber from the options; a
    // missing key gives 0 or an empty item.
    ModuleScreens::registerScreen(QStringLiteral("SCPlaceMapController"), [](const QVariantMap &options) {
        auto *map = new SCPlaceMapController;
        map->setDisplayAnnotation(options.value(QStringLiteral("displayAnnotation")).toInt());
        map->setGolfClubItem(options.value(QStringLiteral("golfClubItem")).value<ZRDataItem::Ptr>());
        map->setIndexNumber(options.value(QStringLiteral("indexNumber")).toInt());
        return map;
    });
}

SCPlaceMapController::~SCPlaceMapController()
{
    ZRLocationController &service = ZRLocationController::sharedInstance();
    // The service is stopped only while this screen is its delegate, so another screen's tracking
    // goes on.
    if (service.delegate() == this) {
        service.setDelegate(nullptr);
        service.stop();
    }
    // The page stays loaded for the next map.
    ClubMapPage::shared().detach(this);
}

void SCPlaceMapController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("SCPlaceMap"));
    GoogleAnalytics::tagScreen(QStringLiteral("Golf club on map"));
    setSegmentView();
    setupView();
    // Mode 0 geocodes the club at once and offers a route. Mode 1 plots the results it was given.
    // Every other value takes the mode 2 path, which waits for the first position (see location)
    // before asking for nearby clubs.
    switch (m_displayAnnotation) {
    case 0:
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            Localization::text(QStringLiteral("292-MapOptionButton")), [this] { options(); }, this));
        updateMapView();
        break;
    case 1:
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            Localization::text(QStringLiteral("3826-ButtonTextList")), [this] { countryRegionList(); },
            this));
        plotOnCountryAndRegion();
        break;
    default:
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            Localization::text(QStringLiteral("3826-ButtonTextList")), [this] { clubDetailList(); }, this));
        break;
    }
}

void SCPlaceMapController::setSegmentView()
{
    m_segmentBackgroundView = new QWidget(view());
    m_segmentBackgroundView->setObjectName(QStringLiteral("segmentBackgroundView"));
    m_segmentBackgroundView->setAutoFillBackground(true);
    QPalette strip = m_segmentBackgroundView->palette();
    strip.setColor(QPalette::Window, QColor(30, 54, 81));
    m_segmentBackgroundView->setPalette(strip);
    m_segmentMapView = new SegmentedControl(m_segmentBackgroundView);
    m_segmentMapView->setObjectName(QStringLiteral("segmentMapView"));
    // The selected segment's title is white on the dark strip.
    m_segmentMapView->setLook(SegmentedControl::Look::StandardOnDark);
    m_segmentMapView->insertSegment(Localization::text(QStringLiteral("3824-ButtonTextMap")), 0);
    m_segmentMapView->insertSegment(Localization::text(QStringLiteral("3962-ButtonTextMapSatellite")), 1);
    // Without a satellite template the stored index is forced to 0, so the plain map is selected
    // and the switch is disabled.
    const bool hasSatellite = !MapTileCache::urlTemplate(MapTileCache::Layer::Satellite).isEmpty();
    if (!hasSatellite)
        m_indexNumber = 0;
    m_segmentMapView->setSelectedSegmentIndex(m_indexNumber == 0 ? 0 : 1);
    // Without a satellite tile server there is nothing to switch to.
    m_segmentMapView->setEnabled(hasSatellite);
    connect(m_segmentMapView, &SegmentedControl::valueChanged, this,
        [this](int index) { segmentMapView(index); });
}

void SCPlaceMapController::setupView()
{
    // Every resize of the view lays out the strip and the page again.
    ResizeWatcher::watch(view(), this, [this](const QRect &) { layoutViews(); });
    takePage();
}

void SCPlaceMapController::takePage()
{
    // The loaded page of the process, unless this screen holds it already.
    ClubMapPage &page = ClubMapPage::shared();
    // A screen that still holds the page keeps its state; nothing is replayed.
    if (page.isHeldBy(this))
        return;
    // A map view already set means this screen held the page before and lost it, so its pins,
    // position and area are replayed below.
    const bool again = m_mapView != nullptr;
    // Readiness is recomputed for the new attachment. Scripts queued for the earlier one are
    // dropped, since the replay queues them anew.
    m_pageReady = false;
    m_pendingScripts.clear();
    m_pendingPins.clear();
    const QPointer<SCPlaceMapController> self(this);
    m_mapView = page.attach(this, view(),
        { [self] {
             if (self)
                 self->pageReady();
         },
            [self](int index) {
                if (self)
                    self->selectAnnotation(index);
            },
            [self](int count) {
                if (self)
                    Q_EMIT self->annotationsDrawn(count);
            } });
    // Kept below the segment strip.
    m_mapView->lower();
    layoutViews();
    if (again) {
        // Another map screen showed its own pins meanwhile: this one's again.
        showAnnotations(m_annotations);
        if (m_currentLocation)
            runOnPage(ClubMapPins::scriptCall(QStringLiteral("clubMap.showPosition"),
                { m_currentLocation->latitude, m_currentLocation->longitude }));
        if (!m_shownArea.isEmpty())
            runOnPage(m_shownArea);
    }
    // If the page has already loaded, pageReady runs now; otherwise the ready callback calls it
    // later.
    if (page.isReady())
        pageReady();
}

void SCPlaceMapController::showArea(const QString &script)
{
    // Remembered so takePage can restore this view area after another screen has held the page.
    m_shownArea = script;
    runOnPage(script);
}

void SCPlaceMapController::layoutViews()
{
    const QRect area = view()->rect();
    m_segmentBackgroundView->setGeometry(0, 0, area.width(), kSegmentStripHeight);
    m_segmentMapView->setGeometry(16, 7, std::max(0, area.width() - 32), kSegmentStripHeight - 14);
    // Another map screen may hold the page now.
    if (ClubMapPage::shared().isHeldBy(this))
        m_mapView->setGeometry(
            0, kSegmentStripHeight, area.width(), std::max(0, area.height() - kSegmentStripHeight));
}

void SCPlaceMapController::pageReady()
{
    // Runs once per attachment and only while this screen holds the page; takePage resets the
    // flag.
    if (m_pageReady || !ClubMapPage::shared().isHeldBy(this))
        return;
    m_pageReady = true;
    const QString satellite = MapTileCache::urlTemplate(MapTileCache::Layer::Satellite);
    // The page is told the attribution and whether a satellite layer exists, then the selected
    // layer is applied.
    m_mapView->runJavaScript(ClubMapPins::scriptCall(QStringLiteral("clubMap.configure"),
        { AppConfig::shared().value(MapSettings::kAttribution),
            QJsonObject {
                { QStringLiteral("map"), true }, { QStringLiteral("satellite"), !satellite.isEmpty() } } }));
    segmentMapView(m_segmentMapView->selectedSegmentIndex());
    // Waiting pins go out before the other waiting scripts. std::exchange empties both queues as
    // they are taken.
    if (!m_pendingPins.isEmpty())
        ClubMapPage::shared().showPins(std::exchange(m_pendingPins, {}));
    const QStringList pending = std::exchange(m_pendingScripts, {});
    for (const QString &script : pending)
        m_mapView->runJavaScript(script);
}

void SCPlaceMapController::runOnPage(const QString &script)
{
    if (!ClubMapPage::shared().isHeldBy(this))
        return;
    // Before the page is ready, scripts are queued in order; while another screen holds the page
    // they are dropped.
    if (m_pageReady)
        m_mapView->runJavaScript(script);
    else
        m_pendingScripts.append(script);
}

void SCPlaceMapController::segmentMapView(int index)
{
    runOnPage(ClubMapPins::scriptCall(QStringLiteral("clubMap.setLayer"),
        { index == 0 ? QStringLiteral("map") : QStringLiteral("satellite") }));
}

void SCPlaceMapController::showAnnotations(const QList<SCPlaceMapAnnotation> &annotations)
{
    // Stored even when the page is held elsewhere, for the replay in takePage. The mode is
    // clamped, so a value of 5 draws as mode 2.
    m_annotations = annotations;
    if (ClubMapPage::shared().isHeldBy(this))
        ClubMapPage::shared().resources().setPins(annotations);
    const auto mode = ClubMapPins::Mode(std::clamp(m_displayAnnotation, 0, 2));
    const QJsonArray pins = ClubMapPins::pinsJson(annotations, mode);
    const QString script = ClubMapPins::scriptCall(QStringLiteral("clubMap.showPins"), { pins, int(mode) });
    if (!ClubMapPage::shared().isHeldBy(this))
        return;
    // Only the newest pin script waits for the page; an earlier one is replaced, not queued.
    if (m_pageReady)
        ClubMapPage::shared().showPins(script);
    else
        m_pendingPins = script;
}

void SCPlaceMapController::updateMapView()
{
    if (!m_golfClubItem)
        return;
    const QString address = ClubMapPins::placeAddress(m_golfClubItem);
    // A location found earlier is reused, and no new lookup is made.
    if (m_placeLocation) {
        updateLocationPin(*m_placeLocation, address);
        return;
    }
    const QPointer<SCPlaceMapController> self(this);
    // The address lookup runs off the main thread. Its result is kept in m_placeLocation for the
    // route and for later calls.
    Executor::shared().run(
        [self, address](const StopToken &stop) {
            const std::optional<GeoCoordinate> found = GeocodingClient::addressLocation(address, stop);
            MainQueue::async([self, found, address] {
                if (!self)
                    return;
                if (!found) {
                    // No pin at all rather than one in the sea at 0, 0.
                    auto *alert = new AlertController(
                        QString(), Localization::text(QStringLiteral("MapAddressNotFound")));
                    alert->addAction(
                        Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
                    // The alert is deleted only when it could not be presented.
                    if (!alert->presentOnTop(true))
                        delete alert;
                    return;
                }
                self->m_placeLocation = found;
                self->updateLocationPin(*found, address);
            });
        },
        m_stop.token());
}

void SCPlaceMapController::updateLocationPin(const GeoCoordinate &location, const QString &address)
{
    Console::detail(lcDirectory, QStringLiteral("placeLocation :%1").arg(coordinateText(location)));
    SCPlaceMapAnnotation pin = ClubMapPins::annotation(m_golfClubItem, location);
    pin.objectSubtitle = address;
    showAnnotations({ pin });
    // Centres on the club with a span of 0.01 degrees.
    showArea(ClubMapPins::scriptCall(QStringLiteral("clubMap.showSpan"),
        { location.latitude, location.longitude, kClubSpanDegrees, true }));
}

void SCPlaceMapController::plotOnCountryAndRegion()
{
    // Each result club becomes a pin. The area script fits the view to the pins' box.
    const QList<SCPlaceMapAnnotation> pins = ClubMapPins::pinsFromClubs(m_golfClubItem);
    showAnnotations(pins);
    // Until the device's position is known, the box around the results. The
    // list is the one argument (braces around a lone array would copy it
    // and hand the page each pin as an argument of its own).
    QJsonArray arguments;
    arguments.append(ClubMapPins::areaJson(pins));
    showArea(ClubMapPins::scriptCall(QStringLiteral("clubMap.fitPins"), arguments));
}

void SCPlaceMapController::plotOnMap()
{
    if (!m_currentLocation)
        return;
    // The position is converted to float for the request.
    const float longitude = float(m_currentLocation->longitude);
    const float latitude = float(m_currentLocation->latitude);
    const QPointer<SCPlaceMapController> self(this);
    Executor::shared().run(
        [self, longitude, latitude](const StopToken &stop) {
            const ZRDataItem::Ptr reply
                = ServerRequest::sharedInstanceOf().getListOfNearestClubs(longitude, latitude, 1);
            // The reply becomes the screen's club item for the list button. It is queued before
            // the slower geocoding of each club, so it arrives first.
            MainQueue::async([self, reply] {
                if (self)
                    self->m_golfClubItem = reply;
            });
            QList<SCPlaceMapAnnotation> pins;
            if (reply) {
                for (const ZRDataItem::Ptr &club : reply->children()) {
                    // Checked before each club's lookup; once a stop is requested, no pins are
                    // shown.
                    if (stop.stopRequested())
                        return;
                    const auto position
                        = GeocodingClient::addressLocation(ClubMapPins::streetAddress(club), stop);
                    // A club whose address cannot be located is left off the map.
                    if (position)
                        pins.append(ClubMapPins::annotation(club, *position));
                }
            }
            MainQueue::async([self, pins] {
                if (self)
                    self->showAnnotations(pins);
            });
        },
        m_stop.token());
}

void SCPlaceMapController::options()
{
    auto *alert = new AlertController(QString(), Localization::text(QStringLiteral("293-MapAlertMessage")));
    alert->setObjectName(QStringLiteral("routeAlert"));
    const QPointer<SCPlaceMapController> self(this);
    // Yes opens the route; No only closes the alert.
    alert->addAction(Localization::text(QStringLiteral("276-TextYes")), AlertAction::Style::Default, [self] {
        if (self)
            self->openDefaultMapAppWithRoute();
    });
    alert->addAction(Localization::text(QStringLiteral("277-TextNo")), AlertAction::Style::Default);
    if (!alert->presentOnTop(true))
        delete alert;
}

QUrl SCPlaceMapController::routeUrl(const std::optional<GeoCoordinate> &from, const GeoCoordinate &to)
{
    // {from} and {to} in the configured template are replaced by encoded coordinates; without a
    // start, {from} becomes empty. The result is used only when it is a valid https address in
    // strict parsing; otherwise it is empty.
    QString address = AppConfig::shared().value(MapSettings::kRouteUrl);
    address.replace(
        QLatin1String("{from}"), from ? HttpClient::encodeQueryValue(coordinateText(*from)) : QString());
    address.replace(QLatin1String("{to}"), HttpClient::encodeQueryValue(coordinateText(to)));
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") ? url : QUrl();
}

void SCPlaceMapController::openDefaultMapAppWithRoute()
{
    // No route before the club's location is known.
    if (!m_placeLocation)
        return;
    // The device's last known position, if any; the browser asks for a
    // start otherwise.
    std::optional<GeoCoordinate> from;
    // The screen's own latest position comes first, then the location service's last one.
    const GeoPosition known
        = m_currentLocation ? *m_currentLocation : ZRLocationController::sharedInstance().currentLocation();
    if (known.isValid())
        from = GeoCoordinate { known.latitude, known.longitude };
    const QUrl url = routeUrl(from, *m_placeLocation);
    if (url.isEmpty()) {
        Console::log(QStringLiteral("The route address (setting map/route_url) is not an https address"));
        return;
    }
    // Without a program for the address, the golfer gets the club's
    // address to look the way up elsewhere, not the encoded request.
    QString shown = ClubContact::addressText(m_golfClubItem);
    const QString country
        = m_golfClubItem ? m_golfClubItem->stringProperty(DirectoryKeys::kCountry).trimmed() : QString();
    // The country goes on its own line below the address. The coordinates are used only when both
    // are empty.
    if (!country.isEmpty())
        shown = shown.isEmpty() ? country : shown + QLatin1Char('\n') + country;
    if (shown.isEmpty())
        shown = coordinateText(*m_placeLocation);
    ClubLinks::openOrOffer(this, url, shown, QStringLiteral("ClubRouteNotOpened"));
}

void SCPlaceMapController::countryRegionList()
{
    // Goes back to the result list this map was opened from.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void SCPlaceMapController::clubDetailList()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The club list gets the same mode and the same club items.
    navigation->pushViewController(
        ModuleScreens::create(QStringLiteral("ClubListView"),
            { { QStringLiteral("displayAnnotation"), m_displayAnnotation },
                { QStringLiteral("clubItems"), QVariant::fromValue(m_golfClubItem) } }),
        true);
}

void SCPlaceMapController::selectAnnotation(int index)
{
    // In mode 0, taps on pins open nothing, and out-of-range indexes are ignored.
    if (m_displayAnnotation == 0 || index < 0 || index >= m_annotations.size())
        return;
    DirectoryScreens::openClub(this, m_annotations.at(index).clubItems, 0, false);
}

void SCPlaceMapController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Takes the page back, which another map screen may have held meanwhile.
    takePage();
}

void SCPlaceMapController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Only modes 1 and 2 follow the device.
    if (m_displayAnnotation == 0)
        return;
    ZRLocationController::sharedInstance().setDelegate(this);
    ZRLocationController::sharedInstance().start();
}

void SCPlaceMapController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (m_displayAnnotation == 0)
        return;
    ZRLocationController &service = ZRLocationController::sharedInstance();
    if (service.delegate() == this)
        service.setDelegate(nullptr);
    service.stop();
}

void SCPlaceMapController::location(const GeoPosition &position)
{
    if (m_displayAnnotation == 0 || !position.isValid())
        return;
    // Every valid position moves the marker; the lines below run only for the first one.
    m_currentLocation = position;
    runOnPage(ClubMapPins::scriptCall(
        QStringLiteral("clubMap.showPosition"), { position.latitude, position.longitude }));
    if (m_bInitial)
        return;
    m_bInitial = true;
    if (m_displayAnnotation == 2) {
        const QPointer<SCPlaceMapController> self(this);
        // After 0.1 seconds, mode 2 asks for the clubs nearest this first position.
        MainQueue::after(0.1, [self] {
            if (self)
                self->plotOnMap();
        });
    }
    // A result list stays in view: the clubs found may lie far from the
    // device, and the region around it would show none of them.
    if (m_displayAnnotation == 1 && !m_annotations.isEmpty())
        return;
    // Shows 300000 metres around the first position.
    showArea(ClubMapPins::scriptCall(QStringLiteral("clubMap.showRegion"),
        { position.latitude, position.longitude, kDeviceRegionMetres, true }));
}

void SCPlaceMapController::locationError(const QString &message)
{
    // The same message goes to the console and to the error log.
    Console::warning(lcDirectory, QStringLiteral("ERROR:%1").arg(message));
    ZRLogging::error(QStringLiteral("ERROR:%1").arg(message));
}

void SCPlaceMapController::locationErrorWithCode(qint64 code)
{
    // Only code 1 shows the alert, and only after the start view has been accessed.
    if (code != 1 || !AppState::shared().bStartViewAccessed)
        return;
    auto *alert
        = new AlertController(QString(), Localization::text(QStringLiteral("1871-AlertDeactivatedGPS")));
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    if (!alert->presentOnTop(true))
        delete alert;
}
