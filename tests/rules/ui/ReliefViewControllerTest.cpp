#include "TestSandbox.h"

#include "Animations.h"
#include "BookItemViewController.h"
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

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>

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

class ReliefViewControllerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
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
        for (const QJsonValue combination : packagedFeed2023(Sandbox::resources()).value("Combinations").toArray())
            ASSERT_TRUE(dao->createCombination(combination.toObject()));
        Localization::shared().setLanguage(QStringLiteral("en"));
        m_window = std::make_unique<Window>();
    }

    void TearDown() override
    {
        m_window.reset();
        Animations::setEnabled(true);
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

    std::unique_ptr<Window> m_window;
};

TEST_F(ReliefViewControllerTest, OpensWithTheAnswerForTheFirstPairAndMovesWithTheArrows)
{
    ReliefViewController *finder = openFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->title(), text("244-ButtonRelief"));
    TabSliderControl *where = finder->horizontalSlider();
    TabSliderControl *what = finder->verticalSlider();
    // h0, h1, h2: a second item with id 1 under another label is the same.
    ASSERT_EQ(where->buttons().size(), 3u);
    ASSERT_EQ(what->buttons().size(), 2u);
    EXPECT_EQ(where->buttons()[0]->title(), text("R23_Axis_h_0"));

    // (v0, h0): yes, rule 12.
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Ja"));
    EXPECT_EQ(finder->resultLabel()->text(), text("276-TextYes"));
    EXPECT_TRUE(finder->showRuleButton()->isVisibleTo(finder->view()));
    EXPECT_TRUE(finder->noResultLabel()->isHidden());
    EXPECT_TRUE(where->previousArrow()->isHidden());
    EXPECT_FALSE(where->nextArrow()->isHidden());
    ScreenShot::save(m_window.get(), QStringLiteral("ReliefViewController"));

    // Next on the horizontal slider: (v0, h1) is a no.
    where->nextArrow()->click();
    EXPECT_EQ(itemId(where), 1);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Nein"));
    EXPECT_EQ(finder->resultLabel()->text(), text("277-TextNo"));
    EXPECT_FALSE(where->previousArrow()->isHidden());

    // Next on the vertical slider keeps h1: (v1, h1) is a yes with rule 20.
    what->nextArrow()->click();
    EXPECT_EQ(itemId(what), 1);
    ASSERT_TRUE(finder->combination());
    EXPECT_EQ(finder->combination()->rule->id, 20);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Ja"));
    EXPECT_TRUE(what->nextArrow()->isHidden());
    what->nextArrow()->click(); // hidden: nothing
    EXPECT_EQ(what->currentButtonIndex(), 2);

    // Back to h0 with v1: the rule named there is not in the book.
    where->previousArrow()->click();
    EXPECT_TRUE(where->previousArrow()->isHidden());
    EXPECT_EQ(finder->resultPictureName(), QString());
    EXPECT_EQ(finder->noResultLabel()->text(), text("UnavailableCombination"));
    EXPECT_FALSE(finder->noResultLabel()->isHidden());
    EXPECT_FALSE(finder->showRuleButton()->isVisibleTo(finder->view()));
    EXPECT_TRUE(finder->resultLabel()->text().isEmpty());
}

TEST_F(ReliefViewControllerTest, ASwipeSettlesOnAPageAndTheRuleOpensOnARulePage)
{
    ReliefViewController *finder = openFinder();
    TabSliderControl *where = finder->horizontalSlider();
    QWidget *strip = where->scrollView()->viewport();
    const int page = strip->width();
    ASSERT_GT(page, 50);

    // A swipe to the left of half a page turns to the next page.
    sendMouse(strip, QEvent::MouseButtonPress, QPoint(page - 5, 20));
    sendMouse(strip, QEvent::MouseMove, QPoint(page / 2 - 5, 25));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(page / 2 - 5, 25));
    EXPECT_EQ(where->currentButtonIndex(), 2);
    EXPECT_EQ(where->scrollView()->horizontalScrollBar()->value(), page);
    EXPECT_EQ(finder->resultPictureName(), QStringLiteral("Nein"));
    EXPECT_EQ(where->scrollView()->verticalScrollBar()->value(), 0);

    // A short drag snaps back and stays.
    sendMouse(strip, QEvent::MouseButtonPress, QPoint(50, 20));
    sendMouse(strip, QEvent::MouseMove, QPoint(45, 20));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(45, 20));
    EXPECT_EQ(where->currentButtonIndex(), 2);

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
