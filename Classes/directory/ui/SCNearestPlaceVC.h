#pragma once

#include "GeoPosition.h"
#include "Label.h"
#include "ProgressOverlay.h"
#include "StopToken.h"
#include "TableView.h"
#include "ViewController.h"
#include "ZRDataItem.h"
#include "ZRLocationController.h"

#include <QPointer>

#include <optional>

// The golf clubs near the device: at the first position from the location
// service it asks the directory web service for the nearest clubs and
// lists them, nearest first as the service sends them, with logo, name,
// distance (km or miles by the device's country) and number of holes.
// Every later appearance asks again with the last position. The location
// service runs while the screen is on show. Choosing a club
// opens the club screen. Main thread only.
class SCNearestPlaceVC : public ViewController,
                         public TableViewDataSource,
                         public TableViewDelegate,
                         public ZRLocationControllerDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 88;

    explicit SCNearestPlaceVC(QObject *parent = nullptr);
    ~SCNearestPlaceVC() override;

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }
    ZRDataItem::Ptr nearbyClubs() const { return m_nearbyClubs; }
    void setNearbyClubs(const ZRDataItem::Ptr &clubs) { m_nearbyClubs = clubs; }
    std::optional<GeoPosition> currentLocation() const { return m_currentLocation; }

    TableView *tblView() const { return m_tblView; }
    Label *emptySearchListInfo() const { return m_emptySearchListInfo; }
    // The loading overlay while a search runs, or nullptr.
    ProgressOverlay *loadingOverlay() const { return m_overlay; }

    // The location service's reports, while the screen is on show.
    void location(const GeoPosition &position) override;
    void locationError(const QString &message) override;
    void locationErrorWithCode(qint64 code) override;

    void searchNearestClubs();
    void bindDetails();

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    // A search's result was shown (tests wait for it).
    void detailsBound();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void showLoadingView();
    void hideLoadingView();
    void layoutViews();

    int m_callingModule = 1;
    bool m_bInitial = false;
    std::optional<GeoPosition> m_currentLocation;
    ZRDataItem::Ptr m_nearbyClubs;
    QPointer<TableView> m_tblView;
    QPointer<Label> m_emptySearchListInfo;
    QPointer<ProgressOverlay> m_overlay;
    StopSource m_stop;
};
