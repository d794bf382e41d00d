/*
 * Replays a recorded NMEA log through PositionSource and checks the fixes it reports. Positions
 * arrive as positionUpdated signals only while an event loop runs, so the test spins short loops
 * until two fixes are in. It then compares coordinates and timestamps with the log, and checks
 * that a log that cannot be opened makes start() fail with the path in the error.
 */
#include "PositionSource.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the event loop until the condition holds or the time is up.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    // The timeout counts 20 ms loop turns rather than clock time, so 10000 gives at most 500
    // turns.
    for (int waited = 0; waited < timeoutMs && !condition(); waited += 20) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The condition is checked once more, so a fix that lands during the last turn still counts.
    return condition();
}

} // namespace

// A recorded walk replays through Qt Positioning, loaded as a plugin; the
// positions are the log's (ddmm.mmmm: 55°40.1234' N = 55.668723°).
TEST(PositionSourceTest, ReplaysAnNmeaLog)
{
    PositionSource source;
    source.setNmeaFile(TestPaths::fixturesDir() + QStringLiteral("/gps/short-walk.nmea"));
    QList<GeoPosition> fixes;
    QObject::connect(&source, &PositionSource::positionUpdated, &source,
        [&](const GeoPosition &position) { fixes << position; });
    // start() is called only after the slot is connected, so even the first fix is caught.
    ASSERT_TRUE(source.start()) << source.errorString().toStdString();
    EXPECT_TRUE(source.isActive());
    ASSERT_TRUE(waitUntil([&] { return fixes.size() >= 2; }));
    source.stop();
    EXPECT_FALSE(source.isActive());
    ASSERT_TRUE(fixes[0].isValid());
    EXPECT_NEAR(fixes[0].latitude, 55.0 + 40.1234 / 60.0, 1e-7);
    EXPECT_NEAR(fixes[0].longitude, 12.0 + 34.5678 / 60.0, 1e-7);
    EXPECT_NEAR(fixes[1].latitude, 55.0 + 40.1300 / 60.0, 1e-7);
    EXPECT_EQ(fixes[0].timestamp.toUTC(), QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
    // The log's two fixes are one second apart, and the reported timestamps must keep that gap to
    // the millisecond.
    EXPECT_EQ(fixes[0].timestamp.msecsTo(fixes[1].timestamp), 1000);
}

TEST(PositionSourceTest, ALogThatCannotBeReadIsAnError)
{
    PositionSource source;
    const QString missing = TestPaths::fixturesDir() + QStringLiteral("/gps/no-such-walk.nmea");
    source.setNmeaFile(missing);
    // A missing log makes start() fail at once, so no signal or wait is needed to see the error.
    EXPECT_FALSE(source.start());
    EXPECT_FALSE(source.isActive());
    EXPECT_TRUE(source.errorString().contains(missing)) << source.errorString().toStdString();
}
