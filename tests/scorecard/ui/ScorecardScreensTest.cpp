// The scorecard screens on fixture courses: tee buttons, the archive path of
// the finish sheet, deleting players, and the screenshots in English and
// German.

#include "ScorecardScreensSupport.h"

#include "../CourseFixture.h"
#include "AppState.h"
#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "KeyEvents.h"
#include "Label.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgramEntry.h"
#include "QtTranslations.h"
#include "SCAdressBookVC.h"
#include "SCContactsFolder.h"
#include "SCExactHandicapSettings.h"
#include "SCHandicapPlayerSettings1VC.h"
#include "SCNotifications.h"
#include "SCPlayerDiscountVC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCPlayerFavoritesVC.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundCardCollectionViewCell.h"
#include "SCRoundDC.h"
#include "SCRoundDataSource.h"
#include "SCRoundViewController.h"
#include "SCStatCardCollectionViewCell.h"
#include "SCTeeChoice.h"
#include "SCWheelView.h"
#include "Sandbox.h"
#include "ServiceLog.h"
#include "ShellServices.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "WatchLink.h"
#include "ZRSettings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>

namespace {

using CourseFixture::tee;

const QString kWomen = QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN");
const QString kMen = QStringLiteral("MITTLERE_ABSCHLAEGE_HERREN");

void chooseCourse(const std::vector<CourseFixture::Tee> &tees, const QString &scorecardActive = "1")
{
    CourseFixture::writeScorecard("77", tees);
    CourseFixture::writeClub("7", "Fixture Golf Club");
    const ZRDataItem::Ptr course = CourseFixture::courseRecord("77", "7", "Fixture Course");
    course->addStringProperty("scorecard_active", scorecardActive);
    SCRoundDC::sharedInstanceOf().addCourse(course);
}

// What the round screen told the watch (the default link records it).
QList<QJsonObject> watchCalls(const QString &call)
{
    QList<QJsonObject> arguments;
    for (const ServiceLog::Entry &entry : ServiceLog::shared().entries()) {
        if (entry.service == "watch" && entry.call == call)
            arguments.append(entry.arguments);
    }
    return arguments;
}

} // namespace

class ScorecardScreensTest : public TestSandbox, public ScorecardScreenTest
{
protected:
    void TearDown() override
    {
        closeTab();
        Localization::shared().setLanguage("en");
        TestSandbox::TearDown();
    }

    SCRoundViewController *playOnTheRoundScreen()
    {
        openTab();
        settle(300);
        m_start->applyInformation();
        m_start->startButton()->pressed();
        settle();
        return top<SCRoundViewController>();
    }

    // One player on an 18-hole course with one tee.
    static SCRoundDC &onePlayerRound()
    {
        chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
        return round;
    }

    void fourPlayers()
    {
        chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)),
            tee(kWomen, "Red", CourseFixture::holes(18, 1, 18), "128", "72.4") });
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        round.addPlayer(CourseFixture::player("Anna Berg", 1, 12.4));
        round.addPlayer(CourseFixture::player("Carl Adams", 0, -2.3));
        round.addPlayer(CourseFixture::player("Dora Ek", 0, 18.0, 18));
        round.addPlayer(CourseFixture::player("Bertram Friedrichsen-Hohenberg", 0, 36.0));
    }
};

TEST_F(ScorecardScreensTest, TeeButtonsByKindAndColour)
{
    struct Case
    {
        const char *name;
        std::vector<CourseFixture::Tee> tees;
        QList<int> ys;
        QStringList labels;
        QStringList backgrounds;
    };
    // Lengths of holes 1-9 of the fixture: 301..309, so 2745 m -> "27".
    const std::vector<CourseFixture::Hole> nine = CourseFixture::holes(9, 1, 9);
    const QList<Case> cases = {
        { "only men's tees", { tee(kMen, "Yellow", nine), tee(kMen, "White", nine) }, { 5, 51 },
            { "Men - Yellow", "Men - White" }, { "FFEA59", "FFFFFF" } },
        { "women's first, then a gap",
            { tee(kMen, "Blue", nine), tee(kWomen, "Red", nine), tee(kWomen, "Rose", nine) }, { 0, 46, 97 },
            { "Women - Red", "Women - Rose", "Men - Blue" }, { "DF5E5E", "FF99FF", "75A5E7" } },
        { "silver and a lower-case colour show the length",
            { tee(kMen, "Silver", nine), tee(kMen, "gold", nine) }, { 5, 51 }, { "27", "27" },
            { "DADAE2", "FFFFFF" } },
    };
    for (const Case &c : cases) {
        chooseCourse(c.tees);
        const QList<SCTeeChoice::Row> rows = SCTeeChoice::rows(SCRoundDC::sharedInstanceOf().scorecardData());
        ASSERT_EQ(rows.size(), c.ys.size()) << c.name;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i).y, c.ys.at(i)) << c.name << " " << i;
            EXPECT_EQ(rows.at(i).background, c.backgrounds.at(i)) << c.name << " " << i;
            const QString label = rows.at(i).colourTitle.isEmpty()
                ? rows.at(i).lengthFigure
                : (rows.at(i).men ? "Men - " : "Women - ") + rows.at(i).colourTitle;
            EXPECT_EQ(label, c.labels.at(i)) << c.name << " " << i;
        }
    }
}

TEST_F(ScorecardScreensTest, ChoosingATeeDropsAHandSetPlayingHandicap)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)),
        tee(kWomen, "Red", CourseFixture::holes(18, 1, 18)) });
    openTab();
    const ZRDataItem::Ptr player = CourseFixture::player("Eve", 0, 10.0, 15);
    auto *tees = new SCPlayerDiscountVC;
    tees->setItem(player);
    m_navigation->pushViewController(tees, false);
    settle();
    tees->btn_Clicked(4000); // the women's Red tee: index 1 of the list
    settle();
    EXPECT_EQ(player->integerProperty(SCRecordKeys::kDeductionIndex), 1);
    EXPECT_EQ(player->integerProperty(SCRecordKeys::kPlayingHcpUserPref), 999);
    // A new player's handicap index is written as soon as the screen shows:
    // the first rows, "+4" ".0".
    const ZRDataItem::Ptr fresh = ZRDataItem::create();
    auto *index = new SCExactHandicapSettings;
    index->setItem(fresh);
    m_navigation->pushViewController(index, false);
    settle();
    EXPECT_DOUBLE_EQ(fresh->doubleProperty(SCRecordKeys::kHandicap), -4.0);
    EXPECT_EQ(fresh->integerProperty(SCRecordKeys::kHandicapIndex1), 0);
    index->wholeWheel()->pick(58);
    index->tenthWheel()->pick(9);
    // (Records keep doubles to six decimals.)
    EXPECT_NEAR(fresh->doubleProperty(SCRecordKeys::kHandicap), 54.9, 1e-6);
}

TEST_F(ScorecardScreensTest, DeletingPlayersAndTheArchivePath)
{
    fourPlayers();
    openTab();
    settle(300);
    // Deleting the last player hides the list.
    for (int i = 3; i >= 1; --i)
        m_start->commitDelete(m_start->playerList(), i);
    EXPECT_TRUE(m_start->playerList()->isVisible());
    EXPECT_EQ(m_start->navigationItem()->rightBarButtonItem(), nullptr); // empty archive
    m_start->commitDelete(m_start->playerList(), 0);
    EXPECT_FALSE(m_start->playerList()->isVisible());
    EXPECT_EQ(m_start->playerEmptyInfo()->text(), Localization::text("73-NoPlayerSelected"));
    m_start->startButton()->pressed();
    expectMessage(m_start, "81-ChoosePlayerFirst");

    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    m_start->applyInformation();
    m_start->startButton()->pressed();
    settle();
    auto *screen = top<SCRoundViewController>();
    ASSERT_TRUE(screen);
    auto *card = qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(0));
    card->rightButton()->click();

    // Finish and archive: the round ends at once, the screen goes only when
    // the archive is confirmed half a second later.
    int confirmations = 0;
    NotificationCenter::defaultCenter().addObserver(
        &confirmations, SCNotifications::kArchiveConfirmed, [&](const Notification &) { ++confirmations; });
    screen->finishRound();
    settle();
    // The half second runs on the test's clock: a busy machine's slow
    // moment must not confirm the archive before the screen is checked.
    const auto clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    Clock::setCurrent(clock);
    const auto systemClock = qScopeGuard([] { Clock::setCurrent(nullptr); });
    tapAction(screen->finishSheet(), "103-RoundFinishArchive");
    settle(50);
    EXPECT_FALSE(round.hasActiveRound());
    clock->advance(0.499);
    MainQueue::drain();
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(m_navigation->topViewController(), screen);
    clock->advance(0.001);
    MainQueue::drain();
    ASSERT_TRUE(waitUntil([&] { return confirmations == 1; }));
    settle();
    NotificationCenter::defaultCenter().removeObserver(&confirmations);
    EXPECT_EQ(m_navigation->topViewController(), m_start.data());
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    archive.load();
    ASSERT_EQ(archive.numberOfRecords(), 1);
    const QString id = archive.recordAtIndex(0)->stringProperty(SCRecordKeys::kScorecardImageId);
    EXPECT_EQ(archive.recordAtIndex(0)->stringProperty(SCRecordKeys::kSubtitle), "Fixture Course");
    const QDir folder(Sandbox::documents() + "/archive");
    for (const char *ending : { ".png", ".data", ".csv", ".html", "_Print.html" })
        EXPECT_TRUE(folder.exists(id + ending)) << ending;
    // The archive button is there the next time the screen has appeared.
    auto *other = new ViewController;
    m_navigation->pushViewController(other, false);
    m_navigation->popViewController(false);
    settle();
    ASSERT_NE(m_start->navigationItem()->rightBarButtonItem(), nullptr);
}

// Two players share the page: each card is half of it, from the first page
// on (the navigation bar hides as the screen comes, so the page grows).
TEST_F(ScorecardScreensTest, TwoCardsFillTheFirstPage)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    round.addPlayer(CourseFixture::player("Ben Kramer", 0, 5.0));
    SCRoundViewController *screen = playOnTheRoundScreen();
    ASSERT_TRUE(screen);
    settle(100);
    auto *pages = screen->view()->findChild<QScrollArea *>("roundCollectionView");
    ASSERT_TRUE(pages);
    const int pageHeight = pages->viewport()->height();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(screen->dataSource()->card(i)->height(), pageHeight / 2) << i;
}

// A swipe over the pages pages like the arrows, over a card as well as
// beside it: to the left the next hole, to the right the previous one, with
// wrap-around; a drag too short to be a swipe changes nothing. The hole
// becomes the round's current hole and the label says so.
TEST_F(ScorecardScreensTest, ASwipeOnTheRoundScreenChangesTheHole)
{
    SCRoundDC &round = onePlayerRound();
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCRoundViewController *screen = playOnTheRoundScreen();
        ASSERT_TRUE(screen);
        auto *pages = screen->view()->findChild<QScrollArea *>("roundCollectionView");
        auto *hole = screen->view()->findChild<QLabel *>("holeNumberLabel");
        ASSERT_TRUE(pages && hole);
        const auto swipe = [](QWidget *over, int dx) {
            const QPointF from(over->width() / 2.0, over->height() / 2.0);
            const QPointF to = from + QPointF(dx, 4);
            QMouseEvent press(QEvent::MouseButtonPress, from, over->mapToGlobal(from), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(over, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, to, over->mapToGlobal(to), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(over, &release);
        };
        const auto holeShown = [&](int number) {
            return waitUntil([&] {
                return round.currentHole() == number
                    && hole->text()
                    == Localization::text("114-HoleNumber").replace("%@", QString::number(number));
            });
        };
        const int start = round.currentHole();
        ASSERT_TRUE(holeShown(start)) << hole->text().toStdString();
        const int next = start % 18 + 1;
        swipe(screen->dataSource()->card(0), -120);
        EXPECT_TRUE(holeShown(next)) << hole->text().toStdString();
        swipe(screen->dataSource()->card(0), -40);
        settle();
        EXPECT_EQ(round.currentHole(), next) << "too short";
        swipe(pages->viewport(), 120);
        EXPECT_TRUE(holeShown(start)) << hole->text().toStdString();
        round.changeCurrentHole(1);
        swipe(pages->viewport(), 120);
        EXPECT_TRUE(holeShown(18)) << "before the first the last";
        swipe(screen->dataSource()->card(0), -120);
        EXPECT_TRUE(holeShown(1)) << "after the last the first";
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundViewController-swiped_" + language).isEmpty());
        closeTab();
    }
}

TEST_F(ScorecardScreensTest, TheWatchHearsOfTheUsersHoleChangesAndOfAccuracyOnAGpsCourse)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.course()->addStringProperty("gps_active", "1");
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    SCRoundViewController *screen = playOnTheRoundScreen();
    ASSERT_TRUE(screen);
    // The round screen appeared last: hole requests go to it.
    EXPECT_EQ(dynamic_cast<SCRoundViewController *>(ShellServices::shared().watch()->delegate()), screen);

    screen->nextHole(true);
    settle();
    screen->prevHole(true);
    settle();
    // Asked for by the watch: not echoed.
    screen->didReceiveChangeHoleMessageWithHoleNumber(5);
    settle();
    EXPECT_EQ(round.currentHole(), 5);
    EXPECT_EQ(watchCalls("sendChangeHoleTo"),
        (QList<QJsonObject> { QJsonObject { { "hole", "2" } }, QJsonObject { { "hole", "1" } } }));

    // Accuracy goes out when its level changes: 8 m is level 5, 9 m too,
    // 35 m is level 2.
    for (double accuracy : { 8.0, 9.0, 35.0 })
        screen->location({ 47.5, 8.5, accuracy });
    EXPECT_EQ(watchCalls("sendAccuracy"),
        (QList<QJsonObject> { QJsonObject { { "level", 5 }, { "hole", 5 } },
            QJsonObject { { "level", 2 }, { "hole", 5 } } }));

    // Without GPS on the course the watch hears neither.
    round.course()->addStringProperty("gps_active", "0");
    screen->nextHole(true);
    settle();
    screen->location({ 47.5, 8.5, 8.0 });
    EXPECT_EQ(watchCalls("sendChangeHoleTo").size(), 2);
    EXPECT_EQ(watchCalls("sendAccuracy").size(), 2);
}

TEST_F(ScorecardScreensTest, TheWatchGetsTheWholeCourseOnceThenTheCurrentHolesDistances)
{
    // Green points due north of the fix (47, 8): along a meridian the
    // distance is the Earth's mean radius, 6371007.2 m, times the latitude
    // difference in radians; 0.001 degree is 111.195 m or 121.604 yd.
    CourseFixture::writeScorecard("77", { tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
    CourseFixture::writeClub("7", "Fixture Golf Club");
    const ZRDataItem::Ptr gps = ZRDataItem::create();
    const ZRDataItem::Ptr points = ZRDataItem::create();
    const auto green = [&](const QStringList &latitudes) {
        const ZRDataItem::Ptr hole = ZRDataItem::create();
        const QStringList names { "front", "center", "back" };
        for (int i = 0; i < latitudes.size(); ++i) {
            hole->addStringProperty("lat_gps_" + names[i], latitudes[i]);
            hole->addStringProperty("long_gps_" + names[i], "8.0");
        }
        points->addChild(hole);
    };
    green({ "47.001", "47.0015", "47.002" });
    green({ "47.0012", "47.0018" }); // no back point
    gps->addChild(points);
    ASSERT_TRUE(gps->save("xdata-77"));
    const ZRDataItem::Ptr course = CourseFixture::courseRecord("77", "7", "Fixture Course");
    course->addStringProperty("gps_active", "1");
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addCourse(course);
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    SCRoundViewController *screen = playOnTheRoundScreen();
    ASSERT_TRUE(screen);

    const auto record = [](const char *back, const char *front, const char *center, const char *hole) {
        return QJsonObject { { "SCWatchApp_Hole_Back", back }, { "SCWatchApp_Hole_Front", front },
            { "SCWatchApp_Hole_Center", center }, { "SCWatchApp_CurrentHole", hole } };
    };
    const SCLocationSource::Fix fix { 47.0, 8.0, 8.0 };
    screen->location(fix);
    const QList<QJsonObject> lists = watchCalls("sendHoleInfoWith");
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].value("currentHole"), "1");
    EXPECT_EQ(lists[0].value("totalHole"), "18");
    const QJsonArray holes = lists[0].value("holes").toArray();
    ASSERT_EQ(holes.size(), 18);
    EXPECT_EQ(holes[0].toObject(), record("222", "111", "167", "1"));
    EXPECT_EQ(holes[1].toObject(), record("---", "133", "200", "2"));
    EXPECT_EQ(holes[17].toObject(), record("NA", "NA", "NA", "18"));
    EXPECT_TRUE(AppState::shared().isFirstCallMade);

    // From then on only the current hole, in the user's unit.
    screen->location(fix);
    ZRSettings::sharedInstanceOf()->addStringProperty(ProgramEntry::kUnitSetting, ProgramEntry::kYard);
    screen->location(fix);
    screen->nextHole(true);
    settle();
    screen->location(fix);
    EXPECT_EQ(watchCalls("sendHoleInfoWith").size(), 1);
    EXPECT_EQ(watchCalls("sendDistanceBack"),
        (QList<QJsonObject> {
            QJsonObject { { "back", "222" }, { "front", "111" }, { "center", "167" }, { "hole", "1" } },
            QJsonObject { { "back", "243" }, { "front", "122" }, { "center", "182" }, { "hole", "1" } },
            QJsonObject { { "back", "---" }, { "front", "146" }, { "center", "219" }, { "hole", "2" } } }));

    // Leaving the screen starts over with the whole course.
    m_navigation->pushViewController(new ViewController, false);
    settle();
    EXPECT_FALSE(AppState::shared().isFirstCallMade);
    m_navigation->popViewController(false);
    settle();
    screen->location(fix);
    EXPECT_EQ(watchCalls("sendHoleInfoWith").size(), 2);
}

TEST_F(ScorecardScreensTest, ScreenshotsInEnglishAndGerman)
{
    fourPlayers();
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        openTab();
        settle(300);
        ASSERT_EQ(m_start->playerList()->rowCount(), 4);
        EXPECT_FALSE(ScreenShot::save(m_window, "SCStart_" + language).isEmpty());

        const ZRDataItem::Ptr player = CourseFixture::player("Eve", 0, 10.0);
        auto *tees = new SCPlayerDiscountVC;
        tees->setItem(player);
        m_navigation->pushViewController(tees, false);
        settle();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCPlayerDiscountView_" + language).isEmpty());
        tees->btn_Clicked(5000);
        settle();
        auto *index = top<SCExactHandicapSettings>();
        ASSERT_TRUE(index);
        index->wholeWheel()->pick(16);
        index->tenthWheel()->pick(4);
        EXPECT_FALSE(ScreenShot::save(m_window, "SCExactHandicapSettings_" + language).isEmpty());
        m_navigation->popToRootViewController(false);
        settle();

        SCRoundDC::sharedInstanceOf().startRound();
        m_start->startButton()->pressed();
        settle();
        auto *screen = top<SCRoundViewController>();
        ASSERT_TRUE(screen);
        for (int i = 0; i < 4; ++i) {
            auto *card = qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(i));
            card->rightButton()->click();
            if (i == 1)
                card->rightButton()->click();
        }
        screen->dataSource()->card(3)->findChild<Button *>("sliderButton")->click();
        settle();
        // The statistics card: its quick selection button shows the chosen
        // statistic's picture, and a yes shows its picture beside the text.
        auto *stats = qobject_cast<SCStatCardCollectionViewCell *>(screen->dataSource()->card(3));
        ASSERT_TRUE(stats);
        const QImage quick = stats->quickSelectionButton()->grab().toImage();
        int drawn = 0;
        for (int y = 0; y < quick.height(); ++y)
            for (int x = 0; x < quick.width(); ++x)
                drawn += QColor(quick.pixel(x, y)) == QColor(0x1E, 0x36, 0x51) ? 1 : 0;
        EXPECT_GT(drawn, quick.width() * quick.height() / 4) << "the button is visible";
        // "--" without a picture, yes with "imgYes", no with "imgNO".
        const auto expectAnswerPicture = [&] {
            const QString shown = stats->sliderText();
            const QString picture = shown == Localization::text("276-TextYes") ? QStringLiteral("imgYes")
                : shown == Localization::text("277-TextNo")                    ? QStringLiteral("imgNO")
                                                                               : QString();
            EXPECT_EQ(stats->sliderPictureName(), picture) << shown.toStdString();
            EXPECT_EQ(stats->sliderPicture()->isHidden(), picture.isEmpty()) << shown.toStdString();
            EXPECT_EQ(stats->sliderPicture()->image().isNull(), picture.isEmpty()) << shown.toStdString();
        };
        expectAnswerPicture();
        stats->leftButton()->click();
        expectAnswerPicture();
        EXPECT_FALSE(stats->sliderPictureName().isEmpty());
        EXPECT_FALSE(ScreenShot::save(stats, "SCStatCard_" + language).isEmpty());
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundViewController_" + language).isEmpty());
        closeTab();
    }
}

TEST_F(ScorecardScreensTest, ContactsMissingOrPickerCancelled)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
    const QString xdg = root() + "/xdg";
    const ScopedEnvironment environment("XDG_DATA_HOME", xdg.toUtf8().constData());
    openTab();
    // No contacts anywhere: as a refused access, the screen keeps its title
    // and no picker comes.
    auto *book = new SCAdressBookVC;
    QList<bool> answers;
    QObject::connect(book, &SCAdressBookVC::accessAnswered, [&answers](bool granted) { answers << granted; });
    m_navigation->pushViewController(book, false);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    EXPECT_FALSE(answers.first());
    settle(int(SCAdressBookVC::kPickerDelay * 1000) + 300);
    EXPECT_EQ(book->peoplePicker(), nullptr);
    EXPECT_EQ(book->titleLabel()->text(), Localization::text("233-SelectTeamMates"));

    // The dialog to choose contacts opens in the user's home (never in the
    // program's working folder), then where the user chose before.
    const QString home = root() + "/home";
    const QString chosen = root() + "/cards";
    QDir().mkpath(home);
    QDir().mkpath(chosen);
    const ScopedEnvironment homeEnvironment("HOME", home.toUtf8().constData());
    const auto dialogFolder = [&] {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        book->view()->findChild<Button *>("folderButton")->click();
        return shown;
    };
    EXPECT_EQ(dialogFolder(), home);
    SCContactsFolder::setLocation(chosen);
    EXPECT_EQ(dialogFolder(), chosen);
    // The card file's dialog in German, Qt's texts in it too.
    Localization::shared().setLanguage("de");
    QtTranslations::install(*qApp, "de");
    QStringList buttons;
    QString title;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            buttons << button->text().remove(u'&');
        ScreenShot::save(dialog, "SCAdressBook_CardFileDialog_de");
        dialog->reject();
    });
    book->view()->findChild<Button *>("folderButton")->click();
    QtTranslations::install(*qApp, "en");
    Localization::shared().setLanguage("en");
    EXPECT_EQ(title, "Kontaktdatei wählen…");
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join(", ").toStdString();
    SCContactsFolder::setLocation(QString());
    m_navigation->popViewController(false);
    settle();

    // The XDG contacts folder: the picker opens a second later in the
    // contacts screen, under its title bar; choosing a contact and coming
    // back from the name entry shows the contacts again; cancelling returns
    // to the start screen.
    QDir().mkpath(xdg + "/contacts");
    QFile file(xdg + "/contacts/one.vcf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\nVERSION:3.0\nN:Solo;;;;\nEND:VCARD\n");
    file.close();
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        book = new SCAdressBookVC;
        book->setTitle(Localization::text("76-PlayerFromAdressbook"));
        m_navigation->pushViewController(book, false);
        ASSERT_TRUE(waitUntil([&] { return book->peoplePicker() != nullptr; }));
        EXPECT_EQ(book->peoplePicker()->contacts().first().displayName(), "Solo");
        // The picker continues the contacts screen: its title, its colours,
        // the rows of the app's lists, and the screen's bars stay.
        SCContactPickerVC *picker = book->peoplePicker();
        settle();
        EXPECT_EQ(m_navigation->presentedViewController(), nullptr);
        EXPECT_TRUE(book->view()->isAncestorOf(picker->view()));
        EXPECT_TRUE(picker->view()->isVisible());
        EXPECT_TRUE(m_navigation->navigationBar()->isVisible());
        EXPECT_EQ(picker->titleLabel()->text(), Localization::text("233-SelectTeamMates"));
        EXPECT_EQ(
            picker->view()->palette().color(QPalette::Window), book->view()->palette().color(QPalette::Window));
        ASSERT_EQ(picker->list()->rowCount(), 1);
        ASSERT_TRUE(picker->list()->cellForRow(0));
        EXPECT_EQ(picker->list()->cellForRow(0)->textLabel()->text(), "Solo");
        // The bar's back button leaves: no "Cancel" of the picker's own
        // stands over the title.
        for (QAbstractButton *button : book->view()->findChildren<QAbstractButton *>())
            EXPECT_FALSE(button->isVisible() && button->text() == Localization::text("131-ButtonCANCEL"))
                << "a stray Cancel";
        const QRect title = picker->titleLabel()->geometry();
        EXPECT_LE(title.top(), 24) << "the title stands under something";
        ScreenShot::save(m_window, language == "en" ? QString("SCContactPicker") : "SCContactPicker_" + language);
        picker->choose(0);
        settle();
        ASSERT_TRUE(top<SCPlayerSettingsVC>());
        m_navigation->popViewController(false);
        settle();
        ASSERT_EQ(m_navigation->topViewController(), book);
        EXPECT_TRUE(picker->view()->isVisible());
        EXPECT_EQ(picker->list()->cellForRow(0)->textLabel()->text(), "Solo");
        // Escape, as the bar's back button, returns to the start screen.
        ASSERT_TRUE(KeyEvents::activate(m_window));
        KeyEvents::press(m_window, Qt::Key_Escape);
        settle(200);
        EXPECT_EQ(m_navigation->topViewController(), m_start.data());
    }
}

// The name entry's rule: blanks and tabs around the name go, the comparison
// with the other players is exact, the record itself never clashes.
TEST_F(ScorecardScreensTest, NameEntryRefusesOnlyAnotherPlayersName)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    round.addPlayer(CourseFixture::player("Carl", 0, 3.0));
    openTab();
    struct Case
    {
        const char *typed;
        int listed; // -1: a new record, else the listed player's row
        const char *message; // nullptr: on to the tee screen
        const char *stored;
    };
    const Case cases[] = {
        { "", -1, "77-PlayerFromInput", nullptr }, { " \t ", -1, "77-PlayerFromInput", nullptr },
        { "\tAnna Berg  ", -1, "79-PlayerAlreadyInList", "Anna Berg" },
        { "anna berg", -1, nullptr, "anna berg" },
        { "Anna Berg", 0, nullptr, "Anna Berg" }, // a listed player under its own name
        { "Carl", 0, "79-PlayerAlreadyInList", "Carl" }, // ... or under another's
    };
    for (const Case &c : cases) {
        auto *settings = new SCPlayerSettingsVC;
        const ZRDataItem::Ptr record
            = c.listed >= 0 ? round.playerAtIndex(c.listed) : ZRDataItem::Ptr(ZRDataItem::create());
        settings->setData(record);
        m_navigation->pushViewController(settings, false);
        settle();
        settings->playerName()->setText(QString::fromUtf8(c.typed));
        settings->pressSave();
        settle();
        if (c.message) {
            expectMessage(settings, c.message);
            EXPECT_EQ(m_navigation->topViewController(), settings) << c.typed;
        } else {
            expectNoMessage(settings);
            EXPECT_TRUE(top<SCPlayerDiscountVC>()) << c.typed;
        }
        if (c.stored) {
            EXPECT_EQ(record->stringProperty(SCRecordKeys::kName), QString::fromUtf8(c.stored)) << c.typed;
        }
        m_navigation->popToRootViewController(false);
        settle();
        round.load(); // drop what the case changed on listed records
    }
}

// Shortly after it shows, the start screen reads the round again. A
// player's settings opened before that keep the round's own record: the
// player's own name is not taken for another player's.
TEST_F(ScorecardScreensTest, APlayerOpenedAsTheStartScreenShowsKeepsItsRecord)
{
    const auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player("Anna Berg", 0, 12.4));
    round.addPlayer(CourseFixture::player("Carl", 0, 3.0));
    openTab();
    // Back on the start screen, and at once on to the first player.
    m_navigation->pushViewController(new ViewController, false);
    m_navigation->popToRootViewController(false);
    const ZRDataItem::Ptr record = round.playerAtIndex(0);
    auto *settings = new SCPlayerSettingsVC;
    settings->setData(record);
    m_navigation->pushViewController(settings, false);
    // The start screen's refresh is due.
    clock->advance(5);
    MainQueue::drain();
    settle();

    EXPECT_EQ(round.playerAtIndex(0), record);
    settings->playerName()->setText("Anna Berg");
    settings->pressSave();
    settle();
    expectNoMessage(settings);
    EXPECT_TRUE(top<SCPlayerDiscountVC>());
    Clock::setCurrent(nullptr);
}

TEST_F(ScorecardScreensTest, DeletingTheLastFavouriteClosesTheList)
{
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(CourseFixture::player("Only Fav", 0, 5.0));
    openTab();
    m_start->addPlayer();
    settle();
    EXPECT_EQ(m_start->addPlayerSheet()->buttonCount(), 4);
    tapAction(m_start->addPlayerSheet(), "75-PlayerFromFavorites");
    auto *favorites = top<SCPlayerFavoritesVC>();
    ASSERT_TRUE(favorites);
    favorites->commitDelete(nullptr, 0);
    settle();
    EXPECT_EQ(m_navigation->topViewController(), m_start.data());
    SCPlayerFavoritesDC::sharedInstanceOf().load();
    EXPECT_EQ(SCPlayerFavoritesDC::sharedInstanceOf().numberOfRecords(), 0);
    m_start->addPlayer();
    settle();
    EXPECT_EQ(m_start->addPlayerSheet()->buttonCount(), 3);
}

namespace {

// A name as long as asked, of words as a contacts file may hold them.
QString longName(int length)
{
    QString name;
    while (name.size() < length)
        name += QStringLiteral("Maximiliane ");
    return name.left(length);
}

// Where a widget sits in the window.
QRect inWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

struct NameCase
{
    int length;
    const char *language;
};

class LongNameTest : public ScorecardScreensTest, public ::testing::WithParamInterface<NameCase>
{ };

} // namespace

// A name of any length (a contacts file may give 32,767 characters) leaves
// every card's buttons inside the window, on the score card and on the
// statistics card, and ends in "…" where it does not fit: on the cards and
// in the start screen's list.
TEST_P(LongNameTest, EveryCardsButtonsStayInsideTheWindow)
{
    const NameCase c = GetParam();
    Localization::shared().setLanguage(QString::fromLatin1(c.language));
    const QString name = longName(c.length);
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.addPlayer(CourseFixture::player(name, 0, 12.4));
    round.addPlayer(CourseFixture::player("Ben Kramer", 0, 5.0));
    openTab();
    settle(300);
    const bool fits = c.length <= 10;
    for (int row = 0; row < 2; ++row) {
        auto *label = qobject_cast<Label *>(m_start->playerList()->cellForRow(row)->textLabel());
        ASSERT_TRUE(label);
        // 40 characters may fit the row; 200 never do.
        if (row == 1 || fits || c.length >= 200) {
            EXPECT_EQ(label->shownText().endsWith(QChar(0x2026)), row == 0 && !fits) << row;
        }
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width()) << row;
    }
    closeTab();

    SCRoundViewController *screen = playOnTheRoundScreen();
    ASSERT_TRUE(screen);
    settle(100);
    const QRect window = m_window->rect();
    for (int i = 0; i < 2; ++i) {
        auto *card = qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(i));
        ASSERT_TRUE(card) << i;
        for (Button *button : { card->leftButton(), card->sliderButton(), card->rightButton() })
            EXPECT_TRUE(window.contains(inWindow(button, m_window))) << i << " " << button->objectName().toStdString();
        EXPECT_TRUE(window.contains(inWindow(card, m_window))) << i;
        EXPECT_EQ(card->nameLabel()->shownText().endsWith(QChar(0x2026)), i == 0 && !fits) << i;
    }
    // The buttons work: a score goes in for the long-named player.
    auto *first = qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(0));
    first->rightButton()->click();
    settle();
    EXPECT_GT(round.pointsForPlayerAtIndex(round.playerAtIndex(0)->integerProperty(SCRecordKeys::kIndex), 0)
                  .bruttoschlag,
        0);
    if (c.length == 32767) {
        EXPECT_FALSE(
            ScreenShot::save(m_window, QStringLiteral("SCRoundViewController_LongestName_") + c.language).isEmpty());
    }
    // The statistics card of that player too.
    screen->dataSource()->card(0)->findChild<Button *>("sliderButton")->click();
    settle();
    QWidget *stats = screen->dataSource()->card(0);
    ASSERT_TRUE(stats && stats->objectName() == "SCStatCardCollectionViewCell");
    for (Button *button : stats->findChildren<Button *>())
        EXPECT_TRUE(window.contains(inWindow(button, m_window))) << button->objectName().toStdString();
}

// The playing-handicap screen shows the start of a long name on one line
// that ends in "…", never a name cut at both edges.
TEST_P(LongNameTest, ThePlayingHandicapScreenEndsALongNameInAnEllipsis)
{
    const NameCase c = GetParam();
    Localization::shared().setLanguage(QString::fromLatin1(c.language));
    const QString name = longName(c.length);
    chooseCourse({ tee(kMen, "Yellow", CourseFixture::holes(18, 1, 18)) });
    openTab();
    auto *playing = new SCHandicapPlayerSettings1VC;
    playing->setItem(CourseFixture::player(name, 0, 12.4));
    m_navigation->pushViewController(playing, false);
    settle(100);
    Label *label = playing->nameLabel();
    const QString whole = Localization::text("312-ScorecardHandicap").replace("%@", name);
    ASSERT_EQ(label->text(), whole);
    const QString shown = label->shownText();
    const bool fits = label->fontMetrics().horizontalAdvance(whole) <= label->contentsRect().width();
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), !fits) << shown.toStdString();
    // Its start is shown, and nothing past the label's edges.
    EXPECT_TRUE(whole.startsWith(shown.chopped(fits ? 0 : 1))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_TRUE(QRect(QPoint(0, 0), m_window->size()).contains(inWindow(label, m_window)));
    if (c.length >= 200) {
        const QString shot = QStringLiteral("SCHandicapPlayerSettings1_LongName_%1_%2")
                                 .arg(c.length)
                                 .arg(QString::fromLatin1(c.language));
        EXPECT_FALSE(ScreenShot::save(m_window, shot).isEmpty());
    }
    m_navigation->popToRootViewController(false);
    closeTab();
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest,
    ::testing::Values(NameCase { 10, "en" }, NameCase { 40, "en" }, NameCase { 200, "en" },
        NameCase { 32767, "en" }, NameCase { 32767, "de" }),
    [](const ::testing::TestParamInfo<NameCase> &info) {
        return std::to_string(info.param.length) + "_" + info.param.language;
    });

// One player: the card is as large as the page, as for the phone, but its
// content keeps the arrangement of the cards of three or four players
// instead of spreading the buttons over the page.
TEST_F(ScorecardScreensTest, TheOnePlayerCardKeepsItsContentTogether)
{
    SCRoundDC &round = onePlayerRound();
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCRoundViewController *screen = playOnTheRoundScreen();
        ASSERT_TRUE(screen);
        settle(100);
        auto *pages = screen->view()->findChild<QScrollArea *>("roundCollectionView");
        auto *card = qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(0));
        ASSERT_TRUE(pages && card);
        EXPECT_EQ(card->height(), pages->viewport()->height());
        // Laid out as in a card of 210 points: the buttons 210 - 8 - 56 - 4 -
        // results below them from the name's top at most.
        const int nameTop = card->nameLabel()->mapTo(card, QPoint(0, 0)).y();
        const int buttonsBottom = inWindow(card->rightButton(), card).bottom();
        EXPECT_LT(buttonsBottom - nameTop, 210);
        EXPECT_EQ(card->leftButton()->height(), card->leftButton()->minimumHeight());
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundViewController_OnePlayer_" + language).isEmpty());
        closeTab();
        round.load();
    }
}
