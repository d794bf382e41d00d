#include "TestSandbox.h"

#include "AppToolbar.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "GameTypeViewController.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RulesShell.h"
#include "Window.h"

#include <QApplication>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// Which way a light arrow drawn in the area points: +1 right, -1 left, 0
// none. Its tip (the ink of the middle rows) lies beyond its tail (the ink
// of the top and bottom rows).
int pointing(const QImage &image, const QRect &area)
{
    double tipX = 0, tailX = 0;
    int tip = 0, tail = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool middle = std::abs(y - area.center().y()) <= area.height() / 6;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                continue;
            (middle ? tipX : tailX) += x;
            ++(middle ? tip : tail);
        }
    }
    if (!tip || !tail)
        return 0;
    return tipX / tip > tailX / tail ? 1 : -1;
}

} // namespace

TEST(AppToolbarTest, LayoutFollowsOrientationModuleAndPageTurns)
{
    AppToolbar bar;
    bar.resize(390, 90);
    // Portrait, rules, after a page turn: next 16 from the right, segment
    // 25 below the centre.
    bar.adjustToobar(false);
    EXPECT_EQ(bar.nextInset(), 16);
    EXPECT_EQ(bar.segmentOffset(), 25);
    EXPECT_EQ(bar.backInset(), 16);
    EXPECT_TRUE(bar.isSegmentVisible());
    // Turned to landscape: 48 until the next page turn sets it back.
    bar.setLandscape(true);
    bar.changeSubviewsLayout(false);
    EXPECT_EQ(bar.nextInset(), 48);
    EXPECT_EQ(bar.backInset(), 48);
    EXPECT_EQ(bar.segmentOffset(), 0);
    bar.adjustToobar(false);
    EXPECT_EQ(bar.nextInset(), 16);

    // Tips: no segment; next 48 from the right, 25 below the centre in
    // portrait and on the centre in landscape.
    bar.setLandscape(false);
    bar.adjustToobar(true);
    EXPECT_FALSE(bar.isSegmentVisible());
    EXPECT_EQ(bar.nextInset(), 48);
    EXPECT_EQ(bar.nextOffset(), 25);
    bar.setLandscape(true);
    bar.changeSubviewsLayout(true);
    EXPECT_EQ(bar.nextOffset(), 0);
    EXPECT_EQ(bar.nextInset(), 48);
}

TEST(AppToolbarTest, ButtonsAndSegmentReachTheOwner)
{
    AppToolbar bar;
    QStringList heard;
    QObject::connect(&bar, &AppToolbar::back, [&] { heard << "back"; });
    QObject::connect(&bar, &AppToolbar::prev, [&] { heard << "prev"; });
    QObject::connect(&bar, &AppToolbar::next, [&] { heard << "next"; });
    QObject::connect(
        &bar, &AppToolbar::segmentChanged, [&](int segment) { heard << QString::number(segment); });
    EXPECT_EQ(bar.gameTypeSegment(), 1); // match play at first
    bar.backAction();
    bar.prevAction();
    bar.nextAction();
    bar.selectSegment(0);
    EXPECT_EQ(heard, (QStringList { "back", "prev", "next", "0" }));
    EXPECT_EQ(bar.gameTypeSegment(), 0);
    // Set from outside: no signal.
    bar.setGameTypeSegment(1);
    EXPECT_EQ(heard.size(), 4);
}

// The next arrow stands at the right and points right, the previous arrow
// left of it points left.
TEST(AppToolbarTest, TheNextArrowPointsRightAndStandsRightOfThePreviousOne)
{
    AppToolbar bar;
    bar.resize(390, 90);
    bar.setRuleBar(0);
    bar.adjustToobar(false);
    bar.show();
    QApplication::processEvents();
    const QImage shown = bar.grab().toImage();
    EXPECT_GT(bar.nextButton()->x(), bar.prevButton()->x());
    EXPECT_EQ(pointing(shown, bar.nextButton()->geometry()), 1);
    EXPECT_EQ(pointing(shown, bar.prevButton()->geometry()), -1);
}

class GameTypeDateTest : public TestSandbox
{
};

TEST_F(GameTypeDateTest, NewsButtonOnlyUntilTheEndOfJuly2016)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    struct Case
    {
        QDate date;
        bool news;
    };
    for (const Case &c : { Case { { 2016, 7, 31 }, true }, Case { { 2016, 8, 1 }, false },
             Case { { 2015, 1, 1 }, true }, Case { { 2026, 12, 14 }, false } }) {
        clock->set(QDateTime(c.date, QTime(12, 0)));
        EXPECT_EQ(GameTypeViewController::checkValidDateforAlert(), c.news)
            << c.date.toString().toStdString();
        GameTypeViewController home;
        NavigationController navigation(&home);
        navigation.view();
        home.view();
        EXPECT_EQ(home.navigationItem()->leftBarButtonItems().size(), c.news ? 1 : 0);
        // The settings button only where the app offers only the rules.
        EXPECT_TRUE(home.navigationItem()->rightBarButtonItems().isEmpty());
        navigation.setViewControllers({});
    }
    Clock::setCurrent(nullptr);
}

// Where the app offers only the rules, the home screen's settings button
// pushes the settings screen; until the end of July 2016 its news button
// presents the news.
TEST_F(GameTypeDateTest, SettingsAndNewsButtonsOpenTheirScreens)
{
    class RulesOnly : public RulesShell
    {
    public:
        bool isSuiteAvailableInCountry() const override { return false; }
        ViewController *makeSettingsScreen() override { return settings = new ViewController; }
        ViewController *makeNewsScreen() override { return news = new ViewController; }
        QPointer<ViewController> settings;
        QPointer<ViewController> news;
    } shell;
    RulesShell::install(&shell);
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    clock->set(QDateTime(QDate(2016, 7, 1), QTime(12, 0)));
    {
        Window window;
        auto *home = new GameTypeViewController;
        home->setModule(0);
        auto *navigation = new NavigationController(home);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        const QList<BarButtonItem *> right = home->navigationItem()->rightBarButtonItems();
        const QList<BarButtonItem *> left = home->navigationItem()->leftBarButtonItems();
        ASSERT_EQ(right.size(), 1);
        ASSERT_EQ(left.size(), 1);
        left.front()->trigger();
        ASSERT_FALSE(shell.news.isNull());
        EXPECT_EQ(window.topMostViewController(), shell.news);
        shell.news->dismissViewController(false);
        ASSERT_EQ(window.topMostViewController(), navigation);
        right.front()->trigger();
        ASSERT_FALSE(shell.settings.isNull());
        EXPECT_EQ(navigation->topViewController(), shell.settings);
    }
    Clock::setCurrent(nullptr);
    RulesShell::install(nullptr);
}
