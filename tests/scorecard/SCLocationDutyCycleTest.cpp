/*
 * Tests SCLocationDutyCycle, which switches a position source on and off while a round runs: begin
 * starts the source and hands it the screen as delegate, a fix leads to a delayed stop and then a
 * pending restart, and end clears the delegate and cancels that restart. A counting source is
 * installed for each test, and the event loop is pumped so the cycle's timers can fire.
 */
#include "SCLocationSource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace {

// A position service that counts its starts and stops: the real one comes
// with the GPS module.
class CountingSource : public SCLocationSource
{
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void setDelegate(Delegate *d) override { delegate = d; }

    int starts = 0;
    int stops = 0;
    Delegate *delegate = nullptr;
};

class Screen : public SCLocationSource::Delegate
{
public:
    void location(const SCLocationSource::Fix &) override { }
    void locationError(const QString &) override { }
};

// Pumps events until the time is up, at most 10 ms per pass, so timers due within it fire.
void runFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives up at the deadline and returns the last check, so a timeout fails the assertion instead of
// hanging.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class SCLocationDutyCycleTest : public ::testing::Test
{
protected:
    // The cycle reaches its source through install; TearDown removes it before the fixture's
    // source is destroyed.
    void SetUp() override { SCLocationSource::install(&source); }
    void TearDown() override { SCLocationSource::install(nullptr); }

    CountingSource source;
    Screen screen;
    // Read by the predicate each cycle is built with; a test sets it false to end the round.
    bool started = true;
};

} // namespace

TEST_F(SCLocationDutyCycleTest, BurstsWhileTheRoundRuns)
{
    SCLocationDutyCycle cycle([this] { return started; });
    cycle.begin(&screen);
    EXPECT_EQ(source.starts, 1);
    EXPECT_EQ(source.delegate, &screen);
    cycle.fixReceived();
    ASSERT_TRUE(waitUntil([&] { return source.stops == 1; }));
    EXPECT_TRUE(cycle.isRestartPending());
    EXPECT_EQ(source.starts, 1);
    ASSERT_TRUE(waitUntil([&] { return source.starts == 2; }));
}

TEST_F(SCLocationDutyCycleTest, LeavingCancelsThePendingRestart)
{
    SCLocationDutyCycle cycle([this] { return started; });
    cycle.begin(&screen);
    cycle.fixReceived();
    ASSERT_TRUE(waitUntil([&] { return cycle.isRestartPending(); }));
    cycle.end();
    EXPECT_EQ(source.delegate, nullptr);
    EXPECT_FALSE(cycle.isRestartPending());
    // Waits longer than the restart delay, so a restart timer left running would have fired.
    runFor(SCLocationDutyCycle::kRestartDelayMs + 200);
    EXPECT_EQ(source.starts, 1); // not started again behind another screen
}

TEST_F(SCLocationDutyCycleTest, AFinishedRoundNeitherStopsNorRestarts)
{
    SCLocationDutyCycle cycle([this] { return started; });
    cycle.begin(&screen);
    started = false;
    cycle.fixReceived();
    // Long enough for both a stop and a restart to have happened.
    runFor(SCLocationDutyCycle::kStopDelayMs + SCLocationDutyCycle::kRestartDelayMs + 300);
    EXPECT_EQ(source.stops, 0);
    EXPECT_EQ(source.starts, 1);
}
