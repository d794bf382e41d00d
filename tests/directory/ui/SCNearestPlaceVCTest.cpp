/*
 * Exercises the nearby-clubs list opened from the course-choice hub. openFromHub writes a position
 * log for the location controller to replay, shows the hub in a new window, taps its local-search
 * button and returns the list now on top. The tests then read the requests the service decoded for
 * the nearest-clubs endpoint and check rows, distance units, language, service failures and
 * location errors. A last test checks that scrolling thousands of rows keeps the thread count
 * bounded. SetUp fixes the hotel-list address, meters and country DE; TearDown restores the
 * language and the start-view flag.
 */
#include "SCNearestPlaceVC.h"
#include "AlertController.h"
#include "Animations.h"
#include "AppState.h"
#include "ClubCell.h"
#include "ClubVC.h"
#include "DeviceInfo.h"
#include "DirectoryKeys.h"
#include "Executor.h"
#include "DirectoryTestSupport.h"
#include "HotelList.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NmeaLog.h"
#include "ProgressOverlay.h"
#include "RowButton.h"
#include "SCPlaceVC.h"
#include "ScreenShot.h"
#include "SilentServer.h"
#include "TableView.h"
#include "Window.h"
#include "ZRSettings.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QUrlQuery>

class SCNearestPlaceVCTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        Animations::setEnabled(false);
        // A club screen asks the hotel list: this test's own services answer,
        // never whatever holds the default address's port.
        AppConfig::shared().setOverride(
            HotelSettings::kUrl, s_server->baseUrl() + "/hotels/test/hotels3.json");
        // Metric setup: the unit setting is meters and the device country is DE. The miles test
        // switches the country to US.
        ZRSettings::sharedInstanceOf()->addStringProperty("unitSetting", "Meter");
        DeviceFacts facts = DeviceInfo::current();
        facts.countryCode = "DE";
        DeviceInfo::setCurrent(facts);
    }
    void TearDown() override
    {
        delete m_window;
        QApplication::processEvents();
        Localization::shared().setLanguage("en");
        // Reset so a test that sets the start-view flag does not carry it into the next one.
        AppState::shared().bStartViewAccessed = false;
        DirectoryServiceTest::TearDown();
    }

    // The nearby list, opened from the course choice hub, with the
    // location service replaying the fixes.
    SCNearestPlaceVC *openFromHub(const std::vector<NmeaLog::Fix> &fixes = {})
    {
        const QString log = root() + QStringLiteral("/walk.nmea");
        // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns a
        // pointer.
        EXPECT_TRUE(NmeaLog::write(log, fixes, 400));
        return openFromHub(log);
    }

    SCNearestPlaceVC *openFromHub(const QString &log)
    {
        // The log must be configured before the hub's search starts the location controller.
        AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, log);
        m_window = new Window;
        m_window->setRootViewController(new NavigationController(new ViewController));
        m_window->makeKeyAndVisible();
        // The hub is created with module 2, which the tests expect to see passed on to the list,
        // its requests and the club screen.
        SCPlaceVC *hub = SCPlaceVC::create(2);
        navigation()->pushViewController(hub, false);
        QApplication::processEvents();
        hub->searchLocallyButton()->click();
        QApplication::processEvents();
        // Null if the tap did not leave a nearest-place screen on top; callers assert on it.
        return top<SCNearestPlaceVC>();
    }

    NavigationController *navigation() const
    {
        return qobject_cast<NavigationController *>(m_window->rootViewController());
    }
    template <typename T> T *top() const { return qobject_cast<T *>(navigation()->topViewController()); }

    // The requests for nearby clubs, as the service decoded their query.
    QList<QUrlQuery> nearbyRequests() const
    {
        QList<QUrlQuery> found;
        // Keeps only requests whose path ends with the nearest-clubs script and parses each
        // recorded query string.
        for (const QJsonValue &value : server().requests()) {
            if (value["path"].toString().endsWith("nearestGolfClubsSearch.php"))
                found << QUrlQuery(value["query"].toString());
        }
        return found;
    }

    // Takes a ClubCell label getter as a member pointer. Rows without a cell give "<off screen>",
    // so the list length always equals rowCount and indexes match rows.
    static QStringList column(SCNearestPlaceVC *screen, Label *(ClubCell::*label)() const)
    {
        QStringList texts;
        for (int row = 0; row < screen->tblView()->rowCount(); ++row) {
            auto *cell = qobject_cast<ClubCell *>(screen->tblView()->cellForRow(row));
            texts << (cell ? (cell->*label)()->text() : QString("<off screen>"));
        }
        return texts;
    }

    QPointer<Window> m_window;
};

TEST_F(SCNearestPlaceVCTest, FirstPositionListsTheNearestClubsNearestFirst)
{
    // Bonn, a few hundred metres from the Lindenhof club, then Hannover.
    SCNearestPlaceVC *screen = openFromHub({ { 50, 44.4, 7, 6.0 }, { 52, 22.2, 9, 43.8 } });
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->callingModule(), 2);
    EXPECT_EQ(ZRLocationController::sharedInstance().delegate(), screen);

    // The list is filled once the service's reply is set. After that the overlay must be gone and
    // the empty label hidden.
    ASSERT_TRUE(runEventsUntil([&] { return screen->nearbyClubs() != nullptr; }));
    QApplication::processEvents();
    EXPECT_FALSE(screen->loadingOverlay());
    EXPECT_FALSE(screen->emptySearchListInfo()->isVisible());

    const QList<QUrlQuery> requests = nearbyRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].queryItemValue("long"), "7.100000");
    EXPECT_EQ(requests[0].queryItemValue("lat"), "50.740002"); // narrowed to single precision
    EXPECT_EQ(requests[0].queryItemValue("module"), "2");

    // The service's ten nearest clubs with a position, in its order; the
    // first rows are on screen.
    ASSERT_EQ(screen->tblView()->rowCount(), 10);
    const QStringList names = column(screen, &ClubCell::lblName);
    EXPECT_EQ(names.mid(0, 3),
        (QStringList { "Golf & Country Club Lindenhof (Sample)", "Golfclub Am Rhein (Beispiel)",
            "Golfclub De Duinen (Voorbeeld)" }));
    // The service says 0.2 and 36.6 miles (great-circle distances rounded
    // to a tenth): 0.32 and 58.9 km.
    const QStringList distances = column(screen, &ClubCell::lblDistance);
    // The distances are shown rounded to whole kilometres: 0.32 gives "0 km" and 58.9 gives "59
    // km".
    EXPECT_EQ(distances.mid(0, 2), (QStringList { "0 km", "59 km" }));
    EXPECT_EQ(column(screen, &ClubCell::lblTotal).mid(0, 2), (QStringList { "18 Holes", "18 Holes" }));

    // A later position alone does not search again.
    ASSERT_TRUE(
        runEventsUntil([&] { return screen->currentLocation() && screen->currentLocation()->latitude > 52; }));
    QApplication::processEvents();
    EXPECT_EQ(nearbyRequests().size(), 1);
    // Waits for the first row's logo so the screenshot shows it.
    ASSERT_TRUE(runEventsUntil([&] {
        auto *cell = qobject_cast<ClubCell *>(screen->tblView()->cellForRow(0));
        return cell && cell->hasLogo();
    }));
    ScreenShot::save(m_window, "SCNearestPlace");

    // Back from a club: overlay, and the list asked again with the last position.
    screen->tblView()->tapRow(0);
    QApplication::processEvents();
    auto *club = top<ClubVC>();
    ASSERT_TRUE(club);
    EXPECT_EQ(club->callingModule(), 2);
    EXPECT_EQ(club->data()->stringProperty("id"), "1044");
    EXPECT_EQ(ZRLocationController::sharedInstance().delegate(), nullptr);
    navigation()->popViewController(false);
    QApplication::processEvents();
    EXPECT_TRUE(screen->loadingOverlay());
    ASSERT_TRUE(runEventsUntil([&] { return nearbyRequests().size() == 2 && !screen->loadingOverlay(); }));
    EXPECT_EQ(nearbyRequests()[1].queryItemValue("lat"), "52.369999");
    EXPECT_EQ(nearbyRequests()[1].queryItemValue("long"), "9.730000");
}

TEST_F(SCNearestPlaceVCTest, MilesOutsideMetricCountriesAndGermanTexts)
{
    DeviceFacts facts = DeviceInfo::current();
    // Country US switches distances to miles, and German turns "Holes" into "Löcher".
    facts.countryCode = "US";
    DeviceInfo::setCurrent(facts);
    Localization::shared().setLanguage("de");
    SCNearestPlaceVC *screen = openFromHub({ { 52, 22.554, 9, 43.92 } });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runEventsUntil([&] { return screen->nearbyClubs() && !screen->loadingOverlay(); }));
    const QStringList distances = column(screen, &ClubCell::lblDistance);
    EXPECT_EQ(distances[0], "0 mi");
    for (const QString &distance : distances.mid(0, 4))
        EXPECT_TRUE(distance.endsWith(" mi")) << distance.toStdString();
    EXPECT_EQ(column(screen, &ClubCell::lblTotal)[0], "27 Löcher");
    // The result is ignored, so the screenshot is taken even if the logo never comes.
    runEventsUntil([&] {
        auto *cell = qobject_cast<ClubCell *>(screen->tblView()->cellForRow(0));
        return cell && cell->hasLogo();
    });
    ScreenShot::save(m_window, "SCNearestPlace_de");
}

TEST_F(SCNearestPlaceVCTest, FailuresShowNoEntries)
{
    // The service fails: "no entries", the overlay gone.
    ASSERT_TRUE(server().setFault("/directory/", "status", 500));
    SCNearestPlaceVC *screen = openFromHub({ { 50, 44.4, 7, 6.0 } });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runEventsUntil([&] { return !screen->loadingOverlay(); }));
    EXPECT_TRUE(screen->emptySearchListInfo()->isVisible());
    EXPECT_EQ(screen->emptySearchListInfo()->text(), "No entries");
    EXPECT_EQ(screen->tblView()->rowCount(), 0);
    ScreenShot::save(m_window, "SCNearestPlace_empty");
}

TEST_F(SCNearestPlaceVCTest, LocationErrors)
{
    // Location access is denied from the start, and the start-view flag is set, so opening the
    // list raises an alert.
    AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, "denied");
    AppState::shared().bStartViewAccessed = true;
    SCNearestPlaceVC *screen = openFromHub();
    ASSERT_TRUE(screen);
    // Denied by the location service itself: no overlay, "no entries", the alert.
    ASSERT_TRUE(runEventsUntil([&] { return qobject_cast<AlertController *>(m_window->topMostViewController()); }));
    EXPECT_FALSE(screen->loadingOverlay());
    EXPECT_TRUE(screen->emptySearchListInfo()->isVisible());
    qobject_cast<AlertController *>(m_window->topMostViewController())->tapButton(0);
    QApplication::processEvents();
    // Cleared so the next checks start with the flag off.
    AppState::shared().bStartViewAccessed = false;
    ASSERT_TRUE(screen);
    // Captures console output, so the test can check that locationError logs the message with an
    // "ERROR:" prefix.
    ConsoleCapture console;
    screen->locationError("Position unknown");
    EXPECT_TRUE(console.contains("ERROR:Position unknown"));
    EXPECT_FALSE(screen->loadingOverlay());
    EXPECT_TRUE(screen->emptySearchListInfo()->isVisible());

    // Denied, after a start from the start screen: the alert; otherwise none.
    screen->locationErrorWithCode(1);
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<AlertController *>(m_window->topMostViewController()));
    AppState::shared().bStartViewAccessed = true;
    screen->locationErrorWithCode(2);
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<AlertController *>(m_window->topMostViewController()));
    screen->locationErrorWithCode(1);
    QApplication::processEvents();
    auto *alert = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Localization::text("1871-AlertDeactivatedGPS"));
}

// No position to be had (the log is missing, or empty): the location
// service's error ends the overlay and "no entries" shows; nothing is asked.
TEST_F(SCNearestPlaceVCTest, WithoutAPositionTheOverlayEnds)
{
    struct Case
    {
        QString log;
        const char *language;
        QString noEntries;
    };
    const QString empty = root() + QStringLiteral("/empty.nmea");
    // The empty log is written with no fixes; the missing one is never created.
    ASSERT_TRUE(NmeaLog::write(empty, {}));
    const Case cases[] { { root() + QStringLiteral("/missing.nmea"), "en", "No entries" },
        { empty, "de", "Keine Einträge" } };
    for (const Case &c : cases) {
        Localization::shared().setLanguage(c.language);
        SCNearestPlaceVC *screen = openFromHub(c.log);
        ASSERT_TRUE(screen);
        // Waits up to 8000 ms for the location error, and names the log on failure.
        ASSERT_TRUE(runEventsUntil([&] { return !screen->loadingOverlay(); }, 8000)) << c.log.toStdString();
        EXPECT_TRUE(ZRLocationController::sharedInstance().hasError());
        EXPECT_TRUE(screen->emptySearchListInfo()->isVisible());
        EXPECT_EQ(screen->emptySearchListInfo()->text(), c.noEntries);
        EXPECT_EQ(screen->tblView()->rowCount(), 0);
        EXPECT_TRUE(nearbyRequests().isEmpty());
        ScreenShot::save(m_window,
            QStringLiteral("SCNearestPlace_noPosition") + (qstrcmp(c.language, "en") == 0 ? "" : "_de"));
        // Each case gets a fresh window; the QPointer goes null, so TearDown's delete does
        // nothing.
        delete m_window;
        QApplication::processEvents();
    }
}

// Each row fetches its club's logo. Scrolled through thousands of clubs
// whose logos never come, the list starts no thread per row, and the rows
// that went stop their fetches: covered, it leaves nothing running.
TEST_F(SCNearestPlaceVCTest, ScrollingThousandsOfClubsKeepsTheThreadsBounded)
{
    // Serves the logo addresses but never delivers a logo, so every fetch stays open.
    SilentServer logos;
    SCNearestPlaceVC *screen = openFromHub({ { 50, 44.4, 7, 6.0 } });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runEventsUntil([&] { return screen->nearbyClubs() != nullptr; }));
    // Waits for work from the first load to finish, so those threads are not counted.
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(20)));

    const ZRDataItem::Ptr clubs = ZRDataItem::create();
    // 5000 made-up clubs, each with a logo address on the silent server, replace the service's
    // list.
    for (int i = 0; i < 5000; ++i) {
        const ZRDataItem::Ptr club = ZRDataItem::create();
        club->addStringProperty(DirectoryKeys::kFullOfficialName, QStringLiteral("Club %1").arg(i));
        club->addStringProperty(
            DirectoryKeys::kThumbnail, logos.url("http", QStringLiteral("/logo/%1.png").arg(i)));
        clubs->addChild(club);
    }
    screen->setNearbyClubs(clubs);
    TableView *table = screen->tblView();
    table->reloadData();
    QApplication::processEvents();

    // Counts this process's threads from /proc/self/task, which exists on Linux only.
    const auto threads
        = [] { return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); };
    const int before = threads();
    int most = before;
    // Scrolls every fourth row and keeps the highest thread count seen after each event pass.
    for (int row = 0; row < 5000; row += 4) {
        table->scrollToRow(row);
        QApplication::processEvents();
        most = std::max(most, threads());
    }
    EXPECT_GT(logos.connections(), 0);
    // The growth may be at most the executor's work threads plus 4.
    EXPECT_LE(most - before, Executor::kWorkThreads + 4) << most << " threads, " << before << " before";

    // Another screen covers the list.
    navigation()->pushViewController(new ViewController, false);
    QApplication::processEvents();
    EXPECT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(20))) << Executor::shared().activeCount();
    EXPECT_TRUE(runEventsUntil([&] { return logos.open() == 0; }));
}
