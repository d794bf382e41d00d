#pragma once

#include "ClubMapPins.h"
#include "GeoPosition.h"
#include "SegmentedControl.h"
#include "StopToken.h"
#include "ViewController.h"
#include "WebView.h"
#include "ZRDataItem.h"
#include "ZRLocationController.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>


// Golf clubs on a map, in the app's web view (the map library and its
// tiles come from the app, never from the page's own requests), in one of
// three modes (displayAnnotation):
//   0: one club (golfClubItem) at its address: the given placeLocation, or
//      the geocoded address; the option button offers a driving route in
//      the desktop's map application or browser;
//   1: the clubs of a result list (golfClubItem's children) at their
//      stored positions, with markers by number of holes;
//   2: the clubs near the device, placed by geocoding their addresses.
// A tap on a pin in modes 1 and 2 opens the club. The switch above the map
// chooses the map or satellite pictures (the latter only when a satellite
// tile server is set). In modes 1 and 2 the location service runs while
// the map is on show: the device's position is marked, and the first one
// shows the 300 km around it (mode 2 then asks for the nearby clubs). Main
// thread only.
class SCPlaceMapController : public ViewController, public ZRLocationControllerDelegate
{
    Q_OBJECT

public:
    explicit SCPlaceMapController(QObject *parent = nullptr);
    ~SCPlaceMapController() override;

    // Registers the screen "SCPlaceMapController" that other screens open,
    // with the options "displayAnnotation" (int), "golfClubItem"
    // (ZRDataItem::Ptr) and "indexNumber" (int); call once before the launch.
    static void registerModuleScreen();

    int displayAnnotation() const { return m_displayAnnotation; }
    void setDisplayAnnotation(int mode) { m_displayAnnotation = mode; }
    ZRDataItem::Ptr golfClubItem() const { return m_golfClubItem; }
    void setGolfClubItem(const ZRDataItem::Ptr &item) { m_golfClubItem = item; }
    std::optional<GeoCoordinate> placeLocation() const { return m_placeLocation; }
    void setPlaceLocation(const std::optional<GeoCoordinate> &location) { m_placeLocation = location; }
    int indexNumber() const { return m_indexNumber; }
    void setIndexNumber(int index) { m_indexNumber = index; }

    WebView *mapView() const { return m_mapView; }
    SegmentedControl *segmentMapView() const { return m_segmentMapView; }
    // The pins shown (or about to be), in the page's order.
    const QList<SCPlaceMapAnnotation> &annotations() const { return m_annotations; }
    // The page has said it is ready for data.
    bool isPageReady() const { return m_pageReady; }

    // The actions.
    void segmentMapView(int index);
    void options();
    void openDefaultMapAppWithRoute();
    void countryRegionList();
    void clubDetailList();
    void selectAnnotation(int index);

    // The location service's reports (modes 1 and 2, while on show).
    void location(const GeoPosition &position) override;
    void locationError(const QString &message) override;
    void locationErrorWithCode(qint64 code) override;

    // The route's address for the desktop: setting "map/route_url" with
    // {from} (empty when the position is unknown) and {to}, each
    // "<latitude>,<longitude>" and percent-encoded.
    static QUrl routeUrl(const std::optional<GeoCoordinate> &from, const GeoCoordinate &to);

Q_SIGNALS:
    // The pins are on the page and drawn (count of pins).
    void annotationsDrawn(int count);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setSegmentView();
    void setupView();
    // Takes the process's map page into this screen's view.
    void takePage();
    // Shows an area of the map, and again when this screen takes the page
    // back from another.
    void showArea(const QString &script);
    void updateMapView();
    void updateLocationPin(const GeoCoordinate &location, const QString &address);
    void plotOnCountryAndRegion();
    void plotOnMap();
    void showAnnotations(const QList<SCPlaceMapAnnotation> &annotations);
    void runOnPage(const QString &script);
    void pageReady();
    void layoutViews();

    int m_displayAnnotation = 0;
    int m_indexNumber = 0;
    ZRDataItem::Ptr m_golfClubItem;
    std::optional<GeoCoordinate> m_placeLocation;
    std::optional<GeoPosition> m_currentLocation;
    bool m_bInitial = false;
    bool m_pageReady = false;
    QStringList m_pendingScripts;
    // The pins to show once the page is ready (they go through the page,
    // which may have them already).
    QString m_pendingPins;
    QList<SCPlaceMapAnnotation> m_annotations;
    QPointer<WebView> m_mapView;
    QPointer<SegmentedControl> m_segmentMapView;
    QPointer<QWidget> m_segmentBackgroundView;
    QString m_shownArea;
    StopSource m_stop;
};
