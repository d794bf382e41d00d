#pragma once

#include "GeoPosition.h"
#include "SCLocationSource.h"
#include "ViewController.h"
#include "WatchLink.h"

#include <QPointer>

#include "AlertController.h"
class Button;
class Label;
class QScrollArea;
#include "SCRoundDataSource.h"

// The running round, hole by hole: one page of player cards for the current
// hole, paged forward and back with wrap-around by swipe, by the tool bar
// and at the watch's request. The tool bar also opens the scorecard sheet
// and the finish sheet (finish, finish and archive, pause). While shown and
// the round runs, the position service runs in short bursts. Main thread
// only.
class SCRoundViewController : public ViewController,
                              public SCLocationSource::Delegate,
                              public WatchLinkDelegate
{
    Q_OBJECT

public:
    explicit SCRoundViewController(QObject *parent = nullptr);
    ~SCRoundViewController() override;

    // `fromUser` is false when the watch asked for the hole.
    void prevHole(bool fromUser = true);
    void nextHole(bool fromUser = true);
    void showScorecard();
    void finishRound();
    void archiveConfirmed();
    // The watch asks for another hole (any thread).
    void didReceiveChangeHoleMessageWithHoleNumber(qint64 hole) override;

    // Escape opens the finish sheet.
    bool goBackByKey() override;

    void location(const SCLocationSource::Fix &fix) override;
    void locationError(const QString &error) override;

    // Page index of a hole: hole - 1 when play starts at hole 1, otherwise
    // hole - holes in play - 1 (hole 10 of a back nine is page 0).
    static qint64 pageIndexOfHole(qint64 hole, qint64 startingHole, qint64 numberOfHoles);

    SCRoundDataSource *dataSource() const { return m_dataSource; }
    Label *holeNumberLabel() const { return m_holeLabel; }
    QWidget *page() const { return m_page; }
    AlertController *finishSheet() const { return m_finishSheet; }
    qint64 holeNumberFromWatch() const { return m_holeNumberFromWatch; }
    SCLocationDutyCycle *dutyCycle() const { return m_dutyCycle; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changeHole(qint64 hole, bool fromUser, bool stopOutsidePages);
    void reloadPages();
    void setTabOrder();
    void updateHoleLabel();
    void archive();
    bool courseHasGps() const;
    // The watch's distances on a fix: the current hole's, or the whole
    // course's once after the screen appeared.
    void applyGPSValue();
    void locationsForAllholes();
    GeoPosition currentPosition() const;
    void close();

    QWidget *m_statusBar = nullptr;
    Label *m_holeLabel = nullptr;
    QScrollArea *m_pages = nullptr;
    QPointer<QWidget> m_page;
    QPointer<SCRoundDataSource> m_dataSource;
    Button *m_prev = nullptr;
    Button *m_next = nullptr;
    Button *m_scorecard = nullptr;
    Button *m_finish = nullptr;
    QPointer<AlertController> m_finishSheet;
    SCLocationDutyCycle *m_dutyCycle = nullptr;
    SCLocationSource::Fix m_currentLocation;
    bool m_hasLocation = false;
    qint64 m_holeNumberFromWatch = 0;
};
