#include "../../scorecard/CourseFixture.h"
#include "AccountSettings.h"
#include "ActivityIndicator.h"
#include "AlertController.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "ClubPictures.h"
#include "ClubVC.h"
#include "DeviceInfo.h"
#include "DirectoryTestSupport.h"
#include "HotelList.h"
#include "ImageView.h"
#include "KeyEvents.h"
#include "Label.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PlaceholderViewController.h"
#include "RowButton.h"
#include "SCClubFavoriteCellList.h"
#include "SCClubFavoritesDC.h"
#include "SCClubFavoritesVC.h"
#include "SCPlaceChooseVC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlaceServerVC.h"
#include "SCPlaceVC.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "ScreenContrast.h"
#include "ScreenShot.h"
#include "SegmentedControl.h"
#include "ServerRequest.h"
#include "Window.h"
#include "ZRSettings.h"
#include "ZRTableView.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>
#include <memory>

namespace {

QStringList titles(const QList<RowButton *> &buttons)
{
    QStringList list;
    for (RowButton *button : buttons)
        list << button->lblTitle()->text();
    return list;
}

template <typename Done> bool waitFor(Done done, int milliseconds = 30000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

class CourseChoiceScreensTest : public DirectoryServiceTest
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
        // The unit check has its own test.
        ZRSettings::sharedInstanceOf()->addStringProperty("unitSetting", "Meter");
    }
    void TearDown() override
    {
        delete m_window;
        QApplication::processEvents();
        Localization::shared().setLanguage("en");
        DirectoryServiceTest::TearDown();
    }

    // The hub on the navigation of the scorecard tab's first screen.
    SCPlaceVC *showHub(int module = 1)
    {
        m_window = new Window;
        m_root = new ViewController;
        m_window->setRootViewController(new NavigationController(m_root));
        m_window->makeKeyAndVisible();
        SCPlaceVC *hub = SCPlaceVC::create(module);
        navigation()->pushViewController(hub, false);
        QApplication::processEvents();
        return hub;
    }

    NavigationController *navigation() const
    {
        return qobject_cast<NavigationController *>(m_window->rootViewController());
    }

    template <typename T> T *top() const { return qobject_cast<T *>(navigation()->topViewController()); }

    // Searches on the hub's keyword screen and waits for the result.
    SCPlaceServerVC *search(SCPlaceVC *hub, const QString &keyword)
    {
        if (!top<SCPlaceServerVC>())
            hub->dbButton()->click();
        auto *screen = top<SCPlaceServerVC>();
        if (!screen)
            return nullptr;
        screen->searchBar()->setText(keyword);
        screen->searchBar()->clickSearchButton();
        waitFor([screen] { return screen->runningSearches() == 0; });
        return screen;
    }

    // The course choice of a club found by keyword, once its files are in.
    SCPlaceChooseVC *chooseCourses(SCPlaceVC *hub, const QString &keyword)
    {
        SCPlaceServerVC *screen = search(hub, keyword);
        if (!screen || screen->tableView()->rowCount() < 1)
            return nullptr;
        screen->tableView()->tapRow(0);
        QApplication::processEvents();
        auto *club = top<ClubVC>();
        if (!club)
            return nullptr;
        club->selectButton()->click();
        waitFor([this] { return top<SCPlaceChooseVC>() && !top<SCPlaceChooseVC>()->isDownloading(); });
        return top<SCPlaceChooseVC>();
    }

    AlertController *alert() const
    {
        return qobject_cast<AlertController *>(m_window->topMostViewController());
    }

    QPointer<Window> m_window;
    QPointer<ViewController> m_root;
};

TEST_F(CourseChoiceScreensTest, HubLayoutFollowsTheFavouritesAndTheModule)
{
    SCPlaceVC *hub = showHub(1);
    const int headingBottom = hub->lblTitle()->geometry().bottom() + 1;
    EXPECT_FALSE(hub->favoritesButton()->isVisible());
    EXPECT_EQ(hub->dbButton()->y(), headingBottom + 8);
    EXPECT_EQ(hub->searchLocallyButton()->y(), hub->dbButton()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(hub->dbButton()->height(), 45);
    EXPECT_EQ(hub->dbButton()->width(), hub->view()->width());
    EXPECT_FALSE(hub->showMapButton()->isVisible());
    // Module 1 with an empty archive: no archive button.
    EXPECT_EQ(hub->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(hub->dbButton()->lblTitle()->text(), Localization::text("3828-ButtonTextKeyword"));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlace").isEmpty());

    // A favourite club and an archived round; the hub is shown again.
    const ZRDataItem::Ptr club
        = ServerRequest::sharedInstanceOf().getListOfClubsByID("1043", 1)->childrenAtIndex(0);
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(club));
    SCRoundArchiveDC::sharedInstanceOf().addRecord(ZRDataItem::create());
    navigation()->pushViewController(new ViewController, false);
    navigation()->popViewController(false);
    QApplication::processEvents();
    ASSERT_TRUE(hub->favoritesButton()->isVisible());
    EXPECT_EQ(hub->favoritesButton()->y(), headingBottom + 24);
    EXPECT_EQ(hub->dbButton()->y(), hub->favoritesButton()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(hub->searchLocallyButton()->y(), hub->dbButton()->geometry().bottom() + 1 + 8);
    EXPECT_FALSE(hub->showMapButton()->isVisible());
    ASSERT_NE(hub->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(hub->navigationItem()->rightBarButtonItem()->title(), Localization::text("82-SCArchive"));
    hub->navigationItem()->rightBarButtonItem()->trigger();
    EXPECT_NE(top<SCPlaceVC>(), hub); // the archive list
    navigation()->popViewController(false);

    // The personal list opens the favourite clubs; a club there opens the
    // club screen of a downloaded club.
    hub->favoritesButton()->click();
    auto *favourites = top<SCClubFavoritesVC>();
    ASSERT_TRUE(favourites);
    EXPECT_EQ(favourites->callingModule(), 1);
    favourites->tableView()->tapRow(0);
    auto *clubScreen = top<ClubVC>();
    ASSERT_TRUE(clubScreen);
    EXPECT_TRUE(clubScreen->isFavorites());
    EXPECT_EQ(clubScreen->data()->stringProperty("id"), "1043");
    navigation()->popToViewController(hub, false);

    Localization::shared().setLanguage("de");
    navigation()->pushViewController(SCPlaceVC::create(2), false);
    QApplication::processEvents();
    auto *gpsHub = top<SCPlaceVC>();
    ASSERT_TRUE(gpsHub);
    // The GPS module has no archive.
    EXPECT_EQ(gpsHub->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(gpsHub->favoritesButton()->lblTitle()->text(), "Aus meiner Platzliste");
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlace-de").isEmpty());

    // The modules open the hub by name.
    SCPlaceVC::registerModuleScreen();
    std::unique_ptr<ViewController> byName(ModuleScreens::create("SCPlace", { { "callingModule", 2 } }));
    auto *named = qobject_cast<SCPlaceVC *>(byName.get());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->callingModule(), 2);
}

TEST_F(CourseChoiceScreensTest, UpdatingThePersonalListTurnsTheSpinnerUntilTheFirstEnd)
{
    const ZRDataItem::Ptr club
        = ServerRequest::sharedInstanceOf().getListOfClubsByID("1048", 1)->childrenAtIndex(0);
    ASSERT_TRUE(SCClubFavoritesDC::sharedInstanceOf().addRecord(club));
    SCPlaceVC *hub = showHub(2);
    ASSERT_TRUE(server().reset());
    ASSERT_TRUE(server().setFault(suite(), "slow", 0, 300, 1));
    // Twice before it ends: one refresh, one end.
    hub->syncButton()->click();
    hub->syncButton()->click();
    EXPECT_TRUE(hub->isSyncing());
    EXPECT_TRUE(hub->activity()->isAnimating());
    EXPECT_EQ(waitForSync(), 1);
    EXPECT_FALSE(hub->isSyncing());
    EXPECT_FALSE(hub->activity()->isAnimating());
    EXPECT_TRUE(QFile::exists(dataPath("scorecard-2010.data")));
}

TEST_F(CourseChoiceScreensTest, UnitCheckSetsTheCountrysUnitOnceAndOffersTheSettings)
{
    struct Case
    {
        const char *country;
        QString unit; // stored, empty when none
        QString shown;
    };
    const QList<Case> cases { { "DE", "Meter", Localization::text("AlertUnitTextMeter") },
        { "US", "Yard", Localization::text("AlertUnitTextYard") },
        { "XX", "", Localization::text("AlertUnitTextYard") } };
    for (const Case &c : cases) {
        ZRSettings::sharedInstanceOf()->removeProperty("unitSetting");
        ASSERT_TRUE(ZRSettings::sharedInstanceOf()->save("settings"));
        DeviceFacts device = DeviceInfo::current();
        device.countryCode = c.country;
        DeviceInfo::setCurrent(device);
        showHub(1);
        ASSERT_TRUE(waitFor([this] { return alert() != nullptr; })) << c.country;
        AlertController *shown = alert();
        EXPECT_EQ(shown->alertTitle(), Localization::text("3910-AlertUnitTitle"));
        EXPECT_TRUE(shown->message().contains(c.shown)) << shown->message().toStdString();
        EXPECT_FALSE(shown->message().contains('#'));
        EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty("unitSetting"), c.unit);
        // Put in the record, not yet saved.
        const ZRDataItem::Ptr saved = ZRDataItem::load("settings");
        EXPECT_TRUE(!saved || saved->stringProperty("unitSetting").isEmpty());
        if (QString(c.country) == "DE") {
            ScreenShot::save(m_window, "SCPlace-UnitAlert");
            // "Change" opens the settings screen over the hub.
            const int change
                = int(shown->buttonTitles().indexOf(Localization::text("3912-ButtonAlertChange")));
            ASSERT_GE(change, 0);
            shown->tapButton(change, false);
            QApplication::processEvents();
            ASSERT_NE(navigation()->presentedViewController(), nullptr);
            navigation()->dismissViewController(false);
        } else {
            shown->tapButton(int(shown->buttonTitles().indexOf(Localization::text("275-OK"))), false);
        }
        QApplication::processEvents();
        delete m_window;
        QApplication::processEvents();
    }
    // With a unit set the hub says nothing.
    ZRSettings::sharedInstanceOf()->addStringProperty("unitSetting", "Yard");
    showHub(1);
    QApplication::processEvents();
    waitFor([] { return false; }, 100);
    EXPECT_EQ(alert(), nullptr);
}

// The unit is named inside the alert's sentence as a word of it: in small
// letters ("affichées en mètres"), but in German, which writes nouns with a
// capital. The unit's titles elsewhere ("Mètres" on the settings) keep
// theirs.
TEST_F(CourseChoiceScreensTest, TheUnitAlertNamesTheUnitAsAWordOfItsSentence)
{
    DeviceFacts device = DeviceInfo::current();
    device.countryCode = "FR";
    DeviceInfo::setCurrent(device);
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        ZRSettings::sharedInstanceOf()->removeProperty("unitSetting");
        showHub(1);
        ASSERT_TRUE(waitFor([this] { return alert() != nullptr; }));
        const QString message = alert()->message();
        const QString template_ = Localization::text("3911-AlertUnitText");
        const qsizetype at = template_.indexOf('#');
        ASSERT_GE(at, 0);
        // The word where "#" stood.
        const QString after = template_.mid(at + 1);
        const QString unit = message.mid(at, message.size() - at - after.size());
        EXPECT_TRUE(message.endsWith(after));
        ASSERT_FALSE(unit.isEmpty());
        EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty("unitSetting"), "Meter");
        if (language == "de")
            EXPECT_TRUE(unit.at(0).isUpper()) << unit.toStdString();
        else
            EXPECT_FALSE(unit.at(0).isUpper()) << unit.toStdString();
        if (language == "fr")
            ScreenShot::save(m_window, "SCPlace-UnitAlert-fr");
        alert()->tapButton(1, false);
        QApplication::processEvents();
        delete m_window;
        QApplication::processEvents();
    }
}

TEST_F(CourseChoiceScreensTest, KeywordSearchListsClubsWithTheirThumbnails)
{
    SCPlaceVC *hub = showHub(2);
    hub->dbButton()->click();
    auto *screen = top<SCPlaceServerVC>();
    ASSERT_TRUE(screen);
    // Nothing searched yet: the keyboard is open and nothing else shows.
    EXPECT_TRUE(screen->searchBar()->isFirstResponder());
    EXPECT_FALSE(screen->tableView()->isVisible());

    search(hub, "Old");
    ASSERT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_TRUE(screen->tableView()->isVisible());
    EXPECT_FALSE(screen->reportClubButton()->isVisible());
    EXPECT_TRUE(rawRequests().contains(suite() + "ws/golfClubsSearch.php?search_keyword=Old&module=2"));
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(screen->tableView()->cellForRow(0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->clubName()->text(), "Old Orchard Golf Club (Sample)");
    ASSERT_TRUE(waitFor([&] { return screen->downloadsInProgress().isEmpty(); }));
    // The logo came in, was cached, and shows in its row.
    const QImage cached = ClubPictures::cachedThumbnail("1054");
    ASSERT_FALSE(cached.isNull());
    EXPECT_EQ(cell->logoClubId(), "1054");
    EXPECT_EQ(cell->clubLogo()->image().size(), cached.size());
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceServer").isEmpty());

    // Special characters reach the service as one value.
    search(hub, "Golf & Country");
    ASSERT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_TRUE(rawRequests().contains(
        suite() + "ws/golfClubsSearch.php?search_keyword=Golf%20%26%20Country&module=2"));
    search(hub, QString::fromUtf8("zürich"));
    EXPECT_EQ(screen->tableView()->rowCount(), 1);

    // Many results: the logos arrive for the rows on screen.
    search(hub, "Golf");
    ASSERT_GT(screen->tableView()->rowCount(), 5);
    ASSERT_TRUE(waitFor([&] { return screen->downloadsInProgress().isEmpty(); }));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceServer-Many").isEmpty());

    // Nothing found, and a service that fails, look the same (in German).
    Localization::shared().setLanguage("de");
    navigation()->popViewController(false);
    hub->dbButton()->click();
    screen = top<SCPlaceServerVC>();
    ASSERT_TRUE(screen);
    for (const bool failing : { false, true }) {
        if (failing) {
            ASSERT_TRUE(server().setFault(suite() + "ws/golfClubsSearch.php", "status", 503, 0, 1));
        }
        search(hub, "no such club");
        EXPECT_FALSE(screen->tableView()->isVisible());
        EXPECT_TRUE(screen->lblSeatsAvailable()->isVisible());
        EXPECT_EQ(screen->lblSeatsAvailable()->text(), Localization::text("280-NoSeatsAvailable"));
        EXPECT_TRUE(screen->lblHint()->isVisible());
        EXPECT_TRUE(screen->reportClubButton()->isVisible());
    }
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceServer-NoClub-de").isEmpty());
    // The report opens the support form modally.
    screen->reportClubButton()->click();
    QApplication::processEvents();
    auto *form = qobject_cast<NavigationController *>(navigation()->presentedViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->topViewController()->title(), Localization::text("3497-SupportModule"));
    navigation()->dismissViewController(false);
}

TEST_F(CourseChoiceScreensTest, ThumbnailsLoadOnlyAtRestAndOnlyFromSafeAddresses)
{
    SCPlaceVC *hub = showHub(1);
    // Slow logos, so that the downloads can be seen running.
    ASSERT_TRUE(server().setFault("/directory/logos/", "slow", 0, 400, 0));
    SCPlaceServerVC *screen = search(hub, "Golf");
    ASSERT_TRUE(screen);
    const int rows = screen->tableView()->rowCount();
    ASSERT_GT(rows, 5);
    EXPECT_FALSE(screen->downloadsInProgress().isEmpty());
    // At most one download per row on screen.
    for (int row : screen->downloadsInProgress())
        EXPECT_TRUE(screen->tableView()->cellForRow(row)) << row;
    ASSERT_TRUE(waitFor([&] { return screen->downloadsInProgress().isEmpty(); }));
    // Scrolling starts no download; the rows that came into view get theirs
    // once the list is at rest.
    const int firstBelow = screen->tableView()->viewport()->height() / screen->tableView()->rowHeight() + 1;
    screen->tableView()->verticalScrollBar()->setValue(screen->tableView()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(screen->isScrolling());
    EXPECT_TRUE(screen->downloadsInProgress().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !screen->isScrolling(); }));
    const QList<int> started = screen->downloadsInProgress();
    ASSERT_FALSE(started.isEmpty());
    for (int row : started)
        EXPECT_GE(row, firstBelow);
    // A new search drops the running downloads.
    search(hub, "Old");
    EXPECT_LE(screen->downloadsInProgress().size(), 1);
    ASSERT_TRUE(waitFor([&] { return screen->downloadsInProgress().isEmpty(); }));
    ASSERT_TRUE(server().reset());

    // A club whose logo address is not a picture gets no file and no logo.
    search(hub, "Bernese");
    ASSERT_EQ(screen->tableView()->rowCount(), 1);
    ASSERT_TRUE(waitFor([&] { return screen->downloadsInProgress().isEmpty(); }));
    EXPECT_TRUE(ClubPictures::cachedThumbnail("1052").isNull());
    auto *cell = qobject_cast<SCClubFavoriteCellList *>(screen->tableView()->cellForRow(0));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->clubLogo()->image().isNull());
}

// The screens are built in the language the test starts with, set before the
// first screen: a switch halfway would test the switch, not the screens.
class CourseChoiceDownloadTest : public CourseChoiceScreensTest,
                                 public testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        CourseChoiceScreensTest::SetUp();
        Localization::shared().setLanguage(QString::fromLatin1(GetParam()));
        ASSERT_EQ(Localization::shared().language(), QString::fromLatin1(GetParam()));
    }
    // Screenshots in English keep the screen's plain name.
    static QString shot(const char *screen)
    {
        const QString language = QString::fromLatin1(GetParam());
        return QString::fromLatin1(screen) + (language == u"en" ? QString() : u'-' + language);
    }
};

TEST_P(CourseChoiceDownloadTest, ADownloadedClubsCourseGoesToTheRound)
{
    const QString clubInformation
        = QString::fromLatin1(GetParam()) == u"de" ? "Clubinformationen" : "Club information";
    SCPlaceVC *hub = showHub(1);
    SCPlaceServerVC *screen = search(hub, "Old");
    ASSERT_TRUE(screen);
    screen->tableView()->tapRow(0);
    auto *club = top<ClubVC>();
    ASSERT_TRUE(club);
    EXPECT_TRUE(club->data()->booleanProperty("isIncompleteDownload"));
    EXPECT_FALSE(club->isFavorites());
    ASSERT_TRUE(waitFor([club] { return !club->isLoadingLogo(); }));
    // The header shows the logo, whose bytes now stand in the record.
    EXPECT_FALSE(club->logoView()->image().isNull());
    EXPECT_TRUE(ClubPictures::holdsPicture(club->data()));
    EXPECT_TRUE(club->data()->stringProperty("thumbnailURL").endsWith("/directory/logos/1054.jpg"));
    EXPECT_EQ(club->nameLabel()->text(), "Old Orchard Golf Club (Sample)");
    // The hotel list has hotels of this club: their tab joins the strip.
    ASSERT_TRUE(waitFor([club] { return club->footerSegmentedControl()->numberOfSegments() == 2; }));
    EXPECT_EQ(club->footerSegmentedControl()->titleForSegment(0), clubInformation);
    EXPECT_EQ(club->footerSegmentedControl()->titleForSegment(1), Localization::text("3984-HotelsTitle"));
    EXPECT_FALSE(ScreenShot::save(m_window, shot("ClubView")).isEmpty());

    club->selectButton()->click();
    // A second tap before the screen shows again does nothing.
    club->selectButton()->click();
    ASSERT_TRUE(
        waitFor([this] { return top<SCPlaceChooseVC>() && !top<SCPlaceChooseVC>()->isDownloading(); }));
    auto *choose = top<SCPlaceChooseVC>();
    EXPECT_EQ(navigation()->viewControllers().size(), 5); // root, hub, search, club, choice
    EXPECT_TRUE(SCClubFavoritesDC::sharedInstanceOf().hasSameId(club->data()));
    EXPECT_TRUE(QFile::exists(dataPath("thumbnail-1054.jpg")));
    EXPECT_EQ(titles(choose->courseButtons(0)), (QStringList { "Orchard Course 1-18" }));
    EXPECT_EQ(titles(choose->courseButtons(1)), (QStringList { "Old Mill 9" }));
    EXPECT_EQ(choose->segmentControl()->selectedSegmentIndex(), 0);
    EXPECT_TRUE(choose->scrollView()->isVisible());
    EXPECT_FALSE(choose->scrollViewfor9Hole()->isVisible());
    EXPECT_EQ(choose->navigationItem()->rightBarButtonItem(), nullptr);
    for (RowButton *button : choose->courseButtons(0) + choose->courseButtons(1))
        EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(ScreenShot::save(m_window, shot("SCPlaceChoose")).isEmpty());
    {
        // The selected group is the one that stands out: a white plate,
        // while the other segment's title is drawn without the accent blue
        // that would make it look chosen.
        const QImage shot = choose->segmentControl()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int half = shot.width() / 2;
        EXPECT_EQ(shot.pixelColor(half / 2, 4), QColor(Qt::white));
        EXPECT_NE(shot.pixelColor(half + half / 2, 4), QColor(Qt::white));
        int accent = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = half; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                accent += c.blue() - c.red() > 100 ? 1 : 0;
            }
        }
        EXPECT_EQ(accent, 0);
    }
    choose->segmentControl()->tapSegment(1);
    EXPECT_TRUE(choose->scrollViewfor9Hole()->isVisible());
    EXPECT_FALSE(choose->webview()->isVisible());
    EXPECT_FALSE(ScreenShot::save(m_window, shot("SCPlaceChoose-9Holes")).isEmpty());
    choose->segmentControl()->tapSegment(0);

    // The 18-hole course becomes the round's, with its tees and holes.
    choose->courseButtons(0).first()->click();
    QApplication::processEvents();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    ASSERT_TRUE(round.course());
    EXPECT_EQ(round.course()->stringProperty("id"), "2016");
    EXPECT_EQ(round.course()->stringProperty("$clubid$"), "1054");
    EXPECT_TRUE(round.hasActiveRound());
    EXPECT_EQ(round.numberOfHoles(), 18);
    EXPECT_FALSE(round.availableDeductionColors().isEmpty());
    ASSERT_TRUE(round.club());
    EXPECT_EQ(round.club()->stringProperty("id"), "1054");
    EXPECT_EQ(navigation()->topViewController(), m_root.data());

    // Shown again, the hub offers the personal list with the new club.
    SCPlaceVC *again = showHub(1);
    ASSERT_TRUE(again->favoritesButton()->isVisible());
    again->favoritesButton()->click();
    top<SCClubFavoritesVC>()->tableView()->tapRow(0);
    auto *favourite = top<ClubVC>();
    ASSERT_TRUE(favourite);
    EXPECT_EQ(favourite->footerSegmentedControl()->titleForSegment(0), clubInformation);
    EXPECT_FALSE(ScreenShot::save(m_window, shot("ClubView-Favourite")).isEmpty());
    favourite->selectButton()->click();
    auto *stored = top<SCPlaceChooseVC>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(titles(stored->courseButtons(0)), (QStringList { "Orchard Course 1-18" }));
    EXPECT_FALSE(ScreenShot::save(m_window, shot("SCPlaceChoose-Favourite")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, CourseChoiceDownloadTest, testing::Values("en", "de"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Each group's last button reports a missing course: a tap opens the
// support form in its missing-report mode, in its own dark-blue stack over
// the course choice, and closing it leaves the choice as it was.
TEST_P(CourseChoiceDownloadTest, TheReportButtonOfEachGroupOpensTheMissingCourseForm)
{
    // The form itself belongs to the account screens; this one records how
    // it was asked for.
    const auto opened = std::make_shared<QList<QVariantMap>>();
    ModuleScreens::registerScreen("SupportRequestsView", [opened](const QVariantMap &options) {
        opened->append(options);
        return new PlaceholderViewController("SupportRequestsView");
    });
    SCPlaceVC *hub = showHub(1);
    SCPlaceChooseVC *choose = chooseCourses(hub, "Old");
    ASSERT_TRUE(choose);
    const ZRDataItem::Ptr courseBefore = SCRoundDC::sharedInstanceOf().course();
    for (int group : { 0, 1 }) {
        SCOPED_TRACE(group);
        choose->segmentControl()->tapSegment(group);
        QApplication::processEvents();
        RowButton *report = choose->reportButton(group);
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->isVisible());
        EXPECT_EQ(report->lblTitle()->text(), Localization::text("3902-ButtonTextMissingPlaceReport"));
        // Below the group's courses.
        const RowButton *lastCourse = choose->courseButtons(group).constLast();
        EXPECT_GE(report->y(), lastCourse->y() + lastCourse->height());
        if (group == 0) {
            EXPECT_FALSE(ScreenShot::save(m_window, shot("SCPlaceChoose-Report")).isEmpty());
        }
        report->click();
        QApplication::processEvents();
        auto *form
            = qobject_cast<NavigationController *>(choose->navigationController()->presentedViewController());
        ASSERT_TRUE(form);
        ASSERT_EQ(opened->size(), group + 1);
        EXPECT_TRUE(opened->constLast().value("isFromMissingReports").toBool());
        auto *screen = qobject_cast<PlaceholderViewController *>(form->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->interfaceName(), "SupportRequestsView");
        EXPECT_EQ(screen->title(), Localization::text("3497-SupportModule"));
        EXPECT_EQ(form->navigationBar()->barTintColor(), QColor(30, 54, 81));
        if (group == 0) {
            EXPECT_FALSE(ScreenShot::save(m_window, shot("SCPlaceChoose-ReportForm")).isEmpty());
        }
        form->dismissViewController(false);
        QApplication::processEvents();
        EXPECT_EQ(choose->navigationController()->presentedViewController(), nullptr);
        EXPECT_EQ(top<SCPlaceChooseVC>(), choose);
        EXPECT_EQ(choose->segmentControl()->selectedSegmentIndex(), group);
    }
    EXPECT_EQ(SCRoundDC::sharedInstanceOf().course(), courseBefore) << "a report chooses no course";
    ModuleScreens::registerScreen("SupportRequestsView", nullptr);
}

// From the keyboard alone: the club screen and the course choice open with
// their first control framed, every stop of Tab is a control that shows
// the focus frame on the drawn screen (no list around the rows), and Return
// on a course row chooses the course.
TEST_F(CourseChoiceScreensTest, EveryTabStopFromTheClubToTheCourseIsAFramedControl)
{
    for (const QString language : { "en", "de", "es" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SCPlaceVC *hub = showHub(1);
        SCPlaceServerVC *screen = search(hub, "Old");
        ASSERT_TRUE(screen);
        ASSERT_GE(screen->tableView()->rowCount(), 1);
        ASSERT_TRUE(KeyEvents::activate(m_window));
        QWidget *focus = nullptr;
        const auto framed = [&] {
            focus = m_window->focusWidget();
            if (!focus)
                return false;
            const std::optional<ScreenContrast::FocusFrame> frame
                = ScreenContrast::measureFocusFrame(m_window, m_window->grab().toImage());
            return frame && frame->standingOut >= frame->needed
                && frame->area.intersects(QRect(focus->mapTo(m_window, QPoint()), focus->size()));
        };
        ASSERT_TRUE(KeyEvents::tabTo(m_window, screen->tableView()));
        KeyEvents::press(m_window, Qt::Key_Return);
        QApplication::processEvents();
        auto *club = top<ClubVC>();
        ASSERT_TRUE(club);
        ASSERT_TRUE(waitFor([club] { return !club->isLoadingLogo(); }));
        EXPECT_TRUE(framed()) << "the club screen opens with no control framed";
        EXPECT_EQ(focus, club->selectButton());
        ScreenShot::save(m_window, "ClubView_keyboard_" + language);

        KeyEvents::press(m_window, Qt::Key_Return);
        ASSERT_TRUE(
            waitFor([this] { return top<SCPlaceChooseVC>() && !top<SCPlaceChooseVC>()->isDownloading(); }));
        auto *choose = top<SCPlaceChooseVC>();
        QApplication::processEvents();
        EXPECT_TRUE(framed()) << "the course choice opens with no control framed";
        const auto inSwitch = [&](QWidget *w) { return w && choose->segmentControl()->isAncestorOf(w); };
        EXPECT_TRUE(inSwitch(focus)) << "the course choice opens without its switch framed";
        // Round the screen's controls: each one is framed where it stands,
        // and the first after the switch is the first course.
        QList<QWidget *> stops;
        for (int i = 0; i < 8; ++i) {
            KeyEvents::press(m_window, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_TRUE(framed()) << "Tab stop " << i << ": "
                                  << (focus ? focus->metaObject()->className() : "nothing");
            stops.append(focus);
        }
        ASSERT_FALSE(choose->courseButtons(0).isEmpty());
        const auto firstOutside
            = std::find_if(stops.begin(), stops.end(), [&](QWidget *w) { return !inSwitch(w); });
        ASSERT_NE(firstOutside, stops.end());
        EXPECT_EQ(*firstOutside, choose->courseButtons(0).first()) << "Tab from the switch skips the courses";
        ASSERT_TRUE(KeyEvents::tabTo(m_window, choose->courseButtons(0).first()));
        ScreenShot::save(m_window, "SCPlaceChoose_keyboard_" + language);
        KeyEvents::press(m_window, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(SCRoundDC::sharedInstanceOf().course()) << "Return on the course chose nothing";
        EXPECT_EQ(SCRoundDC::sharedInstanceOf().course()->stringProperty("id"), "2016");
        delete m_window;
        QApplication::processEvents();
    }
}

TEST_F(CourseChoiceScreensTest, AStartedRoundRefusesAChangeOfCourse)
{
    SCPlaceVC *hub = showHub(1);
    SCPlaceChooseVC *choose = chooseCourses(hub, "Old");
    ASSERT_TRUE(choose);
    choose->courseButtons(0).first()->click();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.startRound();
    ASSERT_TRUE(round.hasStartedRound());

    // The favourite club's course choice opens without a download.
    hub = showHub(1);
    const int before = int(endpointRequests().size());
    hub->favoritesButton()->click();
    top<SCClubFavoritesVC>()->tableView()->tapRow(0);
    top<ClubVC>()->selectButton()->click();
    choose = top<SCPlaceChooseVC>();
    ASSERT_TRUE(choose);
    EXPECT_FALSE(choose->isDownloading());
    EXPECT_EQ(int(endpointRequests().size()), before);
    ASSERT_EQ(choose->courseButtons(1).size(), 1);

    choose->courseButtons(1).first()->click();
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("3742-TextCourseSelectionAlert"));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceChoose-Refusal").isEmpty());
    alert()->tapButton(0, false);
    EXPECT_EQ(round.course()->stringProperty("id"), "2016");
    choose->segmentControl()->tapSegment(1);
    QApplication::processEvents();
    ASSERT_TRUE(alert());
    alert()->tapButton(0, false);
    EXPECT_EQ(choose->segmentControl()->selectedSegmentIndex(), 0);
    EXPECT_TRUE(choose->scrollView()->isVisible());
    EXPECT_EQ(navigation()->topViewController(), choose);
}

TEST_F(CourseChoiceScreensTest, MissingFilesShowRedUntilTheReloadFetchesThem)
{
    SCPlaceVC *hub = showHub(1);
    ASSERT_TRUE(server().setFault(suite() + "ws/golfCoursesHolesGPS.php", "status", 503, 0, 0));
    SCPlaceChooseVC *choose = chooseCourses(hub, "Alder");
    ASSERT_TRUE(choose);
    // Alder (GPS and tees) lacks its GPS file; Heath Loop has only GPS
    // data; Birch needs none.
    QStringList red;
    for (RowButton *button : choose->courseButtons(0) + choose->courseButtons(1)) {
        if (!button->isEnabled())
            red << button->lblTitle()->text();
    }
    EXPECT_EQ(red, (QStringList { "Alder Course 1-18", "Heath Loop Practice 9" }));
    ASSERT_EQ(choose->navigationItem()->rightBarButtonItem(), choose->reloadButton());
    // The alert speaks of what the screen shows: red courses and Reload.
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), Localization::text("Directory-DownloadIncomplete"));
    alert()->tapButton(0, false);
    QApplication::processEvents();
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceChoose-Missing").isEmpty());
    // Birch is a 9-hole course, so the club's second group is not empty.
    EXPECT_EQ(titles(choose->courseButtons(1)), (QStringList { "Birch 9" }));

    ASSERT_TRUE(server().reset());
    choose->reloadButton()->trigger();
    EXPECT_EQ(choose->navigationItem()->rightBarButtonItem(), nullptr);
    ASSERT_TRUE(waitFor([choose] { return !choose->isDownloading(); }));
    for (RowButton *button : choose->courseButtons(0) + choose->courseButtons(1))
        EXPECT_TRUE(button->isEnabled()) << button->lblTitle()->text().toStdString();
    EXPECT_EQ(choose->navigationItem()->rightBarButtonItem(), nullptr);
    // With its GPS data the GPS-only course counts its nine holes there.
    EXPECT_EQ(titles(choose->courseButtons(0)), (QStringList { "Alder Course 1-18" }));
    EXPECT_EQ(titles(choose->courseButtons(1)), (QStringList { "Birch 9", "Heath Loop Practice 9" }));
}

// When the club's course list itself did not arrive, the screen shows no
// course, nothing red and no Reload, and its alert says what happened.
TEST_F(CourseChoiceScreensTest, AFailedCourseListIsToldAsSuch)
{
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCPlaceVC *hub = showHub(1);
        ASSERT_TRUE(server().setFault(suite() + "ws/golfCourses.php", "status", 503, 0, 0));
        SCPlaceChooseVC *choose = chooseCourses(hub, "Alder");
        ASSERT_TRUE(choose);
        ASSERT_TRUE(waitFor([this] { return alert() != nullptr; }));
        EXPECT_TRUE(choose->notFoundInfo()->isVisible());
        EXPECT_TRUE(choose->courseButtons(0).isEmpty());
        EXPECT_TRUE(choose->courseButtons(1).isEmpty());
        EXPECT_EQ(choose->navigationItem()->rightBarButtonItem(), nullptr);
        EXPECT_EQ(alert()->message(), Localization::text("Directory-CourseListFailed"));
        EXPECT_FALSE(alert()->message().contains(Localization::text("3978-ButtonReload")));
        EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceChoose-CourseListFailed_" + language).isEmpty());
        alert()->tapButton(0, false);
        ASSERT_TRUE(server().reset());
        delete m_window;
        QApplication::processEvents();
    }
}

TEST_F(CourseChoiceScreensTest, AClubWithoutNineHoleCoursesShowsTheNote)
{
    SCPlaceVC *hub = showHub(1);
    SCPlaceChooseVC *choose = chooseCourses(hub, "St Andrews");
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->courseButtons(0).size(), 2);
    choose->segmentControl()->tapSegment(1);
    EXPECT_FALSE(choose->scrollView()->isVisible());
    EXPECT_FALSE(choose->scrollViewfor9Hole()->isVisible());
    EXPECT_TRUE(choose->webview()->isVisible());
    EXPECT_TRUE(choose->webview()->toHtml().contains("mailto:support"));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceChoose-Note").isEmpty());
    // Its link writes to support about the club.
    Q_EMIT choose->webview()->anchorClicked(QUrl("mailto:support"));
    QApplication::processEvents();
    auto *mail = choose->view()->findChild<MailComposeDialog *>();
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->message().recipients(),
        QStringList { AppConfig::shared().value(AccountSettings::kSupportAddress) });
    EXPECT_EQ(mail->message().subject(), Localization::text("3560-9HoleEmailSubject"));
    EXPECT_TRUE(mail->message().body().contains("Sample Links St Andrews Bay"));
    EXPECT_FALSE(mail->message().body().contains("%@"));
    mail->cancel();
}
