#include "TestSandbox.h"

#include "Animations.h"
#include "BookItemViewController.h"
#include "ButtonView.h"
#include "DatabaseFactory.h"
#include "GameTypeViewController.h"
#include "ImageView.h"
#include "Localization.h"
#include "NavigationController.h"
#include "ReliefViewController.h"
#include "RulesShell.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "ScreenShot.h"
#include "TabSliderControl.h"
#include "Window.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <climits>

using namespace rulestest;

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QString text(const char *key)
{
    return Localization::text(QString::fromUtf8(key));
}

void sendKey(QWidget *widget, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses Tab where the focus is until the widget has it; false when a round
// of the window's focus chain never reached it.
bool tabTo(QWidget *window, QWidget *target)
{
    for (int step = 0; step < 40 && !target->hasFocus(); ++step) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        sendKey(focus, QEvent::KeyPress, Qt::Key_Tab);
        sendKey(focus, QEvent::KeyRelease, Qt::Key_Tab);
    }
    return target->hasFocus();
}

// The window in front, as a user's click on it makes it.
bool activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    for (int turn = 0; turn < 100 && QApplication::activeWindow() != window; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == window;
}

class ReliefViewControllerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Put back as found: the next test in this process expects it so.
        m_animationsBefore = Animations::enabled();
        Animations::setEnabled(false);
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(2);
        DatabaseFactory &factory = DatabaseFactory::sharedInstance();
        factory.setLegacyImportStarter([](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
        factory.setLanguageProvider([](int) { return 1; });
        factory.changeDBForModule(0, nullptr);
        // The sample 2023 feed: its relief items are h0..h2 and v0..v1, with
        // answers for (v0,h0) yes/rule 12, (v0,h1) no/rule 13, (v1,h0) a
        // rule that is not in the book, (v1,h1) twice (the first in store
        // order counts: yes/rule 20), (v1,h2) yes/4.
        const auto dao = factory.getDaoForModule(0);
        ASSERT_TRUE(fillFrom2023Feed(*dao, Sandbox::resources()));
        for (const QJsonValue combination :
            packagedFeed2023(Sandbox::resources()).value("Combinations").toArray())
            ASSERT_TRUE(dao->createCombination(combination.toObject()));
        Localization::shared().setLanguage(QStringLiteral("en"));
        m_window = std::make_unique<Window>();
    }

    void TearDown() override
    {
        m_window.reset();
        Animations::setEnabled(m_animationsBefore);
        TestSandbox::TearDown();
    }

    ReliefViewController *openFinder()
    {
        auto *home = new GameTypeViewController;
        home->setModule(0);
        auto *navigation = new NavigationController(home);
        m_window->setRootViewController(navigation);
        m_window->makeKeyAndVisible();
        home->view();
        home->showRelief();
        return qobject_cast<ReliefViewController *>(navigation->topViewController());
    }

    static qint64 itemId(TabSliderControl *slider)
    {
        const auto &button = slider->buttons().at(size_t(slider->currentButtonIndex() - 1));
        return std::any_cast<rules::QuickReliefItem>(button->key()).id.value_or(-1);
    }

    void expectEachCaptionOverItsSlider(const QString &language);

    std::unique_ptr<Window> m_window;
    bool m_animationsBefore = true;
};

TEST_F(ReliefViewControllerTest, OpensWithTheAnswerForTheFirstPairAndMovesWithTheArrows)
{
    ReliefViewController *finder = openFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->title(), text("244-ButtonRelief"));
    TabSliderControl *what = finder->horizontalSlider();
    TabSliderControl *where = finder->verticalSlider();
    // h0, h1, h2: a second item with id 1 under another label is the same.
    ASSERT_EQ(what->buttons().size(), 3u);
    ASSERT_EQ(where->buttons().size(), 2u);
    EXPECT_EQ(what->buttons()[0]->title(), text("R23_Axis_h_0"));

    // (v0, h0): yes, rule 12.
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Ja"));
    EXPECT_EQ(finder->resultLabel()->text(), text("276-TextYes"));
    EXPECT_TRUE(finder->showRuleButton()->isVisibleTo(finder->view()));
    EXPECT_TRUE(finder->noResultLabel()->isHidden());
    EXPECT_TRUE(where->previousArrow()->isHidden());
    EXPECT_FALSE(where->nextArrow()->isHidden());
    ScreenShot::save(m_window.get(), QStringLiteral("ReliefViewController"));

    // Next on the horizontal slider: (v0, h1) is a no.
    what->nextArrow()->click();
    EXPECT_EQ(itemId(what), 1);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Nein"));
    EXPECT_EQ(finder->resultLabel()->text(), text("277-TextNo"));
    EXPECT_FALSE(what->previousArrow()->isHidden());

    // Next on the vertical slider keeps h1: (v1, h1) is a yes with rule 20.
    where->nextArrow()->click();
    EXPECT_EQ(itemId(where), 1);
    ASSERT_TRUE(finder->combination());
    EXPECT_EQ(finder->combination()->rule->id, 20);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Ja"));
    EXPECT_TRUE(where->nextArrow()->isHidden());
    where->nextArrow()->click(); // hidden: nothing
    EXPECT_EQ(where->currentButtonIndex(), 2);

    // Back to h0 with v1: the rule named there is not in the book.
    what->previousArrow()->click();
    EXPECT_TRUE(what->previousArrow()->isHidden());
    EXPECT_EQ(finder->resultPictureName(), QString());
    EXPECT_EQ(finder->noResultLabel()->text(), text("UnavailableCombination"));
    EXPECT_FALSE(finder->noResultLabel()->isHidden());
    EXPECT_FALSE(finder->showRuleButton()->isVisibleTo(finder->view()));
    EXPECT_TRUE(finder->resultLabel()->text().isEmpty());
}

// "Where is your ball?" stands over the places (the content's vertical
// items), "What is the problem?" over the problems (its horizontal items).
void ReliefViewControllerTest::expectEachCaptionOverItsSlider(const QString &language)
{
    Localization::shared().setLanguage(language);
    m_window->resize(390, 844);
    ReliefViewController *finder = openFinder();
    ASSERT_NE(finder, nullptr);
    QApplication::processEvents();
    const QList<QWidget *> sliders { finder->verticalSlider(), finder->horizontalSlider() };
    // The slider right below a caption: the nearest whose top is under the
    // caption's bottom.
    const auto sliderUnder = [&](QLabel *caption) {
        const int bottom = caption->mapTo(finder->view(), QPoint(0, caption->height())).y();
        QWidget *nearest = nullptr;
        int distance = INT_MAX;
        for (QWidget *slider : sliders) {
            const int top = slider->mapTo(finder->view(), QPoint(0, 0)).y();
            if (top >= bottom && top - bottom < distance) {
                nearest = slider;
                distance = top - bottom;
            }
        }
        return nearest;
    };
    EXPECT_EQ(finder->whereCaption()->text(), text("247-LabelWhere"));
    EXPECT_EQ(finder->whatCaption()->text(), text("248-LabelWhat"));
    EXPECT_EQ(sliderUnder(finder->whereCaption()), finder->verticalSlider());
    EXPECT_EQ(sliderUnder(finder->whatCaption()), finder->horizontalSlider());
    // A place under "where", a problem under "what".
    EXPECT_EQ(finder->verticalSlider()->buttons()[0]->title(), text("R23_Axis_v_0"));
    EXPECT_EQ(finder->horizontalSlider()->buttons()[0]->title(), text("R23_Axis_h_0"));
    ScreenShot::save(m_window.get(), QStringLiteral("ReliefViewController-%1").arg(language));
    Localization::shared().setLanguage(QStringLiteral("en"));
}

TEST_F(ReliefViewControllerTest, EachCaptionStandsOverTheSliderThatAnswersIt)
{
    expectEachCaptionOverItsSlider(QStringLiteral("en"));
}

TEST_F(ReliefViewControllerTest, EachCaptionStandsOverTheSliderThatAnswersItInGerman)
{
    expectEachCaptionOverItsSlider(QStringLiteral("de"));
}

TEST_F(ReliefViewControllerTest, ASwipeSettlesOnAPageAndTheRuleOpensOnARulePage)
{
    ReliefViewController *finder = openFinder();
    TabSliderControl *what = finder->horizontalSlider();
    QWidget *strip = what->scrollView()->viewport();
    const int page = strip->width();
    ASSERT_GT(page, 50);

    // A swipe to the left of half a page turns to the next page.
    sendMouse(strip, QEvent::MouseButtonPress, QPoint(page - 5, 20));
    sendMouse(strip, QEvent::MouseMove, QPoint(page / 2 - 5, 25));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(page / 2 - 5, 25));
    EXPECT_EQ(what->currentButtonIndex(), 2);
    EXPECT_EQ(what->scrollView()->horizontalScrollBar()->value(), page);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Nein"));
    EXPECT_EQ(what->scrollView()->verticalScrollBar()->value(), 0);

    // A short drag snaps back and stays.
    sendMouse(strip, QEvent::MouseButtonPress, QPoint(50, 20));
    sendMouse(strip, QEvent::MouseMove, QPoint(45, 20));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(45, 20));
    EXPECT_EQ(what->currentButtonIndex(), 2);

    // The show-rule button is a touch view: a touch that ends off it still
    // opens the rule.
    sendMouse(finder->showRuleButton(), QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_TRUE(finder->showRuleButton()->isPressed());
    sendMouse(finder->showRuleButton(), QEvent::MouseButtonRelease, QPoint(-200, 400));
    auto *presented = qobject_cast<NavigationController *>(m_window->topMostViewController());
    ASSERT_NE(presented, nullptr);
    auto *page13 = qobject_cast<BookItemViewController *>(presented->topViewController());
    ASSERT_NE(page13, nullptr);
    page13->view();
    ASSERT_TRUE(page13->shownItem());
    EXPECT_EQ(page13->shownItem()->id, 13);
    EXPECT_EQ(RulesShell::current().supportedOrientationMask(), 30);
}

// Keyboard and screen-reader users open the rule too: Tab reaches the
// show-rule button, which is named by its text, marks its focus only when
// the keyboard gave it, and opens the rule on Space (let go) and Return.
TEST_F(ReliefViewControllerTest, TheShowRuleButtonWorksFromTheKeyboard)
{
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QString::fromUtf8(language));
        ReliefViewController *finder = openFinder();
        ASSERT_TRUE(activate(m_window.get()));
        ButtonView *button = finder->showRuleButton();
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->accessibleName(), text("252-ButtonShowRule"));
        EXPECT_FALSE(button->accessibleName().isEmpty());

        // Focus that a mouse gave draws nothing more (the screen gave its
        // first control the keys when it appeared: they go first).
        if (QWidget *focus = m_window->focusWidget())
            focus->clearFocus();
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_FALSE(button->showsFocusMark());
        EXPECT_EQ(button->grab().toImage(), unfocused);
        button->clearFocus();

        ASSERT_TRUE(tabTo(m_window.get(), button));
        EXPECT_TRUE(button->showsFocusMark());
        EXPECT_NE(button->grab().toImage(), unfocused);
        ScreenShot::save(m_window.get(),
            QStringLiteral("ReliefViewController-KeyboardFocus%1")
                .arg(QString::fromUtf8(language) == QLatin1String("de") ? QStringLiteral("-de") : QString()));

        // Space clicks when it is let go; (v0, h0) governs rule 12.
        sendKey(button, QEvent::KeyPress, Qt::Key_Space);
        EXPECT_EQ(m_window->topMostViewController(), finder->navigationController());
        sendKey(button, QEvent::KeyRelease, Qt::Key_Space);
        auto *presented = qobject_cast<NavigationController *>(m_window->topMostViewController());
        ASSERT_NE(presented, nullptr);
        auto *page = qobject_cast<BookItemViewController *>(presented->topViewController());
        ASSERT_NE(page, nullptr);
        page->view();
        ASSERT_TRUE(page->shownItem());
        EXPECT_EQ(page->shownItem()->id, 12);
        presented->dismissViewController(false);
        ASSERT_EQ(m_window->topMostViewController(), finder->navigationController());

        // Return clicks at once.
        ASSERT_TRUE(activate(m_window.get()));
        ASSERT_TRUE(tabTo(m_window.get(), button));
        sendKey(button, QEvent::KeyPress, Qt::Key_Return);
        EXPECT_NE(qobject_cast<NavigationController *>(m_window->topMostViewController()), nullptr);
        EXPECT_NE(m_window->topMostViewController(), finder->navigationController());
        m_window->topMostViewController()->dismissViewController(false);
    }
}

// The rules home's three rule-book buttons take their touches through a
// touch view: that view is the Tab key's stop, named by the button's title,
// and Return on it opens what a touch opens.
TEST_F(ReliefViewControllerTest, TheRulesHomeButtonsWorkFromTheKeyboard)
{
    const struct
    {
        int tag;
        const char *key;
    } buttons[] = { { 1, "242-ButtonStrokePlay" }, { 2, "243-ButtonMatchPlay" }, { 3, "244-ButtonRelief" } };
    for (const QString &language : { QStringLiteral("en"), QStringLiteral("de") }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        auto *home = new GameTypeViewController;
        home->setModule(0);
        auto *navigation = new NavigationController(home);
        m_window->setRootViewController(navigation);
        m_window->makeKeyAndVisible();
        home->view();
        ASSERT_TRUE(activate(m_window.get()));
        ButtonView *previous = nullptr;
        for (const auto &expected : buttons) {
            ButtonView *touch = home->touchView(expected.tag);
            ASSERT_NE(touch, nullptr);
            EXPECT_EQ(touch->accessibleName(), text(expected.key));
            EXPECT_FALSE(touch->accessibleName().isEmpty());
            // The button beneath is no second stop of the Tab key.
            EXPECT_EQ(touch->parentWidget()->focusPolicy(), Qt::NoFocus);
            ASSERT_TRUE(tabTo(m_window.get(), touch)) << expected.key;
            EXPECT_TRUE(touch->showsFocusMark());
            // In the order shown, one Tab from the one before.
            if (previous) {
                previous->setFocus(Qt::TabFocusReason);
                sendKey(previous, QEvent::KeyPress, Qt::Key_Tab);
                EXPECT_TRUE(touch->hasFocus()) << expected.key;
            }
            previous = touch;
        }
        ScreenShot::save(m_window.get(),
            QStringLiteral("GameTypeViewController-KeyboardFocus")
                + (language == QLatin1String("de") ? QStringLiteral("-de") : QString()));
        sendKey(home->touchView(3), QEvent::KeyPress, Qt::Key_Return);
        EXPECT_NE(qobject_cast<ReliefViewController *>(navigation->topViewController()), nullptr);
    }
}

TEST_F(ReliefViewControllerTest, AnEmptyStoreGivesEmptySlidersAndTheUnavailableAnswer)
{
    Localization::shared().setLanguage(QStringLiteral("de"));
    // Without relief items and combinations.
    DatabaseFactory::sharedInstance().getDaoForModule(0)->clearCombinations();
    auto *finder = new ReliefViewController;
    finder->setModule(0);
    m_window->setRootViewController(new NavigationController(finder));
    m_window->makeKeyAndVisible();
    finder->view();
    EXPECT_TRUE(finder->horizontalSlider()->buttons().empty());
    EXPECT_TRUE(finder->verticalSlider()->buttons().empty());
    EXPECT_EQ(finder->noResultLabel()->text(), text("UnavailableCombination"));
    EXPECT_FALSE(finder->showRuleButton()->isVisibleTo(finder->view()));
    ScreenShot::save(m_window.get(), QStringLiteral("ReliefViewController-de"));
}

} // namespace
