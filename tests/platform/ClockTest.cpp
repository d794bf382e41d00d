/*
 * Checks that a ManualClock set as current drives Clock::now and advances by fractional seconds,
 * and that SingletonRegistry::resetAll brings the system clock back.
 */
#include "TestSandbox.h"

#include "Clock.h"
#include "SingletonRegistry.h"

class ClockTest : public TestSandbox
{
};

TEST_F(ClockTest, ManualClockIsInjectedAndResetRestoresTheSystemClock)
{
    auto manual = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    Clock::setCurrent(manual);
    EXPECT_FALSE(Clock::isSystem());
    EXPECT_EQ(Clock::now(), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    manual->advance(1.5);
    // 1000 s plus 1.5 s gives 1 001 500 ms since the epoch.
    EXPECT_EQ(Clock::now().toMSecsSinceEpoch(), 1001500);

    SingletonRegistry::resetAll();
    EXPECT_TRUE(Clock::isSystem());
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTimeUtc())), 5);
}
