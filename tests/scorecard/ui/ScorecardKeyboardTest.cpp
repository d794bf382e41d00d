// The scorecard played with the keyboard alone, as a user without a mouse
// does: Tab to a control (a frame marks it), Space or Return to press it,
// the arrow keys to turn a handicap wheel, Return for a form's Next, Escape
// to go back. Two players are added and play a hole.

#include "ScorecardScreensSupport.h"

#include "../CourseFixture.h"
#include "Button.h"
#include "FocusMarkedButton.h"
#include "KeyEvents.h"
#include "Label.h"
#include "SCAdressBookVC.h"
#include "SCExactHandicapSettings.h"
#include "SCHandicapPlayerSettings1VC.h"
#include "SCPlayerDiscountVC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCPlayerSettingsVC.h"
#include "SCRecordKeys.h"
#include "SCRoundCardCollectionViewCell.h"
#include "SCRoundDC.h"
#include "SCRoundDataSource.h"
#include "SCRoundViewController.h"
#include "SCStatCardCollectionViewCell.h"
#include "SCWheelView.h"
#include "ScreenContrast.h"
#include "TableView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

const QString kMen = QStringLiteral("MITTLERE_ABSCHLAEGE_HERREN");

} // namespace

class ScorecardKeyboardTest : public TestSandbox, public ScorecardScreenTest
{
protected:
    void TearDown() override
    {
        closeTab();
        Localization::shared().setLanguage("en");
        TestSandbox::TearDown();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        KeyEvents::press(m_window, key, modifiers);
        settle();
    }

    QWidget *focus() const { return m_window->focusWidget(); }

    bool tabTo(const std::function<bool(QWidget *)> &wanted, bool back = false)
    {
        const bool reached = KeyEvents::tabTo(m_window, wanted, back);
        settle();
        return reached;
    }
    bool tabTo(QWidget *control, bool back = false)
    {
        return tabTo([control](QWidget *w) { return w == control; }, back);
    }
    // The focused control shows the keyboard's focus mark.
    bool marked() const
    {
        auto *button = qobject_cast<Button *>(focus());
        return button && button->showsFocusMark();
    }
    // The control with the keys shows a focus frame that stands out on the
    // drawn screen.
    bool framedOnScreen() const
    {
        const std::optional<ScreenContrast::FocusFrame> frame
            = ScreenContrast::measureFocusFrame(m_window, m_window->grab().toImage());
        return frame && frame->standingOut >= frame->needed
            && frame->area.intersects(QRect(focus()->mapTo(m_window, QPoint()), focus()->size()));
    }
    // The focused button of an alert shows its frame.
    bool framed() const
    {
        auto *button = dynamic_cast<FocusMarkedButton<QPushButton> *>(focus());
        return button && button->showsFocusMark();
    }

    // The add-player sheet's entry for typing a name, from the keyboard.
    void addPlayerByKeys(const QString &name, int wholeRows, int tenthRows)
    {
        ASSERT_TRUE(tabTo(m_start->view()->findChild<Button *>("addPlayerButton")));
        EXPECT_TRUE(marked());
        key(Qt::Key_Space);
        AlertController *sheet = m_start->addPlayerSheet();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->buttonTitles().mid(0, 3),
            (QStringList { Localization::text("75-PlayerFromFavorites"),
                Localization::text("76-PlayerFromAdressbook"), Localization::text("77-PlayerFromInput") }));
        // The first Tab frames the first entry, the arrows go on from it,
        // and Return presses the framed one: "Enter name".
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), sheet->buttons().at(0));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_EQ(focus(), sheet->buttons().at(2));
        EXPECT_TRUE(framed());
        if (wholeRows == 4)
            ScreenShot::save(
                m_window, "SCStart_AddPlayerSheet_keyboard_" + Localization::shared().language());
        key(Qt::Key_Return);
        settle();
        auto *form = top<SCPlayerSettingsVC>();
        ASSERT_TRUE(form);
        // The empty form gives its field the keys, framed; Return is its
        // Next.
        ASSERT_EQ(focus(), form->playerName());
        EXPECT_TRUE(framedOnScreen()) << "the name field opens without a frame";
        if (wholeRows == 4)
            ScreenShot::save(m_window, "SCPlayerSettings_keyboard_" + Localization::shared().language());
        KeyEvents::type(m_window, name);
        key(Qt::Key_Return);
        auto *tees = top<SCPlayerDiscountVC>();
        ASSERT_TRUE(tees) << "Return did not press Next";
        ASSERT_FALSE(tees->teeButtons().isEmpty());
        ASSERT_TRUE(tabTo(tees->teeButtons().first()));
        EXPECT_TRUE(marked());
        key(Qt::Key_Return);
        auto *index = top<SCExactHandicapSettings>();
        ASSERT_TRUE(index);
        settle(100);
        // The wheels turn with the arrow keys once Tab reached them; the
        // focus frame on the wheel stands out from the face it is drawn
        // over.
        ASSERT_TRUE(tabTo(index->wholeWheel()));
        for (int i = 0; i < wholeRows; ++i)
            key(Qt::Key_Down);
        const std::optional<ScreenContrast::FocusFrame> frame
            = ScreenContrast::measureFocusFrame(m_window, m_window->grab().toImage());
        ASSERT_TRUE(frame) << "no focus frame on the wheel";
        EXPECT_GE(frame->standingOut, frame->needed);
        EXPECT_TRUE(frame->area.intersects(
            QRect(index->wholeWheel()->mapTo(m_window, QPoint()), index->wholeWheel()->size())));
        if (wholeRows == 4)
            ScreenShot::save(
                m_window, "SCExactHandicapSettings_keyboard_" + Localization::shared().language());
        ASSERT_TRUE(tabTo(index->tenthWheel()));
        for (int i = 0; i < tenthRows; ++i)
            key(Qt::Key_Down);
        EXPECT_EQ(index->wholeWheel()->selectedRow(), wholeRows);
        EXPECT_EQ(index->tenthWheel()->selectedRow(), tenthRows);
        key(Qt::Key_Return);
        auto *playing = top<SCHandicapPlayerSettings1VC>();
        ASSERT_TRUE(playing) << "Return on a wheel did not press Next";
        settle(100);
        // The playing handicap opens with its Next framed, which Return
        // presses.
        EXPECT_EQ(focus(), playing->view()->findChild<Button *>("btnNext"));
        EXPECT_TRUE(framedOnScreen()) << "the playing handicap opens without a frame";
        if (wholeRows == 4)
            ScreenShot::save(
                m_window, "SCHandicapPlayerSettings1_keyboard_" + Localization::shared().language());
        key(Qt::Key_Return);
        ASSERT_EQ(m_navigation->topViewController(), m_start.data());
        settle(300);
        // Back on the start screen the keys are on its first control,
        // framed: Return acts at once, without a Tab first.
        EXPECT_EQ(focus(), m_start->view()->findChild<Button *>("courseButton"));
        EXPECT_TRUE(marked());
    }
};

// The contacts list takes the arrow keys as soon as it appears: its first
// contact is framed, Down frames the second, Return chooses it.
TEST_F(ScorecardKeyboardTest, TheContactsListTakesTheArrowKeysWhenItAppears)
{
    ASSERT_TRUE(useTeamContacts(root()));
    CourseFixture::writeScorecard(
        "77", { CourseFixture::tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
    CourseFixture::writeClub("7", "Fixture Golf Club");
    SCRoundDC::sharedInstanceOf().addCourse(CourseFixture::courseRecord("77", "7", "Fixture Course"));
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        openTab();
        ASSERT_TRUE(KeyEvents::activate(m_window));
        ASSERT_TRUE(tabTo(m_start->view()->findChild<Button *>("addPlayerButton")));
        key(Qt::Key_Space);
        AlertController *sheet = m_start->addPlayerSheet();
        ASSERT_TRUE(sheet);
        const int entry = int(sheet->buttonTitles().indexOf(Localization::text("76-PlayerFromAdressbook")));
        ASSERT_GE(entry, 0);
        key(Qt::Key_Tab);
        for (int i = 0; i < entry; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return);
        auto *book = top<SCAdressBookVC>();
        ASSERT_TRUE(book);
        ASSERT_TRUE(waitUntil([&] { return book->peoplePicker() != nullptr; }));
        // The keys came with the screen: the first contact is framed.
        TableView *list = book->peoplePicker()->list();
        EXPECT_EQ(focus(), list);
        EXPECT_EQ(list->currentRow(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 1);
        ScreenShot::save(m_window, "SCAdressBook_keyboard_" + language);
        key(Qt::Key_Return);
        auto *form = top<SCPlayerSettingsVC>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->playerName()->text(), "Carl Adams");
        closeTab();
    }
}

TEST_F(ScorecardKeyboardTest, TwoPlayersPlayAHoleWithKeysOnly)
{
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        CourseFixture::writeScorecard(
            "77", { CourseFixture::tee(kMen, "Yellow", CourseFixture::holes(9, 1, 9)) });
        CourseFixture::writeClub("7", "Fixture Golf Club");
        SCRoundDC &round = SCRoundDC::sharedInstanceOf();
        round.addCourse(CourseFixture::courseRecord("77", "7", "Fixture Course"));
        // A favourite player: the add-player sheet then offers all three ways.
        if (SCPlayerFavoritesDC::sharedInstanceOf().numberOfRecords() == 0)
            SCPlayerFavoritesDC::sharedInstanceOf().addRecord(CourseFixture::player("Eva Lund", 0, 20.0));
        openTab();
        ASSERT_TRUE(KeyEvents::activate(m_window));

        // Rows "0" and ".0", then "18" and ".4".
        addPlayerByKeys("Anna Berg", 4, 0);
        addPlayerByKeys("Carl Adams", 22, 4);
        ASSERT_EQ(round.players().size(), 2u);
        EXPECT_EQ(round.playerAtIndex(0)->stringProperty(SCRecordKeys::kName), "Anna Berg");
        EXPECT_NEAR(round.playerAtIndex(1)->doubleProperty(SCRecordKeys::kHandicap), 18.4, 1e-6);

        ASSERT_TRUE(tabTo(m_start->startButton()));
        key(Qt::Key_Return);
        auto *screen = top<SCRoundViewController>();
        ASSERT_TRUE(screen);
        const qint64 hole = round.currentHole();
        const auto card = [&](int i) { return screen->dataSource()->card(i); };
        const auto scoreCard = [&](int i) { return qobject_cast<SCRoundCardCollectionViewCell *>(card(i)); };
        ASSERT_TRUE(scoreCard(0) && scoreCard(1));

        // Anna: "+" enters par. Carl: par, then as many more as give him one
        // point (two for a net par, one less for each stroke over it).
        ASSERT_TRUE(tabTo(scoreCard(0)->rightButton()));
        EXPECT_TRUE(marked()) << "no frame on the card's \"+\"";
        key(Qt::Key_Space);
        ASSERT_TRUE(tabTo(scoreCard(1)->rightButton()));
        key(Qt::Key_Return);
        const SCHoleScore carl = round.pointsForPlayerAtIndex(1, hole - 1);
        for (int i = 0; i < int(carl.vorgabewert) + 1; ++i)
            key(Qt::Key_Space);
        const SCHoleScore anna = round.pointsForPlayerAtIndex(0, hole - 1);
        EXPECT_EQ(anna.bruttoschlag, anna.par);
        const SCHoleScore carlNow = round.pointsForPlayerAtIndex(1, hole - 1);
        EXPECT_EQ(carlNow.bruttoschlag, carl.par + carl.vorgabewert + 1);
        ASSERT_EQ(carlNow.point, 1);
        // "1 Punkt", "2 Punkte": the word's form follows the count.
        EXPECT_EQ(scoreCard(1)->pointsLabel()->text(), "1 " + QString(language == "de" ? "Punkt" : "Point"));
        EXPECT_EQ(scoreCard(0)->pointsLabel()->text(),
            QString::number(int(anna.point)) + " "
                + Localization::plural("298-ScorecardPunkte", qint64(anna.point)));

        // Anna's statistics: back to her score, Return opens the statistics
        // card with the keys on its fairway; "Yes", then OK brings the score
        // card back with the keys on the score.
        ASSERT_TRUE(tabTo(scoreCard(0)->sliderButton(), true));
        key(Qt::Key_Return);
        auto *stats = qobject_cast<SCStatCardCollectionViewCell *>(card(0));
        ASSERT_TRUE(stats);
        EXPECT_EQ(focus(), stats->statisticButton(0));
        EXPECT_TRUE(marked());
        ASSERT_TRUE(tabTo(stats->leftButton()));
        key(Qt::Key_Space);
        EXPECT_EQ(round.pointsForPlayerAtIndex(0, hole - 1).fairway, 1);
        ASSERT_TRUE(tabTo(stats->okButton()));
        key(Qt::Key_Return);
        ASSERT_TRUE(scoreCard(0));
        EXPECT_EQ(focus(), scoreCard(0)->sliderButton());
        EXPECT_TRUE(marked());
        ScreenShot::save(m_window, "SCRoundViewController_keyboard_" + language);

        // Escape opens the finish sheet, and Escape closes it again; the
        // first arrow frames its first entry, and Return presses the framed
        // one, not the first.
        key(Qt::Key_Escape);
        ASSERT_TRUE(screen->finishSheet());
        EXPECT_TRUE(alertOver(screen));
        key(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return alertOver(screen) == nullptr; }));
        EXPECT_EQ(top<SCRoundViewController>(), screen);
        key(Qt::Key_Escape);
        AlertController *leave = screen->finishSheet();
        ASSERT_TRUE(leave);
        key(Qt::Key_Down);
        EXPECT_EQ(focus(), leave->buttons().at(0));
        EXPECT_TRUE(framed());
        key(Qt::Key_Up);
        EXPECT_EQ(focus(), leave->buttons().last()) << "round the sheet to its cancel button";
        ScreenShot::save(m_window, "SCRoundViewController_LeaveSheet_keyboard_" + language);
        key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return alertOver(screen) == nullptr; }));
        EXPECT_EQ(top<SCRoundViewController>(), screen) << "Return pressed another entry";
        EXPECT_TRUE(round.hasStartedRound());

        // The tool bar's arrow goes on to the next hole.
        ASSERT_TRUE(tabTo([](QWidget *w) { return w->objectName() == "nextBarButtonItem"; }));
        EXPECT_TRUE(marked());
        key(Qt::Key_Return);
        EXPECT_EQ(round.currentHole(), hole + 1);
        EXPECT_EQ(round.pointsForPlayerAtIndex(0, hole - 1).bruttoschlag, anna.par);

        // The next language starts from an empty round.
        round.finishRound();
        closeTab();
    }
}
