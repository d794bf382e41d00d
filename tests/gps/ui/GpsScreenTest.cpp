#include "GPSDistanceViewController.h"
#include "GPSSignalControl.h"
#include "GPSViewController.h"

#include "AlertController.h"
#include "Animations.h"
#include "AppConfig.h"
#include "AppState.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeScreenSaver.h"
#include "GpsFixture.h"
#include "IdleTimer.h"
#include "Image.h"
#include "ImageView.h"
#include "KeyEvents.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "PrivateBus.h"
#include "ScreenShot.h"
#include "ShownTexts.h"
#include "TestSandbox.h"
#include "Window.h"
#include "ZRLocationController.h"
#include "ZRSettings.h"

#include <QLabel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>

using namespace GpsFixture;

namespace {

class GpsScreenTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        Animations::setEnabled(false);
        watch = installWatch();
    }

    void TearDown() override
    {
        delete m_window;
        QApplication::processEvents();
        Localization::shared().setLanguage(QStringLiteral("en"));
        TestSandbox::TearDown();
    }

    // The GPS tab as the shell builds it: the screen in a navigation whose
    // bar it shows itself.
    void openTab()
    {
        m_window = new Window;
        m_screen = new GPSViewController;
        m_screen->setResources(QStringLiteral("60-GPSModule"));
        m_navigation = new NavigationController(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_window->setRootViewController(m_navigation);
        m_window->resize(390, 844);
        m_window->makeKeyAndVisible();
        // The display steps run 0.2 s after the screen appeared.
        ASSERT_TRUE(waitUntil([&] { return label("holeNumber")->text() != QString(); }));
    }

    void replay(const std::vector<NmeaLog::Fix> &fixes)
    {
        // A log once replayed has been read to its end: each walk its own.
        const QString path = root() + QStringLiteral("/walk-%1.nmea").arg(++m_walks);
        ASSERT_TRUE(NmeaLog::write(path, fixes, 250));
        AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, path);
    }

    static bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    static void settle(int milliseconds = 30)
    {
        waitUntil([] { return false; }, milliseconds);
    }

    Label *label(const char *name, QWidget *in = nullptr) const
    {
        return (in ? in : m_window.data())->findChild<Label *>(QLatin1String(name));
    }

    QStringList shownDistances(QWidget *in = nullptr) const
    {
        return { label("distanceFront", in)->text(), label("distanceCenter", in)->text(),
            label("distanceBack", in)->text() };
    }

    QList<qint64> accuracySent() const
    {
        QList<qint64> levels;
        for (const Record &r : watch->calls)
            if (r.call == "accuracy")
                levels << r.args["level"].toLongLong();
        return levels;
    }

    static AlertController *alertOver(ViewController *screen)
    {
        ViewController *root = screen;
        while (root && root->parentViewController())
            root = root->parentViewController();
        ViewController *shown = root ? root->presentedViewController() : nullptr;
        while (shown && shown->presentedViewController())
            shown = shown->presentedViewController();
        return qobject_cast<AlertController *>(shown);
    }

    std::shared_ptr<WatchRecorder> watch;
    QPointer<Window> m_window;
    QPointer<GPSViewController> m_screen;
    QPointer<NavigationController> m_navigation;
    int m_walks = 0;
};

} // namespace

// What one indicator shows can be copied to another: getImageView makes a
// picture view with the indicator's picture and frame, and setImageView
// makes an indicator draw that picture in that frame.
TEST_F(GpsScreenTest, AnIndicatorsPictureCopiesToAnotherIndicator)
{
    QWidget holder;
    holder.resize(300, 100);
    auto *worse = new GPSSignalControl(&holder);
    worse->setGeometry(0, 0, 120, 30);
    worse->setLevel(2);
    auto *better = new GPSSignalControl(&holder);
    better->setGeometry(0, 40, 120, 30);
    better->setLevel(5);
    holder.show();
    const QImage worseDrawn = worse->grab().toImage();
    ASSERT_NE(better->grab().toImage(), worseDrawn);

    ImageView *copy = worse->getImageView(&holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parentWidget(), &holder);
    EXPECT_EQ(copy->geometry(), QRect(0, 0, 120, 30));
    EXPECT_EQ(copy->image().toImage(), Image::named(GPSSignalControl::pictureName(2)).toImage());

    better->setImageView(copy);
    EXPECT_EQ(better->grab().toImage(), worseDrawn);
    EXPECT_EQ(better->level(), 5);

    // The frame comes along too.
    auto *image = better->findChild<ImageView *>(QStringLiteral("accuracyImage"));
    ASSERT_NE(image, nullptr);
    copy->setGeometry(10, 5, 40, 20);
    better->setImageView(copy);
    EXPECT_EQ(image->geometry(), QRect(10, 5, 40, 20));
    better->setImageView(nullptr);
    EXPECT_EQ(image->geometry(), QRect(10, 5, 40, 20));
}

// A walk replayed from an NMEA log: the screen shows each fix's distances to
// hole 1's green in the user's unit (values worked out apart from the app),
// the accuracy text and level, and forwards each changed level to the
// watch. English in metres, German in yards.
TEST_F(GpsScreenTest, FollowsAnNmeaWalk)
{
    struct Run
    {
        const char *language;
        const char *unit;
        const char *accuracy;
        QList<QStringList> expected;
    };
    const Run runs[] {
        { "en", "Meter", "Accuracy: 60m",
            { { "87", "100", "113" }, { "272", "285", "299" }, { "36", "43", "52" },
                { "134", "124", "116" } } },
        { "de", "Yard", "Genauigkeit: 60 m",
            { { "95", "109", "124" }, { "298", "312", "327" }, { "40", "47", "57" },
                { "146", "136", "126" } } },
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.language);
        Localization::shared().setLanguage(QLatin1String(run.language));
        AppState::shared().prevAccuracy = 0;
        watch->calls.clear();
        chooseCourse();
        setUnit(QLatin1String(run.unit));
        replay({ kFixA, kFixB, kFixC, kFixD });
        openTab();
        EXPECT_EQ(m_screen->title(), QStringLiteral("Alder Course 1-18"));
        EXPECT_EQ(label("holeNumber")->text(), Localization::text("114-HoleNumber").replace("%@", "1"));
        for (const QStringList &texts : run.expected)
            EXPECT_TRUE(waitUntil([&] { return shownDistances() == texts; }))
                << texts.join(' ').toStdString() << " shown: " << shownDistances().join(' ').toStdString();
        // HDOP 6 is 60 m: level 1.
        EXPECT_TRUE(waitUntil([&] { return m_screen->accuracyControl()->level() == 1; }));
        EXPECT_EQ(label("gpsError")->text(), QString::fromUtf8(run.accuracy));
        EXPECT_EQ(ShownTexts::untranslated(ShownTexts::of(m_window), QLatin1String(run.language)), QStringList());
        // 1 on appearing, then 8 m, 15 m, 25 m and 60 m.
        EXPECT_EQ(accuracySent(), (QList<qint64> { 1, 5, 4, 3, 1 }));
        EXPECT_EQ(watch->names().count("holeInfo"), 1);
        // Texts of three characters: sizes 36, 38 and 30.
        EXPECT_EQ(label("distanceFront")->font().pixelSize(), 36);
        EXPECT_EQ(label("distanceCenter")->font().pixelSize(), 38);
        EXPECT_EQ(label("distanceBack")->font().pixelSize(), 30);
        // One tee label per colour: White, Yellow, Red.
        EXPECT_EQ(m_window->findChildren<Label *>(QRegularExpression("^teeLabel")).size(), 3);
        EXPECT_FALSE(ScreenShot::save(m_window, QStringLiteral("GPSView-%1").arg(QLatin1String(run.language)))
                         .isEmpty());
        delete m_window;
        QApplication::processEvents();
        EXPECT_EQ(ZRLocationController::sharedInstance().delegate(), nullptr) << "the screen went";
    }
}

// With a started round of holes 10 to 18: arrows and swipes page with
// wrap-around, the watch's requests jump without an echo (holes outside the
// holes in play are ignored), and choosing another course is refused. No
// positioning service here: the error shows with level 1.
TEST_F(GpsScreenTest, PagingAndWatchRequests)
{
    chooseCourse(10, 18);
    startRound();
    setUnit(QStringLiteral("Meter"));
    AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, QStringLiteral("denied"));
    openTab();
    const auto caption
        = [](int hole) { return Localization::text("114-HoleNumber").replace("%@", QString::number(hole)); };
    EXPECT_EQ(label("holeNumber")->text(), caption(10));
    EXPECT_TRUE(
        waitUntil([&] { return label("gpsError")->text() == Localization::text("117-LocationDenied"); }));
    EXPECT_EQ(m_screen->accuracyControl()->level(), 1);

    m_window->findChild<BarButtonItem *>("prevHoleItem")->trigger();
    EXPECT_EQ(label("holeNumber")->text(), caption(18));
    m_window->findChild<BarButtonItem *>("nextHoleItem")->trigger();
    EXPECT_EQ(label("holeNumber")->text(), caption(10));
    // A swipe to the left pages forward.
    QWidget *main = m_window->findChild<QWidget *>("mainView");
    const auto mouse = [&](QEvent::Type type, int x) {
        QMouseEvent event(type, QPointF(x, 100), main->mapToGlobal(QPointF(x, 100)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main, &event);
    };
    mouse(QEvent::MouseButtonPress, 300);
    mouse(QEvent::MouseButtonRelease, 120);
    EXPECT_EQ(label("holeNumber")->text(), caption(11));
    EXPECT_EQ(SCRoundDC::sharedInstanceOf().currentHole(), 11);
    QStringList sent;
    for (const Record &r : watch->calls)
        if (r.call == "changeHole")
            sent << r.args["hole"].toString();
    EXPECT_EQ(sent, (QStringList { "18", "10", "11" }));

    watch->calls.clear();
    ASSERT_EQ(ShellServices::shared().watch()->delegate(), m_screen.data());
    ShellServices::shared().watch()->delegate()->didReceiveChangeHoleMessageWithHoleNumber(14);
    EXPECT_TRUE(waitUntil([&] { return label("holeNumber")->text() == caption(14); }));
    ShellServices::shared().watch()->delegate()->didReceiveChangeHoleMessageWithHoleNumber(5);
    ShellServices::shared().watch()->delegate()->didReceiveChangeHoleMessageWithHoleNumber(19);
    settle(50);
    EXPECT_EQ(label("holeNumber")->text(), caption(14));
    EXPECT_FALSE(watch->names().contains("changeHole"));

    m_screen->changeLocation();
    AlertController *alert = alertOver(m_screen);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Localization::text("3742-TextCourseSelectionAlert"));
}

// A course without GPS data: the distance block stays hidden, and paging
// shows the hole it moved to instead of keeping "no GPS data".
TEST_F(GpsScreenTest, PagingWithoutGpsDataShowsTheHole)
{
    chooseCourse(1, 18, QStringLiteral("0"));
    startRound();
    openTab();
    EXPECT_TRUE(
        waitUntil([&] { return label("holeNumber")->text() == Localization::text("90-InvalidPlace"); }));
    m_window->findChild<BarButtonItem *>("nextHoleItem")->trigger();
    EXPECT_EQ(SCRoundDC::sharedInstanceOf().currentHole(), 2);
    EXPECT_EQ(label("holeNumber")->text(), Localization::text("114-HoleNumber").replace("%@", "2"));
    EXPECT_TRUE(label("distanceCenter")->isHidden());
}

// A hole asked for by the watch while the page slides is applied once the
// slide has ended.
TEST_F(GpsScreenTest, AWatchRequestDuringTheSlideIsAppliedAfterIt)
{
    chooseCourse(1, 18);
    startRound();
    openTab();
    Animations::setEnabled(true);
    WatchLinkDelegate *delegate = ShellServices::shared().watch()->delegate();
    ASSERT_EQ(delegate, m_screen.data());
    delegate->didReceiveChangeHoleMessageWithHoleNumber(4);
    ASSERT_TRUE(waitUntil([&] { return m_screen->isSliding(); }));
    delegate->didReceiveChangeHoleMessageWithHoleNumber(7);
    ASSERT_TRUE(waitUntil([&] {
        return SCRoundDC::sharedInstanceOf().currentHole() == 7 && !m_screen->isSliding();
    })) << "hole "
        << SCRoundDC::sharedInstanceOf().currentHole();
    EXPECT_EQ(label("holeNumber")->text(), Localization::text("114-HoleNumber").replace("%@", "7"));
    Animations::setEnabled(false);
}

// The measuring screen: Start where the ball lies, walk 150 m, Stop; the
// distance follows for 3 s, then stays. Metres in English, yards in German;
// the green's distances stay below.
TEST_F(GpsScreenTest, MeasuresAShot)
{
    struct Run
    {
        const char *language;
        const char *unit;
        const char *shot;
        QStringList greens;
        const char *shotUnit;
    };
    const Run runs[] { { "en", "Meter", "150", { "63", "50", "37" }, "Metres" },
        { "de", "Yard", "164", { "69", "55", "40" }, "Yards" } };
    // The display stays on from Start to the end of the hold after Stop.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << qPrintable(bus.error());
    FakeScreenSaver saver;
    ASSERT_TRUE(saver.start(bus.connect(QStringLiteral("saver"))));
    IdleTimer::setBusForTests(bus.connect(QStringLiteral("app")));
    const auto inhibited = [&] { return saver.held().size() == 1; };
    const auto released = [&] { return saver.held().isEmpty(); };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.language);
        Localization::shared().setLanguage(QLatin1String(run.language));
        // The run before left a measurement running (its last Start).
        AppState::shared().isGPSMeasurementStarted = false;
        chooseCourse();
        setUnit(QLatin1String(run.unit));
        AppConfig::shared().setOverride(
            ZRLocationController::kAuthorizationSetting, QStringLiteral("denied"));
        openTab();
        const auto at = [](double minutes) { return position({ 52, minutes, 9, 44.28, 1 }); };
        m_screen->location(at(22.5000));
        m_window->findChild<Button *>("btnMeasureDistance")->click();
        settle();
        GPSDistanceViewController *measuring = m_screen->distanceController();
        ASSERT_TRUE(measuring);
        QWidget *page = measuring->view();
        Button *start = page->findChild<Button *>("startButton");
        Button *stop = page->findChild<Button *>("stopButton");
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        start->click();
        EXPECT_TRUE(AppState::shared().isGPSMeasurementStarted);
        EXPECT_FALSE(start->isEnabled());
        EXPECT_EQ(measuring->distanceText(), QStringLiteral("0"));
        EXPECT_TRUE(waitUntil(inhibited));
        m_screen->location(at(22.5400));
        m_screen->location(at(22.5810));
        EXPECT_EQ(measuring->distanceText(), QLatin1String(run.shot));
        // The figure says what it counts.
        QLabel *shotUnit = page->findChild<QLabel *>("distanceUnit");
        ASSERT_TRUE(shotUnit && shotUnit->isVisible());
        EXPECT_EQ(shotUnit->text(), QLatin1String(run.shotUnit));
        EXPECT_EQ(shownDistances(page), run.greens);
        EXPECT_EQ(ShownTexts::untranslated(ShownTexts::of(page), QLatin1String(run.language)), QStringList());
        stop->click();
        EXPECT_FALSE(AppState::shared().isGPSMeasurementStarted);
        EXPECT_TRUE(measuring->isHoldPending());
        EXPECT_FALSE(
            ScreenShot::save(m_window, QStringLiteral("GpsDistance-%1").arg(QLatin1String(run.language)))
                .isEmpty());
        // During the hold the distance still follows (150.11 m -> 149.93 m).
        m_screen->location(at(22.5809));
        EXPECT_EQ(measuring->distanceText(), QLatin1String(run.shot));
        EXPECT_TRUE(measuring->measure().isMeasuring());
        EXPECT_TRUE(inhibited());
        EXPECT_TRUE(waitUntil([&] { return !measuring->isHoldPending(); }, 15000));
        EXPECT_FALSE(measuring->measure().isMeasuring());
        EXPECT_TRUE(waitUntil(released));
        m_screen->location(at(22.7000));
        EXPECT_EQ(measuring->distanceText(), QLatin1String(run.shot)) << "frozen";
        // Start again: from here, at 0.
        start->click();
        EXPECT_EQ(measuring->distanceText(), QStringLiteral("0"));
        EXPECT_TRUE(waitUntil(inhibited));
        // Closing the screen mid-measurement lets the display lock again.
        delete m_window;
        QApplication::processEvents();
        EXPECT_TRUE(waitUntil(released));
    }
}

// A measurement left running starts again from the current position when
// the screen opens next; paging on the GPS screen ends it.
TEST_F(GpsScreenTest, ReopeningResumesUntilAHoleChange)
{
    chooseCourse();
    setUnit(QStringLiteral("Meter"));
    AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, QStringLiteral("denied"));
    openTab();
    const auto at = [](double minutes) { return position({ 52, minutes, 9, 44.28, 1 }); };
    m_screen->location(at(22.5000));
    m_screen->startCalculation();
    settle();
    QPointer<GPSDistanceViewController> first = m_screen->distanceController();
    first->view()->findChild<Button *>("startButton")->click();
    m_screen->location(at(22.5810));
    EXPECT_EQ(first->distanceText(), QStringLiteral("150"));
    first->back();
    settle();
    m_screen->startCalculation();
    settle();
    GPSDistanceViewController *second = m_screen->distanceController();
    ASSERT_NE(second, first.data());
    EXPECT_TRUE(second->measure().isMeasuring()) << "resumed";
    EXPECT_EQ(second->distanceText(), QStringLiteral("0"));
    m_screen->location(at(22.6620));
    EXPECT_EQ(second->distanceText(), QStringLiteral("150"));
    second->back();
    settle();

    m_screen->nextHole();
    EXPECT_FALSE(AppState::shared().isGPSMeasurementStarted);
    m_screen->startCalculation();
    settle();
    EXPECT_FALSE(m_screen->distanceController()->measure().isMeasuring());
}

// Without a unit yet, the unit of the device's country is taken and the
// user is told once; Return keeps it (the alert's "OK", not "Change").
TEST_F(GpsScreenTest, UnitAlertOnFirstUse)
{
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        ZRSettings::sharedInstanceOf()->removeProperty(QStringLiteral("unitSetting"));
        openTab();
        settle(50);
        AlertController *alert = alertOver(m_screen);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->objectName(), QStringLiteral("unitAlert"));
        EXPECT_FALSE(GpsScreenModel::unitSetting().isEmpty());
        EXPECT_EQ(label("holeNumber")->text(), Localization::text("90-InvalidPlace")) << "no course";
        ASSERT_TRUE(KeyEvents::activate(m_window));
        KeyEvents::press(m_window, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return alertOver(m_screen) == nullptr; }));
        settle(50);
        EXPECT_EQ(m_window->topMostViewController(), m_window->rootViewController())
            << "Return opened the settings";
        delete m_window;
    }
    Localization::shared().setLanguage(QStringLiteral("en"));
}

// Location services switched off: the GPS screen says so once after
// appearing, and Start on the measuring screen says so instead of starting.
TEST_F(GpsScreenTest, LocationServicesOff)
{
    chooseCourse();
    setUnit(QStringLiteral("Meter"));
    AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, QStringLiteral("off"));
    openTab();
    ASSERT_TRUE(waitUntil([&] { return alertOver(m_screen) != nullptr; }));
    AlertController *alert = alertOver(m_screen);
    EXPECT_EQ(alert->message(), Localization::text("1871-AlertDeactivatedGPS"));
    alert->tapButton(1, false);
    settle();
    EXPECT_EQ(label("gpsError")->text(), Localization::text("117-LocationDenied"));

    m_screen->startCalculation();
    settle();
    GPSDistanceViewController *measuring = m_screen->distanceController();
    ASSERT_TRUE(waitUntil([&] { return alertOver(measuring) != nullptr; }, 3000)) << "on appearing";
    alertOver(measuring)->tapButton(1, false);
    settle();
    measuring->view()->findChild<Button *>("startButton")->click();
    settle();
    ASSERT_TRUE(alertOver(measuring));
    EXPECT_EQ(alertOver(measuring)->message(), Localization::text("1871-AlertDeactivatedGPS"));
    EXPECT_FALSE(measuring->measure().isMeasuring());
    EXPECT_FALSE(AppState::shared().isGPSMeasurementStarted);
}
