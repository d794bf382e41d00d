/*
 * Checks a three-minute countdown that keeps its end date, and while paused a pause date, in
 * UserDefaults. A ManualClock set as the current Clock makes time move only when a test sets or
 * advances it. The tests pin down the shown time, when the timer is due, how a pause shifts the
 * end, and that a new timer clears stored dates.
 */
#include "BallSearchTimer.h"

#include "Clock.h"
#include "TestSandbox.h"
#include "UserDefaults.h"

#include <memory>

namespace {

class BallSearchTimerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Set before any timer is built, so start() and every later read use this time.
        m_clock = std::make_shared<ManualClock>();
        Clock::setCurrent(m_clock);
    }
    void TearDown() override
    {
        // Cleared so that later tests do not see this test's clock.
        Clock::setCurrent(nullptr);
        TestSandbox::TearDown();
    }

    QDateTime endDate() const
    {
        return UserDefaults::standard().objectForKey(BallSearchTimer::kTimerEndDate).toDateTime();
    }

    std::shared_ptr<ManualClock> m_clock;
};

TEST_F(BallSearchTimerTest, CountsThreeMinutesFromTwoFiftyNineAndIsDueAtTheEnd)
{
    BallSearchTimer timer;
    EXPECT_EQ(timer.displayText(), QStringLiteral("03:00"));
    timer.start();
    EXPECT_EQ(timer.displayText(), QStringLiteral("02:59"));
    EXPECT_EQ(endDate(), m_clock->currentDateTime().addSecs(180));
    struct Step
    {
        double at;
        const char *shown;
    };
    // Seconds after the start and what a tick then shows.
    const Step steps[] = { { 0.5, "02:59" }, { 1, "02:58" }, { 59, "02:00" }, { 60, "01:59" }, { 119.9, "01:00" },
        { 120, "00:59" }, { 179, "00:00" }, { 179.99, "00:00" } };
    // The steps fit "remaining seconds rounded up, less one": at 119.9 s, 60.1 remain, which
    // rounds up to 61 and shows as 01:00.
    const QDateTime start = m_clock->currentDateTime();
    for (const Step &step : steps) {
        m_clock->set(start.addMSecs(qint64(step.at * 1000)));
        EXPECT_EQ(timer.displayText(), QLatin1String(step.shown)) << step.at;
        EXPECT_FALSE(timer.isDue()) << step.at;
    }
    // Due only once the stored end, start plus 180 s, is reached.
    m_clock->set(start.addSecs(180));
    EXPECT_TRUE(timer.isDue());
}

TEST_F(BallSearchTimerTest, APauseMovesTheEndLaterAndTheDisplayGoesOnWhereItStopped)
{
    BallSearchTimer timer;
    timer.start();
    const QDateTime end = endDate();
    m_clock->advance(89.5); // shows 01:30
    EXPECT_EQ(timer.displayText(), QStringLiteral("01:30"));
    timer.pause();
    m_clock->advance(40);
    EXPECT_EQ(timer.displayText(), QStringLiteral("01:30"));
    EXPECT_FALSE(timer.isDue());
    timer.resume();
    EXPECT_EQ(timer.displayText(), QStringLiteral("01:30"));
    // The stored end moves by exactly the 40 paused seconds.
    EXPECT_EQ(endDate(), end.addSecs(40));
    EXPECT_FALSE(UserDefaults::standard().objectForKey(BallSearchTimer::kTimerPauseDate).isValid());
}

TEST_F(BallSearchTimerTest, TimeAwayIsCountedAndCancelStartsAgainAtTwoFiftyNine)
{
    BallSearchTimer timer;
    timer.start();
    m_clock->advance(9.5); // 02:50
    m_clock->advance(100); // away
    EXPECT_EQ(timer.displayText(), QStringLiteral("01:10"));
    // 70.5 s remain here: 01:10 is shown while secondsLeft gives 71.
    EXPECT_NEAR(timer.secondsLeft(), 71, 0.01);

    timer.pause();
    timer.cancel();
    EXPECT_EQ(timer.displayText(), QStringLiteral("03:00"));
    EXPECT_FALSE(endDate().isValid());
    timer.start();
    EXPECT_EQ(timer.displayText(), QStringLiteral("02:59"));
}

TEST_F(BallSearchTimerTest, ANewTimerDropsACountdownLeftByAnEarlierRun)
{
    // Dates as an earlier timer would leave them; building a new timer removes both.
    UserDefaults::standard().setObject(m_clock->currentDateTime().addSecs(60), BallSearchTimer::kTimerEndDate);
    UserDefaults::standard().setObject(m_clock->currentDateTime(), BallSearchTimer::kTimerPauseDate);
    BallSearchTimer timer;
    EXPECT_FALSE(endDate().isValid());
    EXPECT_FALSE(UserDefaults::standard().objectForKey(BallSearchTimer::kTimerPauseDate).isValid());
    timer.start();
    EXPECT_EQ(timer.displayText(), QStringLiteral("02:59"));
}

} // namespace
