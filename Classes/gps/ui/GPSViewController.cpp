/*
 * Builds the GPS screen's widgets once, then keeps them in step with GpsScreenModel. Appearing
 * starts three single-shot timers: apply the model after 0.2 s, take the location service after
 * 0.3 s, and, with location services off, show the GPS alert after 0.6 s. Disappearing stops them,
 * ends the duty cycle and releases the service. Each fix enters through location(), which updates
 * the model, distances, accuracy indicator and any open measuring screen. Hole changes from
 * arrows, swipes or the watch all run through page(), which refreshes every part and then slides a
 * snapshot of the old hole out.
 */
#include "GPSViewController.h"

#include "AlertController.h"
#include "Animations.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "Fonts.h"
#include "GPSDistanceViewController.h"
#include "GPSSignalControl.h"
#include "GoogleAnalytics.h"
#include "GpsLabel.h"
#include "GpsLocationSource.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCRoundDC.h"
#include "ShellServices.h"
#include "TabBarItem.h"
#include "Toolbar.h"
#include "SwipeGesture.h"
#include "UnitCheck.h"
#include "ViewControllerAlerts.h"
#include "ZRLogging.h"
#include "ZRNetworkUtility.h"
#include "ZRSettings.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <utility>

namespace {

// Fixed height of the par line; layoutTeeRow also hands the par line's height and bottom edge to
// teeRowGeometry.
constexpr int kParHeight = 60;
// Empty room below the par line: the tee labels are not in any layout and are placed over this gap
// by layoutTeeRow.
constexpr int kTeeRowRoom = 50;
// Same RGB as kBarColour (0x1e, 0x36, 0x51 is 30, 54, 81); viewWillAppear gives the toolbar this
// colour with alpha 178.
const QColor kToolbarColour(0x1e, 0x36, 0x51);
const QColor kBarColour(30, 54, 81);
const QColor kBarItems(0, 122, 255);

QString text(const QString &key)
{
    return Localization::text(key);
}
// Sets one green distance and resizes its bold font from the text's length and the green point, so
// a value like "---" and a three-digit value can get different sizes.
void setDistance(Label *label, const QString &value, GpsMath::GreenPoint point)
{
    label->setText(value);
    label->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), GpsMath::fontSizeFor(value.size(), point)));
}

} // namespace

GPSViewController::GPSViewController(QObject *parent)
    : AppViewController(parent)
{
    // Parented to this screen, so it is deleted with it.
    m_cycle = new GpsLocationCycle(this);
    // Each timer fires once per start; viewDidAppear starts them again on every appearance.
    for (QTimer *timer : { &m_applyTimer, &m_locationTimer, &m_alertTimer })
        timer->setSingleShot(true);
    m_applyTimer.setInterval(kApplyDelayMs);
    m_locationTimer.setInterval(kLocationDelayMs);
    m_alertTimer.setInterval(kAlertDelayMs);
    // Refreshes the whole screen in the same order page() uses: chrome, course values, GPS
    // distances, then the valid-place check that may hide them again.
    connect(&m_applyTimer, &QTimer::timeout, this, [this] {
        applyUI();
        applyValues();
        applyGpsValues();
        checkValidPlace();
    });
    connect(&m_locationTimer, &QTimer::timeout, this, &GPSViewController::startLocation);
    // Marks the alert as shown so locationErrorWithCode does not raise a second one;
    // viewWillAppear clears the mark.
    connect(&m_alertTimer, &QTimer::timeout, this, [this] {
        showGPSErrorAlert();
        m_bAlertDisplayed = true;
    });
}

GPSViewController::~GPSViewController()
{
    // The location service is shared, so the delegate is cleared only if it still points here;
    // another screen that took it over keeps it.
    ZRLocationController &service = ZRLocationController::sharedInstance();
    if (service.delegate() == this)
        service.setDelegate(nullptr);
}

void GPSViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("GPS Main screen"));
    QWidget *root = view();
    root->setObjectName(QStringLiteral("GPSView"));

    m_backgroundImage = new ImageView(root);
    m_backgroundImage->setObjectName(QStringLiteral("backgroundImage"));
    m_backgroundImage->setContentMode(ImageView::ContentMode::ScaleToFill);
    // The background sits behind its siblings outside the layout; the filter on the root keeps it
    // sized to the root on each resize.
    m_backgroundImage->lower();
    root->installEventFilter(this);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_mainView = new QWidget(root);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    // Resizes and layout requests of the main view trigger a re-placement of the tee row.
    m_mainView->installEventFilter(this);
    // Swiping left pages to the next hole, swiping right to the previous one.
    auto *swipe = new SwipeGesture(m_mainView, this);
    connect(swipe, &SwipeGesture::swipedLeft, this, &GPSViewController::nextHole);
    connect(swipe, &SwipeGesture::swipedRight, this, &GPSViewController::prevHole);
    auto *main = new QVBoxLayout(m_mainView);
    main->setContentsMargins(12, 16, 12, 0);
    main->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    const QStringList captions { QStringLiteral("237-AnfangLabel"), QStringLiteral("238-MitteLabel"),
        QStringLiteral("239-EndeLabel") };
    // Row 0 holds the front, centre and back captions, named distance1 to distance3.
    for (int i = 0; i < 3; ++i) {
        Label *caption = gpsLabel(QStringLiteral("distance%1").arg(i + 1),
            Fonts::named(QStringLiteral("HelveticaNeue"), 18), m_mainView);
        caption->setText(text(captions[i]));
        m_captions.append(caption);
        grid->addWidget(caption, 0, i);
    }
    m_distanceFront = gpsLabel(
        QStringLiteral("distanceFront"), Fonts::named(QStringLiteral("Helvetica-Bold"), 38), m_mainView);
    m_distanceCenter = gpsLabel(
        QStringLiteral("distanceCenter"), Fonts::named(QStringLiteral("Helvetica-Bold"), 40), m_mainView);
    m_distanceBack = gpsLabel(
        QStringLiteral("distanceBack"), Fonts::named(QStringLiteral("Helvetica-Bold"), 34), m_mainView);
    // Placeholders until the model supplies distances; showDistances later replaces both text and
    // font size.
    for (Label *label : { m_distanceFront, m_distanceCenter, m_distanceBack }) {
        label->setText(QStringLiteral("---"));
        label->setMinimumHeight(56);
    }
    grid->addWidget(m_distanceFront, 1, 0);
    grid->addWidget(m_distanceCenter, 1, 1);
    grid->addWidget(m_distanceBack, 1, 2);
    Label *unit = gpsLabel(
        QStringLiteral("distance4"), Fonts::named(QStringLiteral("HelveticaNeue"), 16), m_mainView);
    // The unit caption goes last into m_captions, so applyValues reaches it as m_captions.last()
    // and checkValidPlace hides it with the other captions.
    m_captions.append(unit);
    grid->addWidget(unit, 2, 0, 1, 3);
    main->addLayout(grid);
    m_par = gpsLabel(QStringLiteral("par"), Fonts::named(QStringLiteral("HelveticaNeue"), 20), m_mainView);
    m_par->setFixedHeight(kParHeight);
    m_par->setNumberOfLines(2);
    main->addWidget(m_par);
    main->addSpacing(kTeeRowRoom);
    main->addStretch(1);
    layout->addWidget(m_mainView, 1);

    auto *accuracyRow = new QHBoxLayout;
    accuracyRow->setContentsMargins(12, 0, 12, 0);
    m_gpsError
        = gpsLabel(QStringLiteral("gpsError"), Fonts::named(QStringLiteral("HelveticaNeue"), 15), root);
    m_gpsError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_gpsError->setNumberOfLines(3);
    m_accuracyControl = new GPSSignalControl(root);
    m_accuracyControl->setFixedSize(120, 30);
    accuracyRow->addWidget(m_gpsError, 1);
    accuracyRow->addWidget(m_accuracyControl);
    layout->addLayout(accuracyRow);

    m_btnMeasureDistance = new Button(root);
    m_btnMeasureDistance->setObjectName(QStringLiteral("btnMeasureDistance"));
    m_btnMeasureDistance->setTitle(text(QStringLiteral("236-MeasureButton")));
    m_btnMeasureDistance->setTitle(text(QStringLiteral("236-MeasureButton")), Button::Highlighted);
    m_btnMeasureDistance->setTitleColor(Qt::white);
    m_btnMeasureDistance->setBackgroundColor(QColor(40, 150, 70));
    m_btnMeasureDistance->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 20));
    m_btnMeasureDistance->setMinimumHeight(48);
    connect(m_btnMeasureDistance, &Button::clicked, this, &GPSViewController::startCalculation);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(40, 0, 40, 8);
    buttonRow->addWidget(m_btnMeasureDistance);
    layout->addLayout(buttonRow);

    m_navigationToolbar = new Toolbar(root);
    m_navigationToolbar->setObjectName(QStringLiteral("navigationToolbar"));
    m_prevHoleItem = new BarButtonItem(
        Image::tinted(Image::named(QStringLiteral("arrow_left_blue")), Qt::white), [this] { prevHole(); },
        this);
    m_nextHoleItem = new BarButtonItem(
        Image::tinted(Image::named(QStringLiteral("arrow_right_blue")), Qt::white), [this] { nextHole(); },
        this);
    m_prevHoleItem->setObjectName(QStringLiteral("prevHoleItem"));
    m_nextHoleItem->setObjectName(QStringLiteral("nextHoleItem"));
    m_holeNumber = gpsLabel(QStringLiteral("holeNumber"), Fonts::boldSystem(18), m_navigationToolbar);
    m_holeNumber->setMinimumWidth(150);
    // This item and m_changeLocationItem both lead to changeLocation; applyUI disables this one
    // once a round has started.
    m_locationItem = new BarButtonItem(
        Image::named(QStringLiteral("PlaceIcon")), [this] { changeLocation(); }, this);
    m_locationItem->setObjectName(QStringLiteral("locationItem"));
    m_navigationToolbar->setItems(
        { m_prevHoleItem, BarButtonItem::flexibleSpace(this), BarButtonItem::customView(m_holeNumber, this),
            BarButtonItem::flexibleSpace(this), m_locationItem, m_nextHoleItem });
    layout->addWidget(m_navigationToolbar);

    m_changeLocationItem = new BarButtonItem(
        Image::tinted(Image::named(QStringLiteral("PlaceIcon")), Qt::white), [this] { changeLocation(); },
        this);
    m_changeLocationItem->setObjectName(QStringLiteral("changeLocationItem"));
    navigationItem()->setLeftBarButtonItem(m_changeLocationItem);
    setResources(QStringLiteral("60-GPSModule"));
    m_model.didAppear();
    setUnitSetting();
}

void GPSViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    AppState::shared().isGPS_Scorecard_Active = true;
    // Each appearance allows one GPS alert again.
    m_bAlertDisplayed = false;
    m_model.willAppear();
    m_navigationToolbar->setBarTintColor(
        QColor(kToolbarColour.red(), kToolbarColour.green(), kToolbarColour.blue(), 178));
    m_navigationToolbar->setTintColor(Qt::white);
    if (NavigationController *navigation = navigationController()) {
        NavigationBar *bar = navigation->navigationBar();
        bar->setTranslucent(false);
        bar->setBarTintColor(kBarColour);
        bar->setTintColor(kBarItems);
        bar->setTitleColor(kBarItems);
        // The bar is remembered so the filter can be removed on disappearing or before the course
        // choice is pushed.
        bar->installEventFilter(this);
        m_filteredBar = bar;
    }
    // The watch's change-hole messages now reach this screen.
    ShellServices::shared().watch()->setDelegate(this);
}

void GPSViewController::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    m_locationTimer.start();
    // The delayed alert is only armed when location services are off; a denied service is handled
    // in locationErrorWithCode instead.
    if (!ZRLocationController::locationServicesEnabled())
        m_alertTimer.start();
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    m_model.didAppear();
    m_applyTimer.start();
    // Clears the error text and shows level 1 until the first fix arrives; the level-1 picture is
    // the worst.
    m_gpsError->setText(QString());
    m_accuracyControl->setLevel(1);
}

void GPSViewController::viewWillDisappear(bool animated)
{
    AppViewController::viewWillDisappear(animated);
    // The delayed steps and the duty cycle are this screen's: none of them
    // starts the service once it has gone.
    m_applyTimer.stop();
    m_locationTimer.stop();
    m_alertTimer.stop();
    m_cycle->end();
    ZRLocationController &service = ZRLocationController::sharedInstance();
    service.stop();
    if (service.delegate() == this)
        service.setDelegate(nullptr);
    if (m_filteredBar)
        m_filteredBar->removeEventFilter(this);
    m_filteredBar = nullptr;
}

void GPSViewController::viewDidDisappear(bool animated)
{
    AppViewController::viewDidDisappear(animated);
    m_model.didDisappear();
}

// The delegate is set before start so the first fix reaches this screen.
void GPSViewController::startLocation()
{
    ZRLocationController &service = ZRLocationController::sharedInstance();
    service.setDelegate(this);
    service.start();
}

void GPSViewController::applyTitle()
{
    setTitle(m_model.title());
    tabBarItem()->setTitle(text(QStringLiteral("GPS")));
}

void GPSViewController::applyHole()
{
    m_holeNumber->setText(m_model.holeCaption());
}

void GPSViewController::applyUI()
{
    // The location item works only while no round has started; changeLocation checks this again
    // with an alert.
    m_locationItem->setEnabled(!SCRoundDC::sharedInstanceOf().hasStartedRound());
    m_backgroundImage->setImage(
        Image::named(QStringLiteral("BackgroundGPS%1").arg(m_model.backgroundNumber())));
    applyTitle();
    applyHole();
}

void GPSViewController::applyValues()
{
    // Tee labels are rebuilt on each call. With neither an active round nor a course, none are
    // rebuilt and the par text stays as it was.
    qDeleteAll(m_teeLabels);
    m_teeLabels.clear();
    if (!SCRoundDC::sharedInstanceOf().hasActiveRound() && !GpsScreenModel::hasCourse())
        return;
    m_par->setText(m_model.parText());
    // The unit caption's key comes from the current unit setting.
    m_captions.last()->setText(text(GpsMath::unitTitleKey(GpsScreenModel::unitSetting())));
    int i = 0;
    for (const GpsScreenModel::TeeLabel &tee : m_model.teeLabels()) {
        Label *label = new Label(m_mainView);
        // Names run teeLabel1000, teeLabel1001 and so on, in the model's order.
        label->setObjectName(QStringLiteral("teeLabel%1").arg(1000 + i++));
        label->setText(tee.text);
        label->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 20));
        label->setAlignment(Qt::AlignCenter);
        label->setBackgroundColor(tee.colour);
        // White text on a black tee colour, black text on every other colour.
        label->setTextColor(tee.colour == QColor(Qt::black) ? Qt::white : Qt::black);
        // New labels follow the par line's visibility, which is the last verdict of
        // checkValidPlace.
        label->setVisible(!m_par->isHidden());
        m_teeLabels.append(label);
    }
    layoutTeeRow();
}

void GPSViewController::layoutTeeRow()
{
    // Each label i takes rect i of teeRowGeometry, computed from the label count, the main view's
    // width and the par line's current bottom and height.
    const QRect par = m_par->geometry();
    const QList<QRect> row = GpsMath::teeRowGeometry(
        int(m_teeLabels.size()), m_mainView->width(), par.y() + par.height(), par.height());
    for (int i = 0; i < m_teeLabels.size(); ++i)
        m_teeLabels[i]->setGeometry(row[i]);
}

void GPSViewController::applyGpsValues()
{
    // Distances are redrawn only when the model reports a change from applying its GPS values.
    if (m_model.applyGpsValues())
        showDistances();
}

void GPSViewController::showDistances()
{
    const GpsScreenModel::Distances &d = m_model.distances();
    setDistance(m_distanceFront, d.front, GpsMath::GreenPoint::Front);
    setDistance(m_distanceCenter, d.center, GpsMath::GreenPoint::Center);
    setDistance(m_distanceBack, d.back, GpsMath::GreenPoint::Back);
    m_gpsError->setText(m_model.accuracyText());
}

void GPSViewController::checkValidPlace()
{
    m_model.readActive();
    // Only an active value of 1 counts as a valid place. Otherwise the distances, par, every
    // caption including the unit and the tee labels are hidden, and the hole caption shows the
    // invalid-place text.
    const bool valid = m_model.active() == 1;
    QList<QWidget *> block { m_distanceFront, m_distanceCenter, m_distanceBack, m_par };
    for (Label *caption : m_captions)
        block.append(caption);
    for (QWidget *widget : block)
        widget->setVisible(valid);
    for (Label *label : m_teeLabels)
        label->setVisible(valid);
    if (!valid)
        m_holeNumber->setText(text(QStringLiteral("90-InvalidPlace")));
}

void GPSViewController::showAccuracy(double accuracy)
{
    m_accuracyControl->setLevel(GpsMath::accuracyLevel(accuracy));
}

void GPSViewController::location(const GeoPosition &position)
{
    // Distances are redrawn only when the model accepts the fix; the accuracy indicator and the
    // measuring screen get every fix.
    if (m_model.location(position))
        showDistances();
    showAccuracy(position.horizontalAccuracy);
    // The QPointer becomes null once the measuring screen is deleted, so fixes stop being
    // forwarded.
    if (m_distanceController)
        m_distanceController->location(position);
    m_cycle->fixReceived();
}

void GPSViewController::locationError(const QString &error)
{
    m_gpsError->setText(error);
    Console::log(QStringLiteral("ERROR: %1").arg(error));
    ZRLogging::error(error);
    showAccuracy(9999);
}

void GPSViewController::locationErrorWithCode(qint64 code)
{
    // Only a denied service is handled; other codes are ignored.
    if (code != ZRLocationController::kDenied)
        return;
    // At most one alert per appearance, and only once the start view has been visited, the network
    // is up and location services are on.
    if (AppState::shared().bStartViewAccessed && ZRNetworkUtility::isNetworkAvailable() && !m_bAlertDisplayed
        && ZRLocationController::locationServicesEnabled()) {
        showGPSErrorAlert();
        m_bAlertDisplayed = true;
    }
}

void GPSViewController::didReceiveChangeHoleMessageWithHoleNumber(qint64 hole)
{
    // Deferred to the main queue; the guard drops the request if the screen was destroyed
    // meanwhile.
    const QPointer<GPSViewController> self(this);
    MainQueue::async([self, hole] {
        if (self)
            self->page(true, hole);
    });
}

void GPSViewController::prevHole()
{
    page(false);
}

void GPSViewController::nextHole()
{
    page(true);
}

void GPSViewController::page(bool forward, std::optional<qint64> watchHole)
{
    // Before the view is loaded none of the widgets exist.
    if (!isViewLoaded())
        return;
    if (m_sliding) {
        // The watch's hole is applied once the slide ends, so phone and
        // watch agree; the latest request wins.
        if (watchHole)
            m_pendingWatchHole = watchHole;
        return;
    }
    // Snapshot of the old hole, taken before the model moves, for the slide.
    const QPixmap before = m_mainView->grab();
    // For the watch the model picks the target and may rewrite the direction through the pointer.
    // No target means no move, and nothing is refreshed or animated.
    const std::optional<qint64> target
        = watchHole ? m_model.pageToHoleFromWatch(*watchHole, &forward) : m_model.page(forward);
    if (!target)
        return;
    applyUI();
    applyValues();
    applyGpsValues();
    checkValidPlace();
    // Paging shows the hole, also on a course without GPS data.
    applyHole();
    slide(before, forward);
}

void GPSViewController::slide(const QPixmap &before, bool forward)
{
    // With animations off the widgets are already updated in place and m_sliding never becomes
    // true.
    if (!Animations::enabled())
        return;
    m_sliding = true;
    QWidget *root = view();
    // Input is blocked until the slide ends, so no second page starts halfway.
    root->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QRect frame = m_mainView->geometry();
    const QPixmap after = m_mainView->grab();
    auto *leaving = new QLabel(root);
    auto *entering = new QLabel(root);
    leaving->setPixmap(before);
    entering->setPixmap(after);
    leaving->setGeometry(frame);
    // Forward brings the new hole in from the right. With a 360-wide frame, the entering snapshot
    // starts at x+360 and the leaving one ends at x−360, both over kSlideMs.
    const int shift = forward ? frame.width() : -frame.width();
    entering->setGeometry(frame.translated(shift, 0));
    leaving->show();
    entering->show();
    m_mainView->hide();
    auto *group = new QParallelAnimationGroup(this);
    for (auto [label, offset] : { std::pair { leaving, -shift }, std::pair { entering, 0 } }) {
        auto *move = new QPropertyAnimation(label, "pos", group);
        move->setDuration(kSlideMs);
        move->setEndValue(frame.topLeft() + QPoint(offset, 0));
        group->addAnimation(move);
    }
    // The finished handler only touches the root through this guard, in case the view is deleted
    // during the slide.
    const QPointer<QWidget> rootGuard(root);
    connect(group, &QAbstractAnimation::finished, this, [this, leaving, entering, rootGuard] {
        m_mainView->show();
        delete leaving;
        delete entering;
        if (rootGuard)
            rootGuard->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_sliding = false;
        // The pending hole is cleared before paging again, so a new request during the next slide
        // can be recorded.
        if (const std::optional<qint64> hole = std::exchange(m_pendingWatchHole, std::nullopt))
            page(true, hole);
    });
    // The group deletes itself when stopped; the two snapshot labels are deleted in the finished
    // handler.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void GPSViewController::changeLocation()
{
    if (SCRoundDC::sharedInstanceOf().hasStartedRound()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, text(QStringLiteral("3742-TextCourseSelectionAlert")));
        return;
    }
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The bar's filter is removed before pushing the course choice, so taps on the bar there do
    // not call changeLocation again; viewWillAppear installs it again.
    if (m_filteredBar)
        m_filteredBar->removeEventFilter(this);
    m_filteredBar = nullptr;
    ViewController *hub
        = ModuleScreens::create(QStringLiteral("SCPlace"), { { QStringLiteral("callingModule"), 2 } });
    navigation->pushViewController(hub, true);
    navigation->setNavigationBarHidden(false, false);
}

void GPSViewController::startCalculation()
{
    // A new measuring screen is created per press and gets the model's last fix if there is one,
    // the three shown distance texts and the hole number.
    auto *screen = new GPSDistanceViewController;
    if (const std::optional<GeoPosition> fix = m_model.currentLocation())
        screen->setCurrentLocation(*fix);
    screen->setDistanceValueForBack(
        m_distanceBack->text(), m_distanceCenter->text(), m_distanceFront->text());
    screen->setNumberOfHole(m_model.numberOfHole());
    auto *navigation = new NavigationController(screen);
    navigation->navigationItem()->setBackButtonTitle(text(QStringLiteral("60-GPSModule")));
    // Over the GPS screen, which stays the location service's delegate and
    // forwards each fix.
    navigation->setModalPresentationStyle(PresentationStyle::OverFullScreen);
    // Stored before presenting so location() can forward fixes; it goes null when the screen is
    // deleted.
    m_distanceController = screen;
    if (!presentViewController(navigation, true))
        delete navigation;
}

void GPSViewController::setUnitSetting()
{
    // Returns early when UnitCheck::setUnitSetting returns false; only a true result leads to the
    // unit alert.
    if (!UnitCheck::setUnitSetting(ZRSettings::sharedInstanceOf(), UnitCheck::packagedCountryList(),
            DeviceInfo::current().countryCode))
        return;
    const QPointer<GPSViewController> self(this);
    // The alert's action opens the settings through this screen's navigation controller, if the
    // screen still exists.
    AlertController *alert = UnitCheck::unitAlert([self] {
        if (self)
            UnitCheck::presentSettings(self->navigationController());
    });
    // Once the screen is on the window.
    MainQueue::async([alert = QPointer<AlertController>(alert)] {
        // The alert is deleted when presenting it fails.
        if (alert && !alert->presentOnTop(true))
            delete alert;
    });
}

bool GPSViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize && m_backgroundImage) {
        m_backgroundImage->setGeometry(view()->rect());
    } else if (watched == m_mainView
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // Queued so layoutTeeRow runs after the layout has placed the par line for this resize or
        // request.
        QMetaObject::invokeMethod(this, &GPSViewController::layoutTeeRow, Qt::QueuedConnection);
    } else if (watched == m_filteredBar && event->type() == QEvent::MouseButtonRelease) {
        // A release on the navigation bar opens the course choice on the next main-queue turn.
        const QPointer<GPSViewController> self(this);
        MainQueue::async([self] {
            if (self)
                self->changeLocation();
        });
    }
    // Events are never consumed here; each one goes on to the base filter.
    return AppViewController::eventFilter(watched, event);
}
