#include "AlertController.h"
#include "Clock.h"
#include "MainQueue.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

using Style = AlertAction::Style;

struct IndexCase
{
    const char *name;
    AlertController::Style style;
    QList<QPair<QString, Style>> added;
    QStringList shown;
    int cancelIndex;
    int destructiveIndex;
};

// The order in which the platform lists buttons, and so their indexes.
TEST(AlertControllerTest, ButtonIndexesFollowThePlatformsOrder)
{
    const QList<IndexCase> cases {
        { "two-button alert: cancel at the left", AlertController::Style::Alert,
            { { "Go", Style::Default }, { "Stop", Style::Cancel } }, { "Stop", "Go" }, 0, -1 },
        { "three-button alert: cancel last", AlertController::Style::Alert,
            { { "Stop", Style::Cancel }, { "A", Style::Default }, { "B", Style::Default } },
            { "A", "B", "Stop" }, 2, -1 },
        { "two default buttons keep their order", AlertController::Style::Alert,
            { { "Act", Style::Default }, { "Back", Style::Default } }, { "Act", "Back" }, -1, -1 },
        { "yes/no sheet: destructive first, cancel last", AlertController::Style::ActionSheet,
            { { "No", Style::Cancel }, { "Yes", Style::Destructive } }, { "Yes", "No" }, 1, 0 },
        { "sheet with extra buttons", AlertController::Style::ActionSheet,
            { { "No", Style::Cancel }, { "One", Style::Default }, { "Two", Style::Default } },
            { "One", "Two", "No" }, 2, -1 },
    };
    for (const IndexCase &c : cases) {
        AlertController alert("t", "m", c.style);
        for (const auto &[title, style] : c.added)
            alert.addAction(title, style);
        EXPECT_EQ(alert.buttonTitles(), c.shown) << c.name;
        EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex) << c.name;
        EXPECT_EQ(alert.destructiveButtonIndex(), c.destructiveIndex) << c.name;
    }
}

TEST(AlertControllerTest, ATapRunsOnlyThatButtonsHandlerOnce)
{
    AlertController alert("t", "m", AlertController::Style::ActionSheet);
    QStringList ran;
    alert.addAction("No", Style::Cancel, [&] { ran << "No"; });
    alert.addAction("Yes", Style::Destructive, [&] { ran << "Yes"; });
    alert.tapButton(0);
    alert.tapButton(1);
    EXPECT_EQ(ran, QStringList { "Yes" });
}

TEST(AlertControllerTest, AnAutomaticAlertClosesItselfAfterItsDelay)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    AlertController alert("t", "m");
    int taps = -2;
    QObject::connect(&alert, &AlertController::buttonTapped, [&](int index) { taps = index; });
    alert.dismissAfter(2.0);
    MainQueue::drain();
    clock->advance(1.999);
    MainQueue::drain();
    EXPECT_EQ(taps, -2);
    clock->advance(0.001);
    MainQueue::drain();
    EXPECT_EQ(taps, 0);
    Clock::setCurrent(nullptr);
}

TEST(AlertControllerTest, TextsFromOutsideAreShownAsWrittenNotAsMarkup)
{
    AlertController alert("<b>Club & Co</b>", "<img src=x> 3 < 4");
    alert.addAction("OK", Style::Default);
    auto *title = alert.view()->findChild<QLabel *>("alertTitle");
    auto *message = alert.view()->findChild<QLabel *>("alertMessage");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "<img src=x> 3 < 4");
}

} // namespace
