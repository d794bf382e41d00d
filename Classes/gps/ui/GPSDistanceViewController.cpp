/*
 * Drives the GPS distance screen: a plate with the measured figure, its unit and a spinner, Start
 * and Stop buttons, and front, center and back distances for the current hole. Start and Stop
 * drive the MeasureController, and a single-shot timer ends the hold after Stop. Each forwarded
 * fix passes through location(), which updates the measurement and, once the view is loaded, the
 * hole distances. The shared AppState flag makes a measurement left running start again when the
 * screen reappears, and the idle timer is disabled while measuring.
 */
#include "GPSDistanceViewController.h"

#include "ActivityIndicator.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "GpsLabel.h"
#include "GpsMath.h"
#include "GpsScreenModel.h"
#include "IdleTimer.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SCRoundDC.h"
#include "UIDevice.h"
#include "ZRLocationController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kDistanceFontSize = 64;
constexpr int kButtonSize = 100;

QString text(const QString &key)
{
    return Localization::text(key);
}
// Makes a fixed-size square button showing `picture` when enabled and GPSInactive when disabled,
// both scaled to fit the square keeping their proportions.
Button *measureButton(const QString &name, const QString &picture, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    const auto sized = [](const QString &name) {
        return Image::named(name).scaled(
            kButtonSize, kButtonSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    button->setImage(sized(picture));
    button->setImage(sized(QStringLiteral("GPSInactive")), Button::Disabled);
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

} // namespace

// Both timers are single-shot: m_timer ends the hold kHoldMs after Stop, and m_alertTimer shows
// the location-services alert kAlertDelayMs after the screen appears without them.
GPSDistanceViewController::GPSDistanceViewController(QObject *parent)
    : AppViewController(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHoldMs);
    connect(&m_timer, &QTimer::timeout, this, &GPSDistanceViewController::stopLater);
    m_alertTimer.setSingleShot(true);
    m_alertTimer.setInterval(kAlertDelayMs);
    connect(&m_alertTimer, &QTimer::timeout, this, &GPSDistanceViewController::showGPSErrorAlert);
}

GPSDistanceViewController::~GPSDistanceViewController()
{
    // The screen may go while measuring, so the idle timer is re-enabled here as well.
    IdleTimer::setDisabled(false);
}

void GPSDistanceViewController::setDistanceValueForBack(
    const QString &back, const QString &center, const QString &front)
{
    m_back = back;
    m_center = center;
    m_front = front;
    // Before viewDidLoad the labels do not exist; the values are kept and applied there.
    if (m_distanceFront) {
        m_distanceFront->setText(front);
        m_distanceCenter->setText(center);
        m_distanceBack->setText(back);
    }
}

void GPSDistanceViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("GPS distance screen"));
    QWidget *root = view();
    root->setObjectName(QStringLiteral("GpsDistance"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(24, 70, 40));
    root->setPalette(palette);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(16);

    m_plate = new QWidget(root);
    m_plate->setObjectName(QStringLiteral("plate"));
    m_plate->setStyleSheet(QStringLiteral("#plate { background: rgba(0, 0, 0, 90); border-radius: 12px; }"));
    auto *plate = new QVBoxLayout(m_plate);
    m_distance = gpsLabel(QStringLiteral("distance"),
        Fonts::named(QStringLiteral("Helvetica-Bold"), kDistanceFontSize), m_plate);
    m_distance->setText(QStringLiteral("0"));
    plate->addWidget(m_distance);
    // The measured figure is in metres or yards as the unit setting says;
    // its unit stands under it, as on the GPS screen.
    m_unit = gpsLabel(QStringLiteral("distanceUnit"), Fonts::named(QStringLiteral("HelveticaNeue"), 18), m_plate);
    m_unit->setText(text(GpsMath::unitTitleKey(GpsScreenModel::unitSetting())));
    plate->addWidget(m_unit);
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::White, m_plate);
    m_spinner->setObjectName(QStringLiteral("activity"));
    m_spinner->setHidesWhenStopped(true);
    plate->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_plate->setMinimumHeight(150);
    layout->addWidget(m_plate);

    auto *buttons = new QGridLayout;
    m_startButton = measureButton(QStringLiteral("startButton"), QStringLiteral("GPSStartButtonNew"), root);
    m_stopButton = measureButton(QStringLiteral("stopButton"), QStringLiteral("GPSStopButtonNew"), root);
    m_startLabel = gpsLabel(QStringLiteral("startLabel"), Fonts::boldSystem(22), root);
    m_stopLabel = gpsLabel(QStringLiteral("stopLabel"), Fonts::boldSystem(22), root);
    m_startLabel->setText(text(QStringLiteral("334-GpsStart")));
    m_stopLabel->setText(text(QStringLiteral("335-GpsStop")));
    buttons->addWidget(m_startButton, 0, 0, Qt::AlignHCenter);
    buttons->addWidget(m_stopButton, 0, 1, Qt::AlignHCenter);
    buttons->addWidget(m_startLabel, 1, 0);
    buttons->addWidget(m_stopLabel, 1, 1);
    layout->addLayout(buttons);
    connect(m_startButton, &Button::clicked, this, &GPSDistanceViewController::start);
    connect(m_stopButton, &Button::clicked, this, &GPSDistanceViewController::stop);
    m_stopButton->setEnabled(false);
    m_startButton->setEnabled(true);

    auto *greens = new QGridLayout;
    const QStringList captions { QStringLiteral("237-AnfangLabel"), QStringLiteral("238-MitteLabel"),
        QStringLiteral("239-EndeLabel") };
    const QStringList names { QStringLiteral("frontTitle"), QStringLiteral("centerTitle"),
        QStringLiteral("backTitle") };
    for (int i = 0; i < 3; ++i) {
        Label *caption = gpsLabel(names[i], Fonts::named(QStringLiteral("HelveticaNeue"), 18), root);
        caption->setText(text(captions[i]));
        greens->addWidget(caption, 0, i);
    }
    m_distanceFront
        = gpsLabel(QStringLiteral("distanceFront"), Fonts::named(QStringLiteral("Helvetica-Bold"), 30), root);
    m_distanceCenter = gpsLabel(
        QStringLiteral("distanceCenter"), Fonts::named(QStringLiteral("Helvetica-Bold"), 34), root);
    m_distanceBack
        = gpsLabel(QStringLiteral("distanceBack"), Fonts::named(QStringLiteral("Helvetica-Bold"), 30), root);
    greens->addWidget(m_distanceFront, 1, 0);
    greens->addWidget(m_distanceCenter, 1, 1);
    greens->addWidget(m_distanceBack, 1, 2);
    // Shows values that arrived before the labels were made.
    setDistanceValueForBack(m_back, m_center, m_front);
    layout->addLayout(greens);
    layout->addStretch(1);

    auto *backItem = new BarButtonItem(
        text(QStringLiteral("253-ButtonBack")), [this] { back(); }, this);
    backItem->setObjectName(QStringLiteral("backItem"));
    backItem->setImage(Image::named(QStringLiteral("arrow_left_blue")));
    navigationItem()->setLeftBarButtonItems({ BarButtonItem::fixedSpace(8, this), backItem });
}

void GPSDistanceViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // Screen type 1 gets a font 5 points smaller, 59 instead of 64.
    const double size = UIDevice::getCurrentScreenType() == 1 ? kDistanceFontSize - 5 : kDistanceFontSize;
    m_distance->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), size));
}

void GPSDistanceViewController::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    // The alert waits kAlertDelayMs instead of showing at once; viewWillDisappear stops it if the
    // screen goes first.
    if (!ZRLocationController::locationServicesEnabled())
        m_alertTimer.start();
    // A measurement left running starts again from here.
    if (AppState::shared().isGPSMeasurementStarted)
        startProcess();
    applyTitle();
    // Fills the hole distances from the last known fix without waiting for the next one.
    applyGpsValues();
}

void GPSDistanceViewController::viewWillDisappear(bool animated)
{
    AppViewController::viewWillDisappear(animated);
    IdleTimer::setDisabled(false);
    m_alertTimer.stop();
    invalidateTimer();
}

void GPSDistanceViewController::start()
{
    // Without location services Start only shows the alert; the flag and the measurement stay as
    // they were.
    if (!ZRLocationController::locationServicesEnabled()) {
        showGPSErrorAlert();
        return;
    }
    AppState::shared().isGPSMeasurementStarted = true;
    startProcess();
}

// Exactly one of Start and Stop is enabled.
void GPSDistanceViewController::setButtons(bool measuring)
{
    m_plate->show();
    m_distance->show();
    m_stopButton->setEnabled(measuring);
    m_startButton->setEnabled(!measuring);
}

void GPSDistanceViewController::startProcess()
{
    // The idle timer stays off from here until stopLater(), viewWillDisappear or destruction.
    IdleTimer::setDisabled(true);
    setButtons(true);
    m_spinner->startAnimating();
    m_distance->setText(QStringLiteral("0"));
    // The distance is zero either way after start(), since it sets the end point equal to the
    // start point.
    m_measure.start();
    showDistance();
    // A hold timer left from an earlier Stop must not stop the spinner or re-enable the idle timer
    // during this new measurement.
    invalidateTimer();
}

void GPSDistanceViewController::stop()
{
    // The flag is cleared first, so leaving and returning no longer restarts the measurement.
    AppState::shared().isGPSMeasurementStarted = false;
    setButtons(false);
    // Shows the figure at the moment of Stop; fixes during the hold keep updating it through
    // location().
    showDistance();
    m_measure.stop();
    m_timer.start();
}

// Ends the hold: the figure is written one last time, then holdExpired() freezes it until the next
// Start, since later fixes no longer reach showDistance().
void GPSDistanceViewController::stopLater()
{
    IdleTimer::setDisabled(false);
    m_plate->show();
    m_distance->show();
    showDistance();
    m_spinner->stopAnimating();
    m_measure.holdExpired();
}

void GPSDistanceViewController::invalidateTimer()
{
    m_timer.stop();
}

void GPSDistanceViewController::back()
{
    if (NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

void GPSDistanceViewController::location(const GeoPosition &fix)
{
    // Every fix is handed on, even while Idle, so currentLocation() stays fresh for the next Start
    // and for applyGpsValues(); m_distance guards against fixes arriving before viewDidLoad.
    m_measure.location(fix);
    if (m_measure.isMeasuring() && m_distance)
        showDistance();
    if (isViewLoaded())
        applyGpsValues();
}

QString GPSDistanceViewController::distanceText() const
{
    // Empty before the view is loaded.
    return m_distance ? m_distance->text() : QString();
}

void GPSDistanceViewController::showDistance()
{
    // The unit setting is read on each update, so a unit change shows at the next one.
    const QString unit = GpsScreenModel::unitSetting();
    m_distance->setText(m_measure.distanceText(unit));
    m_unit->setText(text(GpsMath::unitTitleKey(unit)));
}

void GPSDistanceViewController::applyTitle()
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    const QString name = course ? course->stringProperty(QStringLiteral("long_name")) : QString();
    // Without a course, or with an empty long_name, the title falls back to the no-course text.
    setTitle(name.isEmpty() ? text(QStringLiteral("72-NoCourseSelected")) : name);
}

void GPSDistanceViewController::applyGpsValues()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const std::optional<GeoPosition> fix = m_measure.currentLocation();
    // Without a course or any fix yet, the hole distances keep their last values.
    if (!round.course() || !fix)
        return;
    const ZRDataItem::Ptr item = round.gpsInfoForHole(m_numberOfHole);
    // A hole with no GPS info also leaves them unchanged.
    if (!item)
        return;
    const GpsScreenModel::Distances d
        = GpsScreenModel::distancesFor(item, *fix, GpsScreenModel::unitSetting());
    // The model's back, center and front go to the matching parameters of setDistanceValueForBack.
    setDistanceValueForBack(d.back, d.center, d.front);
}
