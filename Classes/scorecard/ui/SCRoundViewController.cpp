/*
 * Runs the in-play round screen: a status bar with the hole number, one scroll-area page of player
 * cards for the current hole built by SCRoundDataSource, and a tool bar. Hole changes from swipes,
 * buttons or the watch all pass through changeHole, which stores the hole in SCRoundDC, tells the
 * watch only when the user made the change, and rebuilds the page. Each position fix from the duty
 * cycle goes to applyGPSValue. That call sends the watch either the whole course's distances once,
 * guarded by AppState's isFirstCallMade, or just the current hole's. The finish sheet pauses,
 * finishes or archives the round; after an archive the screen closes only when the
 * kArchiveConfirmed notification, posted after a delay, arrives.
 */
#include "SCRoundViewController.h"

#include "AlertController.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Console.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "GpsMath.h"
#include "GpsScreenModel.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "SwipeGesture.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "SCDocGenerator.h"
#include "SCNotifications.h"
#include "SCRoundDC.h"
#include "SCRoundDataSource.h"
#include "Sandbox.h"
#include "ScorecardArchiver.h"
#include "ShellServices.h"
#include "ViewControllerAlerts.h"
#include "WatchLink.h"
#include "ZRLogging.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Window colour of the status bar; the tool bar reuses the same palette, so both bars match.
const QColor kBarColour(30, 54, 81);
// Delay passed to MainQueue::after in archive() before kArchiveConfirmed is posted, which is what
// finally closes the screen.
constexpr double kArchiveConfirmDelay = 0.5;

// Every visible title goes through this lookup of localized text by key.
QString text(const QString &key)
{
    return Localization::text(key);
}

// Every tool-bar button gets a white bold 17-point title and a minimum height of 44; the object
// name lets styles and lookups find it.
Button *toolButton(const QString &title, const QString &name, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setFont(Fonts::boldSystem(17));
    button->setMinimumHeight(44);
    return button;
}

} // namespace

// The duty cycle gets a predicate rather than a fixed value, so it reads SCRoundDC's
// hasStartedRound afresh each time it asks.
SCRoundViewController::SCRoundViewController(QObject *parent)
    : ViewController(parent)
{
    m_dutyCycle
        = new SCLocationDutyCycle([] { return SCRoundDC::sharedInstanceOf().hasStartedRound(); }, this);
}

// Drops every observation this object still holds, including kArchiveConfirmed when it never
// fired, and ends the duty cycle as viewWillDisappear does.
SCRoundViewController::~SCRoundViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_dutyCycle->end();
}

// Worked numbers: starting at 1, hole 4 gives 3; starting at 10 with 9 holes, hole 18 gives 18-9-1
// = 8. A hole below the start gives a negative index, which changeHole can reject.
qint64 SCRoundViewController::pageIndexOfHole(qint64 hole, qint64 startingHole, qint64 numberOfHoles)
{
    return startingHole == 1 ? hole - 1 : hole - numberOfHoles - 1;
}

void SCRoundViewController::viewDidLoad()
{
    // Builds one vertical layout with no margins or spacing: status bar, then the pages with
    // stretch 1 so they take all spare height, then the tool bar.
    QWidget *root = view();
    root->setObjectName(QStringLiteral("SCRoundViewController"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(0xE9, 0xEC, 0xEF));
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_statusBar = new QWidget(root);
    m_statusBar->setObjectName(QStringLiteral("statusBarView"));
    m_statusBar->setAutoFillBackground(true);
    QPalette bar = m_statusBar->palette();
    bar.setColor(QPalette::Window, kBarColour);
    m_statusBar->setPalette(bar);
    auto *barLayout = new QHBoxLayout(m_statusBar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    // Its text is set only by updateHoleLabel, on each page rebuild.
    m_holeLabel = new Label(m_statusBar);
    m_holeLabel->setObjectName(QStringLiteral("holeNumberLabel"));
    m_holeLabel->setFont(Fonts::boldSystem(20));
    m_holeLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_holeLabel->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_holeLabel);
    layout->addWidget(m_statusBar);

    // Pages are not scrolled by hand; swipes page instead.
    m_pages = new QScrollArea(root);
    m_pages->setObjectName(QStringLiteral("roundCollectionView"));
    m_pages->setFrameShape(QFrame::NoFrame);
    m_pages->setWidgetResizable(true);
    // Only one page exists at a time, so horizontal movement comes from swipes alone;
    // widgetResizable makes the page follow the viewport's width.
    m_pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the cards' buttons, not to the pages around them.
    m_pages->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_pages, 1);
    // The viewport, not the scroll area: when the area's resize arrives the
    // viewport still has its old height.
    m_pages->viewport()->installEventFilter(this);
    // Swipes anywhere on the pages, over the cards too. Paging rebuilds the
    // cards under the pointer, so it waits for the release to be delivered.
    auto *swipe = new SwipeGesture(m_pages, this);
    // Swiping left goes forward and right goes back; both are deferred and guarded by a QPointer
    // because the controller may be gone when the queued call runs.
    connect(swipe, &SwipeGesture::swipedLeft, this, [this] {
        MainQueue::async([self = QPointer<SCRoundViewController>(this)] {
            if (self)
                self->nextHole(true);
        });
    });
    connect(swipe, &SwipeGesture::swipedRight, this, [this] {
        MainQueue::async([self = QPointer<SCRoundViewController>(this)] {
            if (self)
                self->prevHole(true);
        });
    });

    auto *toolBar = new QWidget(root);
    toolBar->setObjectName(QStringLiteral("roundToolBar"));
    toolBar->setAutoFillBackground(true);
    toolBar->setPalette(bar);
    auto *tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(8, 0, 8, 0);
    // Prev sits at the left edge and next at the right, with scorecard and finish spaced between;
    // setTabOrder uses this same left-to-right order.
    m_prev = toolButton(QStringLiteral("◀"), QStringLiteral("prevBarButtonItem"), toolBar);
    m_next = toolButton(QStringLiteral("▶"), QStringLiteral("nextBarButtonItem"), toolBar);
    m_scorecard = toolButton(
        text(QStringLiteral("SCScorecardButton")), QStringLiteral("scorecardBarButtonItem"), toolBar);
    m_finish
        = toolButton(text(QStringLiteral("102-RoundFinish")), QStringLiteral("finishBarButtonItem"), toolBar);
    tools->addWidget(m_prev);
    tools->addStretch(1);
    tools->addWidget(m_scorecard);
    tools->addStretch(1);
    tools->addWidget(m_finish);
    tools->addStretch(1);
    tools->addWidget(m_next);
    layout->addWidget(toolBar);
    // Buttons act at once, unlike swipes, and count as user changes, so the new hole is sent to
    // the watch.
    connect(m_prev, &Button::clicked, this, [this] { prevHole(true); });
    connect(m_next, &Button::clicked, this, [this] { nextHole(true); });
    connect(m_scorecard, &Button::clicked, this, &SCRoundViewController::showScorecard);
    connect(m_finish, &Button::clicked, this, &SCRoundViewController::finishRound);

    // Hidden without animation; close() shows the bar again before popping.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard - Round"));
    // The observer stays until archiveConfirmed removes it or the destructor removes everything.
    NotificationCenter::defaultCenter().addObserver(
        this, SCNotifications::kArchiveConfirmed, [this](const Notification &) { archiveConfirmed(); });
}

// GPS counts as active only when a course exists and its integer gps_active is nonzero; with no
// course the answer is false.
bool SCRoundViewController::courseHasGps() const
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    return course && course->integerProperty(QStringLiteral("gps_active")) != 0;
}

// Marks the scorecard as active in AppState, tells a GPS course's watch that GPS is active,
// rebuilds the page and takes the watch delegate role, so hole requests arrive here.
void SCRoundViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    AppState::shared().isGPS_Scorecard_Active = true;
    if (courseHasGps())
        ShellServices::shared().watch()->sendGpsIsInactive(false);
    reloadPages();
    ShellServices::shared().watch()->setDelegate(this);
}

void SCRoundViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Bursts start only for a started round; until then the duty cycle is not begun.
    if (SCRoundDC::sharedInstanceOf().hasStartedRound())
        m_dutyCycle->begin(this);
}

void SCRoundViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Also cancels a pending restart: positions do not run behind other
    // screens.
    m_dutyCycle->end();
}

void SCRoundViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // With the flag cleared, the first fix after the screen shows again sends the whole course to
    // the watch.
    AppState::shared().isFirstCallMade = false;
    // The watch hears "inactive" only when the course has no GPS.
    ShellServices::shared().watch()->sendGpsIsInactive(!courseHasGps());
}

void SCRoundViewController::updateHoleLabel()
{
    // The localized pattern has each "%@" replaced by the hole, e.g. hole 7 puts "7" in its place.
    const qint64 hole = SCRoundDC::sharedInstanceOf().currentHole();
    m_holeLabel->setText(
        text(QStringLiteral("114-HoleNumber")).replace(QStringLiteral("%@"), QString::number(hole)));
}

void SCRoundViewController::reloadPages()
{
    // Forces the view to load so m_pages exists even if this runs before the screen was built.
    view();
    updateHoleLabel();
    // Every page shows the current hole; one page is built for it.
    if (m_page) {
        // Hidden at once and deleted later, so no widget is destroyed while an event of it may
        // still be running; m_page as a QPointer becomes null after deletion.
        m_page->hide();
        m_page->deleteLater();
    }
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("SCRoundCollectionViewCell"));
    m_dataSource = new SCRoundDataSource(page, SCRoundDC::sharedInstanceOf().currentHole());
    // Lays out for at least 420 high because the viewport can still be small before its first real
    // layout, e.g. 300 becomes 420; eventFilter lays out again with the true height.
    m_dataSource->layoutCards(std::max(m_pages->viewport()->height(), 420));
    // A replaced card brings new widgets, so the tab chain is rebuilt to include them.
    connect(m_dataSource, &SCRoundDataSource::cardReplaced, this, &SCRoundViewController::setTabOrder);
    m_page = page;
    m_pages->setWidget(page);
    setTabOrder();
}

void SCRoundViewController::setTabOrder()
{
    // As the screen reads: the cards from the top, then the tool bar from
    // the left.
    QList<QWidget *> stops = m_dataSource ? m_dataSource->tabStops() : QList<QWidget *>();
    // Tool-bar stops follow the card stops; without a data source the chain is just the four
    // buttons.
    stops << m_prev << m_scorecard << m_finish << m_next;
    // Chains each neighbouring pair, e.g. stops A, B, C give A→B and B→C.
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

// Returns false, leaving the key to others, when the screen is hidden or already presents
// something such as the finish sheet itself.
bool SCRoundViewController::goBackByKey()
{
    // The way back from a round is the finish sheet (pause, finish,
    // archive), never a pop that leaves the round behind unasked.
    if (!isVisible() || presentedViewController())
        return false;
    finishRound();
    return true;
}

void SCRoundViewController::changeHole(qint64 hole, bool fromUser, bool stopOutsidePages)
{
    // Any hole change resets the GPS measurement flag.
    AppState::shared().isGPSMeasurementStarted = false;
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // The hole is stored before the range check, so a change that stops below still leaves
    // SCRoundDC on the new hole without rebuilding the page.
    round.changeCurrentHole(hole);
    const qint64 index = pageIndexOfHole(hole, round.startingHoleNumber(), round.numberOfHoles());
    // Only prevHole asks for this stop, e.g. start 10 with 9 holes and hole 9 gives index -1 and
    // returns.
    if (stopOutsidePages && (index < 0 || index >= round.numberOfHoles()))
        return;
    // A hole the watch asked for is not echoed back to it.
    if (fromUser && courseHasGps())
        ShellServices::shared().watch()->sendChangeHoleTo(QString::number(hole));
    reloadPages();
}

void SCRoundViewController::nextHole(bool fromUser)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 current = round.currentHole();
    // Watch-driven moves use the stored hole; user moves wrap, e.g. holes 1 to 18 at hole 18 go to
    // 1, otherwise one ahead.
    const qint64 hole = !fromUser             ? m_holeNumberFromWatch
        : current == round.endingHoleNumber() ? round.startingHoleNumber()
                                              : current + 1;
    ZRLogging::log(QStringLiteral("itemIndex :%1")
                       .arg(pageIndexOfHole(hole, round.startingHoleNumber(), round.numberOfHoles())));
    ZRLogging::log(QStringLiteral("numberOfItemsInSection :%1").arg(round.numberOfHoles()));
    changeHole(hole, fromUser, false);
}

void SCRoundViewController::prevHole(bool fromUser)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 current = round.currentHole();
    // Backward wrap: with start 10 and end 18, hole 10 goes to 18, otherwise one back.
    const qint64 hole = !fromUser               ? m_holeNumberFromWatch
        : current == round.startingHoleNumber() ? round.endingHoleNumber()
                                                : current - 1;
    changeHole(hole, fromUser, true);
}

// Everything hops to the main queue because the call can come on any thread; the QPointer covers
// the controller being gone by then.
void SCRoundViewController::didReceiveChangeHoleMessageWithHoleNumber(qint64 hole)
{
    const QPointer<SCRoundViewController> self(this);
    MainQueue::async([self, hole] {
        if (!self)
            return;
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        // A hole outside the holes in play would take scores that are never
        // saved: ignored, as the GPS screen does.
        if (hole < round.startingHoleNumber() || hole > round.endingHoleNumber())
            return;
        // Stored before nextHole or prevHole runs so they land straight on it, e.g. 3 to 7 in one
        // call; an equal hole does nothing.
        self->m_holeNumberFromWatch = hole;
        const qint64 current = round.currentHole();
        if (hole > current)
            self->nextHole(false);
        else if (hole < current)
            self->prevHole(false);
    });
}

void SCRoundViewController::showScorecard()
{
    // The sheet screen reads the round's documents from the cache folder.
    SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0"));
    // Checked before create, because create yields a screen either way and only one without the
    // module gets the navigation wrapper with an OK button.
    const bool sheetScreenExists = ModuleScreens::hasScreen(QStringLiteral("SCScorecard"));
    ViewController *sheet = ModuleScreens::create(QStringLiteral("SCScorecard"));
    if (!sheetScreenExists) {
        // The stand-in until the documents module brings the sheet: a way
        // back, so the round is not left behind a screen without one.
        auto *navigation = new NavigationController(sheet);
        sheet->navigationItem()->setLeftBarButtonItem(new BarButtonItem(
            text(QStringLiteral("275-OK")), [navigation] { navigation->dismissViewController(true); },
            sheet));
        sheet = navigation;
    }
    // When presentation is refused the sheet is deleted instead of kept.
    if (!presentViewController(sheet, true))
        delete sheet;
}

void SCRoundViewController::finishRound()
{
    // Four actions: cancel with no handler, finish, finish and archive, and pause; each handler
    // defers its work and checks the QPointer first.
    auto *sheet = new AlertController(
        text(QStringLiteral("104-RoundLeave")), QString(), AlertController::Style::ActionSheet);
    sheet->setObjectName(QStringLiteral("finishSheet"));
    const QPointer<SCRoundViewController> self(this);
    sheet->addAction(text(QStringLiteral("130-ButtonNO")), AlertAction::Style::Cancel);
    sheet->addAction(text(QStringLiteral("102-RoundFinish")), AlertAction::Style::Destructive, [self] {
        MainQueue::async([self] {
            if (!self)
                return;
            AppState::shared().isGPSMeasurementStarted = false;
            SCRoundDC::sharedInstanceOf().finishRound();
            // Finish ends the round in SCRoundDC and then pops; pause only pops, leaving the round
            // as it is.
            self->close();
        });
    });
    sheet->addAction(text(QStringLiteral("103-RoundFinishArchive")), AlertAction::Style::Default, [self] {
        MainQueue::async([self] {
            if (!self)
                return;
            AppState::shared().isGPSMeasurementStarted = false;
            // Archive does not close here; the screen closes on kArchiveConfirmed.
            self->archive();
        });
    });
    sheet->addAction(text(QStringLiteral("101-RoundPause")), AlertAction::Style::Default, [self] {
        MainQueue::async([self] {
            if (self)
                self->close();
        });
    });
    // The view is built from the actions, so only now.
    sheet->view()->setAccessibleName(text(QStringLiteral("103-RoundFinishArchive")));
    // Kept in a QPointer for finishSheet(), which reads null once the sheet is deleted.
    m_finishSheet = sheet;
    if (!presentViewController(sheet, true))
        delete sheet;
}

void SCRoundViewController::close()
{
    // The bar comes back because this screen hid it; the pop happens only when this is the top
    // screen, so a screen pushed over it is not popped instead.
    if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        if (navigation->topViewController() == this)
            navigation->popViewController(false);
    }
}

void SCRoundViewController::archive()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // Every file of the archived round is written before its record; when
    // any of it fails the round stays active and nothing is lost.
    const QString id = ScorecardArchiver::archive(round);
    // An empty id means the archive failed: the user sees an alert, the round stays active and no
    // confirmation is scheduled.
    if (id.isEmpty()) {
        ViewControllerAlerts::showOkAlertWithMessage(this, text(QStringLiteral("3975-ArchiveFailed")));
        return;
    }
    // The post is scheduled before finish runs, so finish completes before archiveConfirmed closes
    // the screen.
    MainQueue::after(kArchiveConfirmDelay,
        [] { NotificationCenter::defaultCenter().post(SCNotifications::kArchiveConfirmed); });
    ScorecardArchiver::finish(round, id);
}

void SCRoundViewController::archiveConfirmed()
{
    // Only this notification is removed, so a second post cannot close the screen again.
    NotificationCenter::defaultCenter().removeObserver(this, SCNotifications::kArchiveConfirmed);
    close();
}

void SCRoundViewController::location(const SCLocationSource::Fix &fix)
{
    // Stored and flagged first, because applyGPSValue and currentPosition read the fix and need
    // m_hasLocation set.
    m_currentLocation = fix;
    m_hasLocation = true;
    // The accuracy level reaches the watch only when it differs from the last one sent, which
    // AppState remembers across screens.
    const int level = GpsMath::accuracyLevel(fix.horizontalAccuracy);
    if (courseHasGps() && level != AppState::shared().prevAccuracy) {
        ShellServices::shared().watch()->sendAccuracy(level, SCRoundDC::sharedInstanceOf().currentHole());
        AppState::shared().prevAccuracy = level;
    }
    applyGPSValue();
    // The duty cycle hears of the fix last, after the watch updates.
    m_dutyCycle->fixReceived();
}

namespace {

using Distances = GpsScreenModel::Distances;

// All three distance texts are "NA" for a hole that cannot be measured.
Distances notAvailable()
{
    return { QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA") };
}

} // namespace

// Copies only the latitude, longitude and accuracy that GpsScreenModel needs.
GeoPosition SCRoundViewController::currentPosition() const
{
    GeoPosition position;
    position.latitude = m_currentLocation.latitude;
    position.longitude = m_currentLocation.longitude;
    position.horizontalAccuracy = m_currentLocation.horizontalAccuracy;
    return position;
}

void SCRoundViewController::applyGPSValue()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const qint64 hole = round.currentHole();
    const ZRDataItem::Ptr gps = round.gpsInfoForHole(hole);
    // Does nothing without GPS data for the hole or without any fix yet.
    if (!gps || !m_hasLocation)
        return;
    WatchLink &watch = *ShellServices::shared().watch();
    // For a course without GPS the first-call flag is cleared and the watch is told GPS is
    // inactive.
    if (!courseHasGps()) {
        AppState::shared().isFirstCallMade = false;
        watch.sendGpsIsInactive(true);
        return;
    }
    // The first fix after the flag was cleared sends the whole course instead; the flag is set
    // only when that send happened, so the next fix tries again otherwise.
    if (!AppState::shared().isFirstCallMade) {
        locationsForAllholes();
        return;
    }
    // The same texts and unit as the GPS screen's.
    const Distances texts = hole > round.endingHoleNumber()
        ? notAvailable()
        : GpsScreenModel::distancesFor(gps, currentPosition(), GpsScreenModel::unitSetting());
    // A hole past the ending hole gets "NA" texts; the texts are sent as back, front, center, then
    // the hole number.
    watch.sendDistanceBack(texts.back, texts.front, texts.center, QString::number(hole));
}

void SCRoundViewController::locationsForAllholes()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // The hole count comes from the child count of the item at index 0; a club, a fix and that
    // item are all required.
    const ZRDataItem::Ptr firstTee = round.deductionAtIndex(0);
    if (!round.club() || !m_hasLocation || !firstTee)
        return;
    const QString unit = GpsScreenModel::unitSetting();
    QVariantList records;
    // Holes run from 1 to the child count, e.g. 18 children with ending hole 9 send holes 10 to 18
    // as "NA"; a hole with no GPS data is "NA" too.
    for (qint64 hole = 1; hole <= firstTee->numberOfChilds(); ++hole) {
        const ZRDataItem::Ptr gps = round.gpsInfoForHole(hole);
        const Distances texts = !gps || hole > round.endingHoleNumber()
            ? notAvailable()
            : GpsScreenModel::distancesFor(gps, currentPosition(), unit);
        records.append(WatchLink::holeRecord(texts.back, texts.front, texts.center, QString::number(hole)));
    }
    // With zero children nothing is sent and the flag stays false.
    if (records.isEmpty())
        return;
    AppState::shared().isFirstCallMade = true;
    // Sends all records along with the current and ending hole numbers.
    ShellServices::shared().watch()->sendHoleInfoWith(
        records, QString::number(round.currentHole()), QString::number(round.endingHoleNumber()));
}

void SCRoundViewController::locationError(const QString &error)
{
    // Only logged; the screen keeps its last fix and shows no alert.
    Console::log(QStringLiteral("ERROR: %1").arg(error));
    ZRLogging::error(error);
}

bool SCRoundViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Each viewport resize lays the cards out again at the real height, without the 420 floor; the
    // event is passed on, not consumed.
    if (m_pages && watched == m_pages->viewport() && event->type() == QEvent::Resize && m_dataSource)
        m_dataSource->layoutCards(m_pages->viewport()->height());
    return ViewController::eventFilter(watched, event);
}
