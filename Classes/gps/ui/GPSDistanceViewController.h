#pragma once

#include "AppViewController.h"
#include "GeoPosition.h"
#include "MeasureController.h"

#include <QTimer>

class ActivityIndicator;
class Button;
class Label;

// Measures a shot: Start where the ball lies, walk to it, and the screen
// shows the straight-line distance from the start point to the current
// position; Stop keeps following for 3 s, then the distance stays. The
// distances to the hole's green stay below. Fixes come from the GPS screen,
// which stays the location service's delegate. The display is kept on while
// measuring. Main thread only.
class GPSDistanceViewController : public AppViewController
{
    Q_OBJECT

public:
    explicit GPSDistanceViewController(QObject *parent = nullptr);
    ~GPSDistanceViewController() override;

    void setDistanceValueForBack(const QString &back, const QString &center, const QString &front);
    void setCurrentLocation(const GeoPosition &fix) { m_measure.setCurrentLocation(fix); }
    void setNumberOfHole(qint64 hole) { m_numberOfHole = hole; }
    qint64 numberOfHole() const { return m_numberOfHole; }

    // A fix forwarded by the GPS screen.
    void location(const GeoPosition &fix);

    void start();
    void stop();
    void back();

    const MeasureController &measure() const { return m_measure; }
    bool isHoldPending() const { return m_timer.isActive(); }
    QString distanceText() const;

    static constexpr int kHoldMs = 3000;
    static constexpr int kAlertDelayMs = 300;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void startProcess();
    void stopLater();
    void invalidateTimer();
    void applyTitle();
    void applyGpsValues();
    void showDistance();
    void setButtons(bool measuring);

    MeasureController m_measure;
    qint64 m_numberOfHole = 1;
    QString m_front;
    QString m_center;
    QString m_back;
    QTimer m_timer;
    QTimer m_alertTimer;
    QWidget *m_plate = nullptr;
    Label *m_distance = nullptr;
    Label *m_unit = nullptr;
    Label *m_distanceFront = nullptr;
    Label *m_distanceCenter = nullptr;
    Label *m_distanceBack = nullptr;
    Button *m_startButton = nullptr;
    Button *m_stopButton = nullptr;
    Label *m_startLabel = nullptr;
    Label *m_stopLabel = nullptr;
    ActivityIndicator *m_spinner = nullptr;
};
