// A round played through the scorecard's screens on a sample course of the
// loopback directory service, as a user would: course, four players (typed,
// from a vCard, from the favourites), tees and handicaps, every hole with
// scores and statistics, pause, a restart of the app, continue, finish.

#include "ScorecardScreensSupport.h"

#include "../../directory/DirectoryTestSupport.h"
#include "Button.h"
#include "DirectoryRecords.h"
#include "Label.h"
#include "SCAdressBookVC.h"
#include "SCContactsFolder.h"
#include "SCExactHandicapSettings.h"
#include "SCHandicapPlayerSettings1VC.h"
#include "SCPlayerDiscountVC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCPlayerFavoritesVC.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundCardCollectionViewCell.h"
#include "SCRoundDC.h"
#include "SCRoundDataSource.h"
#include "SCRoundViewController.h"
#include "SCStatCardCollectionViewCell.h"
#include "SCWheelView.h"
#include "Sandbox.h"
#include "ServerRequest.h"
#include "SingletonRegistry.h"
#include "TableView.h"
#include "ZRTableView.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

const QString kClub = QStringLiteral("1042");
const QString kBirch = QStringLiteral("2002"); // 9 holes, a women's and a men's tee
const QString kPractice = QStringLiteral("2003"); // no scorecard

// Downloads the club and a course as the course choice does and returns the
// record it hands to the round.
ZRDataItem::Ptr downloadCourse(const QString &clubId, const QString &courseId)
{
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    const ZRDataItem::Ptr club = server.getClub(clubId, 1);
    EXPECT_TRUE(club);
    if (club)
        DirectoryRecords::saveRecord(club, DirectoryRecords::clubFileName(clubId));
    const ZRDataItem::Ptr courses = server.getCoursesForClub(clubId, 1);
    ZRDataItem::Ptr course;
    for (const ZRDataItem::Ptr &item : courses ? courses->children() : ZRDataItem::List())
        if (item->stringProperty("id") == courseId)
            course = item;
    EXPECT_TRUE(course) << courseId.toStdString();
    if (!course)
        return nullptr;
    course->addStringProperty(SCRecordKeys::kClubId, clubId);
    const ZRDataItem::Ptr tees = server.getScorecardForCourse(courseId);
    if (tees && tees->numberOfChilds() > 0)
        DirectoryRecords::saveRecord(tees, DirectoryRecords::scorecardFileName(courseId));
    const ZRDataItem::Ptr gps = server.getGPSForCourse(courseId);
    if (gps && gps->numberOfChilds() > 0)
        DirectoryRecords::saveRecord(gps, DirectoryRecords::xdataFileName(courseId));
    return course;
}

QStringList playerNames()
{
    QStringList names;
    for (const ZRDataItem::Ptr &player : SCRoundDC::sharedInstanceOf().players())
        names << player->stringProperty(SCRecordKeys::kName);
    return names;
}

} // namespace

class ScorecardPlayTest : public DirectoryServiceTest, public ScorecardScreenTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        openTab();
    }
    void TearDown() override
    {
        closeTab();
        DirectoryServiceTest::TearDown();
    }

    // The add-player sheet of the start screen.
    AlertController *openAddPlayerSheet()
    {
        m_start->addPlayer();
        settle();
        return m_start->addPlayerSheet();
    }

    // Name entry to the end of the chain with the given tee button and
    // wheel rows; `ownRow` >= 0 sets the playing handicap by hand.
    void completeChain(const QString &name, int teeTag, int wholeRow, int tenthRow, int ownRow = -1)
    {
        auto *settings = top<SCPlayerSettingsVC>();
        ASSERT_TRUE(settings);
        if (!name.isNull())
            settings->playerName()->setText(name);
        settings->nextButton()->click();
        settle();
        auto *tees = top<SCPlayerDiscountVC>();
        ASSERT_TRUE(tees) << "tee screen";
        tees->btn_Clicked(teeTag);
        settle();
        auto *index = top<SCExactHandicapSettings>();
        ASSERT_TRUE(index) << "handicap screen";
        if (wholeRow >= 0)
            index->wholeWheel()->pick(wholeRow);
        if (tenthRow >= 0)
            index->tenthWheel()->pick(tenthRow);
        index->btn_Clicked();
        settle();
        auto *playing = top<SCHandicapPlayerSettings1VC>();
        ASSERT_TRUE(playing) << "playing handicap screen";
        if (ownRow < 0) {
            playing->btnNext_Click();
        } else {
            playing->btnHandicap_Click();
            settle();
            auto *own = top<SCHandicapPlayerSettings2VC>();
            ASSERT_TRUE(own);
            own->wheel()->pick(ownRow);
            own->btnNext_Click();
        }
        settle();
        ASSERT_EQ(m_navigation->topViewController(), m_start.data());
    }

    void restartApp()
    {
        closeTab();
        SingletonRegistry::resetAll();
        Sandbox::setRoot(root());
        openTab();
    }
};

TEST_F(ScorecardPlayTest, PlaysTheSampleCourse)
{
    SCRoundDC &firstRound = SCRoundDC::sharedInstanceOf();
    // No course: the module opens the course choice; adding and starting
    // are refused.
    m_start->start();
    settle();
    EXPECT_NE(m_navigation->topViewController(), m_start.data());
    m_navigation->popToRootViewController(false);
    settle();
    EXPECT_EQ(m_start->courseLabel()->text(), Localization::text("72-NoCourseSelected"));
    EXPECT_EQ(m_start->playerEmptyInfo()->text(), Localization::text("73-NoPlayerSelected"));
    m_start->addPlayer();
    expectMessage(m_start, "78-ChooseCourseFirst");
    m_start->startButton()->pressed();
    expectMessage(m_start, "78-ChooseCourseFirst");

    // A course without a scorecard does not start (checked before players).
    firstRound.addCourse(downloadCourse(kClub, kPractice));
    m_start->applyInformation();
    EXPECT_EQ(m_start->courseLabel()->text(), "Heath Loop Practice 9");
    m_start->startButton()->pressed();
    expectMessage(m_start, "92-ChooseAnotherCourseScorecard");
    EXPECT_FALSE(firstRound.hasStartedRound());

    // The nine-hole course.
    firstRound.addCourse(downloadCourse(kClub, kBirch));
    m_start->applyInformation();
    EXPECT_EQ(m_start->courseLabel()->text(), "Birch 9");
    ASSERT_EQ(firstRound.numberOfHoles(), 9);

    // Typed.
    AlertController *sheet = openAddPlayerSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->alertTitle(), Localization::text("74-AddPlayerFrom"));
    // No favourites yet: cancel, contacts, manual entry.
    EXPECT_EQ(sheet->buttonTitles(),
        QStringList({ Localization::text("76-PlayerFromAdressbook"), Localization::text("77-PlayerFromInput"),
            Localization::text("131-ButtonCANCEL") }));
    tapAction(sheet, "77-PlayerFromInput");
    auto *settings = top<SCPlayerSettingsVC>();
    ASSERT_TRUE(settings);
    settings->nextButton()->click();
    expectMessage(settings, "77-PlayerFromInput");
    settings->playerName()->setText(" \t  ");
    settings->nextButton()->click();
    expectMessage(settings, "77-PlayerFromInput"); // blanks only are no name
    // Blanks around the name go.
    completeChain("  Anna Berg\t", 5000, 16, 4); // 12.4
    settle(300);
    EXPECT_EQ(playerNames(), QStringList({ "Anna Berg" }));
    EXPECT_NEAR(firstRound.playerAtIndex(0)->doubleProperty(SCRecordKeys::kHandicap), 12.4, 1e-6);

    // From a vCard: Anna is refused, Carl goes on; a plus handicap.
    ASSERT_TRUE(useTeamContacts(root()));
    sheet = openAddPlayerSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonCount(), 4); // favourites now offered
    tapAction(sheet, "76-PlayerFromAdressbook");
    auto *book = top<SCAdressBookVC>();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->titleLabel()->text(), Localization::text("233-SelectTeamMates"));
    ASSERT_TRUE(waitUntil([&] { return book->peoplePicker() != nullptr; }));
    ASSERT_EQ(book->peoplePicker()->contacts().size(), 2);
    // Sorted by name: Anna Berg (listed already), Carl Adams.
    book->peoplePicker()->choose(0);
    expectMessage(book, "79-PlayerAlreadyInList");
    EXPECT_EQ(m_navigation->topViewController(), book);
    book->peoplePicker()->choose(1);
    settle(400);
    ASSERT_TRUE(top<SCPlayerSettingsVC>());
    EXPECT_EQ(top<SCPlayerSettingsVC>()->playerName()->text(), "Carl Adams");
    // Women's tee first (tag 4000 at y 0), the men's after a gap of 5.
    top<SCPlayerSettingsVC>()->nextButton()->click();
    settle();
    auto *tees = top<SCPlayerDiscountVC>();
    ASSERT_TRUE(tees);
    ASSERT_EQ(tees->teeButtons().size(), 2);
    EXPECT_EQ(tees->teeButtons().at(0)->y(), 0);
    EXPECT_EQ(tees->teeButtons().at(1)->y(), 51);
    m_navigation->popViewController(false);
    settle();
    completeChain(QString(), 4000, 2, 3); // "+2" ".3": plus handicap 2.3
    settle(300);

    // Typed: a listed name is refused; Dora sets her playing handicap by hand.
    tapAction(openAddPlayerSheet(), "77-PlayerFromInput");
    top<SCPlayerSettingsVC>()->playerName()->setText("Carl Adams");
    top<SCPlayerSettingsVC>()->nextButton()->click();
    expectMessage(top<SCPlayerSettingsVC>(), "79-PlayerAlreadyInList");
    completeChain("Dora Ek", 5000, 22, 0, 27); // own playing handicap 18
    settle(300);

    // From the favourites: a listed one is refused, another is copied.
    {
        const ZRDataItem::Ptr bert = ZRDataItem::create();
        bert->addStringProperty(SCRecordKeys::kName, "Bert Fav");
        bert->addIntegerProperty(SCRecordKeys::kDeductionIndex, 1);
        bert->addIntegerProperty(SCRecordKeys::kHandicapIndex1, 24);
        bert->addIntegerProperty(SCRecordKeys::kHandicapIndex2, 5);
        bert->addDoubleProperty(SCRecordKeys::kHandicap, 20.5);
        SCPlayerFavoritesDC::sharedInstanceOf().addRecord(bert);
    }
    tapAction(openAddPlayerSheet(), "75-PlayerFromFavorites");
    auto *favorites = top<SCPlayerFavoritesVC>();
    ASSERT_TRUE(favorites);
    SCPlayerFavoritesDC &favs = SCPlayerFavoritesDC::sharedInstanceOf();
    int anna = -1;
    int bertRow = -1;
    for (int i = 0; i < favs.numberOfRecords(); ++i) {
        if (favs.recordAtIndex(i)->stringProperty("name") == "Anna Berg")
            anna = i;
        if (favs.recordAtIndex(i)->stringProperty("name") == "Bert Fav")
            bertRow = i;
    }
    ASSERT_GE(anna, 0);
    favorites->didSelectItem(anna);
    settle();
    ASSERT_TRUE(alertOver(favorites));
    EXPECT_EQ(alertOver(favorites)->buttonTitles(), QStringList({ "OK" }));
    expectMessage(favorites, "79-PlayerAlreadyInList");
    favorites->didSelectItem(bertRow);
    settle();
    ASSERT_EQ(top<SCPlayerSettingsVC>()->playerName()->text(), "Bert Fav");
    top<SCPlayerSettingsVC>()->nextButton()->click();
    settle();
    top<SCPlayerDiscountVC>()->btn_Clicked(5000);
    settle();
    // The handicap screen starts from the favourite's rows.
    EXPECT_NEAR(top<SCExactHandicapSettings>()->handicap(), 20.5, 1e-6);
    top<SCExactHandicapSettings>()->btn_Clicked();
    settle();
    top<SCHandicapPlayerSettings1VC>()->btnNext_Click();
    settle(300);
    ASSERT_EQ(playerNames(), QStringList({ "Anna Berg", "Carl Adams", "Dora Ek", "Bert Fav" }));
    m_start->addPlayer();
    expectMessage(m_start, "83-MaximumNumberOfPlayersReached");
    ScreenShot::save(m_window, "SCStart_four_players");

    // Editing a listed player's tee is kept although the start screen
    // re-reads the round file.
    ASSERT_EQ(firstRound.playerAtIndex(0)->integerProperty(SCRecordKeys::kDeductionIndex), 0);
    m_start->didSelectRow(m_start->playerList(), 0);
    settle();
    completeChain(QString(), 4000, -1, -1);
    settle(300);
    EXPECT_EQ(firstRound.playerAtIndex(0)->integerProperty(SCRecordKeys::kDeductionIndex), 1);

    // Start.
    m_start->startButton()->pressed();
    settle();
    auto *roundScreen = top<SCRoundViewController>();
    ASSERT_TRUE(roundScreen);
    ASSERT_TRUE(firstRound.hasStartedRound());
    EXPECT_TRUE(m_navigation->isNavigationBarHidden());
    // Playing handicaps as the round computed them; Dora's set by hand.
    EXPECT_DOUBLE_EQ(firstRound.pointsForPlayerAtIndex(2, 0).playingHcp, 18);
    EXPECT_LT(firstRound.pointsForPlayerAtIndex(1, 0).playingHcp, 0);

    // Every hole: Anna par, Carl bogey, Dora strikes hole 3, Bert a stroke
    // less than par; statistics for Anna: fairway yes, putts 2.
    for (int step = 0; step < 9; ++step) {
        const qint64 hole = firstRound.currentHole();
        ASSERT_EQ(hole, step + 1);
        SCRoundDataSource *page = roundScreen->dataSource();
        ASSERT_EQ(page->numberOfCards(), 4);
        auto *annaCard = qobject_cast<SCRoundCardCollectionViewCell *>(page->card(0));
        auto *carlCard = qobject_cast<SCRoundCardCollectionViewCell *>(page->card(1));
        auto *doraCard = qobject_cast<SCRoundCardCollectionViewCell *>(page->card(2));
        auto *bertCard = qobject_cast<SCRoundCardCollectionViewCell *>(page->card(3));
        ASSERT_TRUE(annaCard && carlCard && doraCard && bertCard);
        EXPECT_EQ(annaCard->sliderText(), "--");
        annaCard->rightButton()->click();
        carlCard->rightButton()->click();
        carlCard->rightButton()->click();
        if (hole == 3)
            doraCard->leftButton()->click();
        else
            doraCard->rightButton()->click();
        bertCard->rightButton()->click();
        bertCard->leftButton()->click();
        const SCHoleScore a = firstRound.pointsForPlayerAtIndex(0, hole - 1);
        EXPECT_EQ(a.bruttoschlag, a.par) << hole;
        EXPECT_EQ(annaCard->sliderText(), QString::number(int(a.par)));
        const SCHoleScore c = firstRound.pointsForPlayerAtIndex(1, hole - 1);
        EXPECT_EQ(c.bruttoschlag, c.par + 1) << hole;
        const SCHoleScore b = firstRound.pointsForPlayerAtIndex(3, hole - 1);
        EXPECT_EQ(b.bruttoschlag, b.par - 1) << hole;
        if (hole == 3) {
            EXPECT_EQ(doraCard->sliderText(), "X");
            EXPECT_EQ(doraCard->pointTextLabel()->text(), Localization::text("86-TextGestrichen"));
        }
        // Net par scores two points plus the strokes received; the card
        // shows the running total at once.
        EXPECT_EQ(a.point, 2 + a.vorgabewert) << hole;
        EXPECT_TRUE(annaCard->pointsLabel()->text().startsWith(QString::number(int(a.point)))) << hole;
        EXPECT_TRUE(annaCard->stfdLabel()->text().endsWith(
            " " + QString::number(int(firstRound.getTotalPointsForPlayerAtIndex(0)))));

        // Statistics on Anna's card, then back to the score card.
        annaCard->sliderButton()->click();
        settle();
        auto *stats = qobject_cast<SCStatCardCollectionViewCell *>(page->card(0));
        ASSERT_TRUE(stats) << hole;
        stats->leftButton()->click(); // fairway yes
        stats->onStatisticButtonPressed(3);
        settle();
        stats = qobject_cast<SCStatCardCollectionViewCell *>(page->card(0));
        stats->rightButton()->click(); // two putts
        stats->okButton()->click();
        settle();
        EXPECT_FALSE(page->card(0)->isStatisticsCard());
        EXPECT_EQ(qobject_cast<SCRoundCardCollectionViewCell *>(page->card(0))->sliderText(),
            QString::number(int(a.par)));
        EXPECT_EQ(firstRound.pointsForPlayerAtIndex(0, hole - 1).fairway, 1);
        EXPECT_EQ(firstRound.pointsForPlayerAtIndex(0, hole - 1).putts, 2);
        if (hole == 5)
            ScreenShot::save(m_window, "SCRoundViewController_scores");
        roundScreen->nextHole(true);
        settle();
    }
    // Past the last hole in play comes the first again; before the first,
    // the last.
    EXPECT_EQ(firstRound.currentHole(), 1);
    EXPECT_EQ(
        roundScreen->holeNumberLabel()->text(), Localization::text("114-HoleNumber").replace("%@", "1"));
    roundScreen->prevHole(true);
    settle();
    EXPECT_EQ(firstRound.currentHole(), 9);
    // The watch asks for hole 5, then for a hole outside the round.
    roundScreen->didReceiveChangeHoleMessageWithHoleNumber(5);
    settle();
    EXPECT_EQ(firstRound.currentHole(), 5);
    roundScreen->didReceiveChangeHoleMessageWithHoleNumber(14);
    settle();
    EXPECT_EQ(firstRound.currentHole(), 5);

    // Totals against the rule: every hole at net par gives two points plus
    // the strokes received, so Anna has 18 + her playing handicap.
    const double annaPh = firstRound.pointsForPlayerAtIndex(0, 0).playingHcp;
    EXPECT_EQ(firstRound.getTotalPointsForPlayerAtIndex(0), 18 + std::max(0.0, annaPh));
    EXPECT_EQ(firstRound.pointsForPlayerAtIndex(2, 0).overParSum, -9999); // Dora struck a hole

    // Pause: the round stays started; the start screen offers to continue
    // and refuses changes.
    roundScreen->finishRound();
    settle();
    ASSERT_TRUE(roundScreen->finishSheet());
    EXPECT_EQ(roundScreen->finishSheet()->alertTitle(), Localization::text("104-RoundLeave"));
    // The sheet on screen has its four buttons.
    EXPECT_EQ(roundScreen->finishSheet()->view()->findChildren<QAbstractButton *>().size(), 4);
    EXPECT_EQ(roundScreen->finishSheet()->buttonTitles(),
        QStringList({ Localization::text("102-RoundFinish"), Localization::text("103-RoundFinishArchive"),
            Localization::text("101-RoundPause"), Localization::text("130-ButtonNO") }));
    tapAction(roundScreen->finishSheet(), "101-RoundPause");
    settle();
    ASSERT_EQ(m_navigation->topViewController(), m_start.data());
    EXPECT_FALSE(m_navigation->isNavigationBarHidden());
    settle(300);
    EXPECT_EQ(m_start->startButton()->title(), Localization::text("84-RoundContinue"));
    m_start->selectCourse();
    expectMessage(m_start, "80-RoundIsStarted");
    m_start->addPlayer();
    expectMessage(m_start, "80-RoundIsStarted");
    EXPECT_FALSE(m_start->canEditRow(m_start->playerList(), 0));
    m_start->didSelectRow(m_start->playerList(), 0);
    settle();
    EXPECT_EQ(m_navigation->topViewController(), m_start.data());

    // A restart of the app: everything comes back from the round file.
    restartApp();
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    settle(300);
    EXPECT_EQ(m_start->courseLabel()->text(), "Birch 9");
    EXPECT_EQ(m_start->startButton()->title(), Localization::text("84-RoundContinue"));
    ASSERT_EQ(playerNames(), QStringList({ "Anna Berg", "Carl Adams", "Dora Ek", "Bert Fav" }));
    EXPECT_EQ(round.currentHole(), 5);
    EXPECT_EQ(round.getTotalPointsForPlayerAtIndex(0), 18 + std::max(0.0, annaPh));
    m_start->startButton()->pressed();
    settle();
    roundScreen = top<SCRoundViewController>();
    ASSERT_TRUE(roundScreen);
    EXPECT_EQ(round.currentHole(), 5); // continued, strokes not dealt again
    auto *card = qobject_cast<SCRoundCardCollectionViewCell *>(roundScreen->dataSource()->card(0));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->sliderText(), QString::number(int(round.pointsForPlayerAtIndex(0, 4).par)));

    // Finish: the round and its file are gone.
    roundScreen->finishRound();
    settle();
    tapAction(roundScreen->finishSheet(), "102-RoundFinish");
    settle(400);
    EXPECT_EQ(m_navigation->topViewController(), m_start.data());
    EXPECT_FALSE(round.hasActiveRound());
    EXPECT_FALSE(QFile::exists(dataPath("$game$.data")));
    EXPECT_EQ(m_start->courseLabel()->text(), Localization::text("72-NoCourseSelected"));
    EXPECT_EQ(m_start->playerEmptyInfo()->text(), Localization::text("73-NoPlayerSelected"));
}
