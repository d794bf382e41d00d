#pragma once

#include "AppViewController.h"
#include "GPSDistanceViewController.h"
#include "GpsScreenModel.h"
#include "WatchLink.h"
#include "ZRLocationController.h"

#include <QPointer>
#include <QTimer>

#include <optional>

class BarButtonItem;
class GPSSignalControl;
class GpsLocationCycle;
class ImageView;
class Label;
class Button;
class Toolbar;

// The GPS tab's root: the distances from the player's position to the
// front, centre and back of the shown hole's green in the user's unit, the
// par line, one hole length per tee colour and the GPS accuracy. Pages
// through the holes in play (toolbar arrows, swipes, the watch), opens the
// course choice while no round is started and the measuring screen, and
// feeds the watch. What it shows comes from GpsScreenModel. Its delayed
// steps (0.2, 0.3, 0.6 s after appearing, the location duty cycle) are its
// own timers and stop when it goes. Main thread only.
class GPSViewController : public AppViewController,
                          public ZRLocationControllerDelegate,
                          public WatchLinkDelegate
{
    Q_OBJECT

public:
    explicit GPSViewController(QObject *parent = nullptr);
    ~GPSViewController() override;

    // Location service delegate.
    void location(const GeoPosition &position) override;
    void locationError(const QString &error) override;
    void locationErrorWithCode(qint64 code) override;
    // Watch delegate.
    void didReceiveChangeHoleMessageWithHoleNumber(qint64 hole) override;

    void prevHole();
    void nextHole();
    void changeLocation();
    void startCalculation();

    const GpsScreenModel &model() const { return m_model; }
    GPSSignalControl *accuracyControl() const { return m_accuracyControl; }
    GPSDistanceViewController *distanceController() const { return m_distanceController; }
    bool isSliding() const { return m_sliding; }

    static constexpr int kApplyDelayMs = 200;
    static constexpr int kLocationDelayMs = 300;
    static constexpr int kAlertDelayMs = 600;
    static constexpr int kSlideMs = 300;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTitle();
    void applyHole();
    void applyUI();
    void applyValues();
    void applyGpsValues();
    void showDistances();
    void checkValidPlace();
    void layoutTeeRow();
    void showAccuracy(double accuracy);
    void setUnitSetting();
    void page(bool forward, std::optional<qint64> watchHole = std::nullopt);
    void slide(const QPixmap &before, bool forward);
    void startLocation();

    GpsScreenModel m_model;
    ImageView *m_backgroundImage = nullptr;
    QWidget *m_mainView = nullptr;
    Label *m_distanceFront = nullptr;
    Label *m_distanceCenter = nullptr;
    Label *m_distanceBack = nullptr;
    QList<Label *> m_captions; // distance1 to distance4
    Label *m_par = nullptr;
    QList<Label *> m_teeLabels;
    Label *m_gpsError = nullptr;
    GPSSignalControl *m_accuracyControl = nullptr;
    Button *m_btnMeasureDistance = nullptr;
    Toolbar *m_navigationToolbar = nullptr;
    Label *m_holeNumber = nullptr;
    BarButtonItem *m_prevHoleItem = nullptr;
    BarButtonItem *m_nextHoleItem = nullptr;
    BarButtonItem *m_locationItem = nullptr;
    BarButtonItem *m_changeLocationItem = nullptr;
    QPointer<GPSDistanceViewController> m_distanceController;
    GpsLocationCycle *m_cycle = nullptr;
    QTimer m_applyTimer;
    QTimer m_locationTimer;
    QTimer m_alertTimer;
    QPointer<QWidget> m_filteredBar;
    bool m_bAlertDisplayed = false;
    bool m_sliding = false;
    // A hole the watch asked for while a slide ran.
    std::optional<qint64> m_pendingWatchHole;
};
