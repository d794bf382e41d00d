#include "GpsLocationSource.h"

#include "AppConfig.h"
#include "GpsFixture.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace GpsFixture;

namespace {

class RoundScreen : public SCLocationSource::Delegate
{
public:
    void location(const SCLocationSource::Fix &fix) override { fixes.push_back(fix); }
    void locationError(const QString &error) override { errors << error; }

    std::vector<SCLocationSource::Fix> fixes;
    QStringList errors;
};

bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class GpsLocationSourceTest : public TestSandbox
{
};

} // namespace

// The round screen's source passes the location service's fixes and errors
// on, and gives the service up when the screen clears its delegate.
TEST_F(GpsLocationSourceTest, RoundScreenGetsTheServicesFixes)
{
    const QString walk = root() + QStringLiteral("/walk.nmea");
    ASSERT_TRUE(NmeaLog::write(walk, { kFixA, kFixB }));
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, walk);
    GpsLocationSource source;
    RoundScreen screen;
    source.setDelegate(&screen);
    source.start();
    ASSERT_TRUE(waitUntil([&] { return screen.fixes.size() >= 2; }));
    source.stop();
    EXPECT_DOUBLE_EQ(screen.fixes[0].latitude, kFixA.latitude());
    EXPECT_DOUBLE_EQ(screen.fixes[1].longitude, kFixB.longitude());
    EXPECT_DOUBLE_EQ(screen.fixes[1].horizontalAccuracy, 15) << "HDOP 1.5";

    ZRLocationController::sharedInstance().didFailWithError(1);
    EXPECT_EQ(screen.errors.size(), 1);
    source.setDelegate(nullptr);
    EXPECT_EQ(ZRLocationController::sharedInstance().delegate(), nullptr);
}

// While a round is started the service stops 0.1 s after a fix and starts
// again 3 s later; ending the cycle (the screen went) cancels the restart.
TEST_F(GpsLocationSourceTest, DutyCycleWhileTheRoundIsStarted)
{
    chooseCourse();
    startRound();
    ASSERT_TRUE(SCRoundDC::sharedInstanceOf().hasStartedRound());
    AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, QStringLiteral("denied"));
    ZRLocationController &service = ZRLocationController::sharedInstance();
    service.start();
    GpsLocationCycle cycle;
    cycle.fixReceived();
    ASSERT_TRUE(waitUntil([&] { return !service.isRunning(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return service.isRunning(); }, 15000)) << "restarted";

    cycle.fixReceived();
    ASSERT_TRUE(waitUntil([&] { return !service.isRunning(); }, 10000));
    cycle.end();
    EXPECT_FALSE(cycle.isPending());
    EXPECT_FALSE(waitUntil([&] { return service.isRunning(); }, 3500)) << "no restart behind another screen";

    // Without a started round the service runs on.
    SCRoundDC::sharedInstanceOf().finishRound();
    service.start();
    cycle.fixReceived();
    EXPECT_FALSE(waitUntil([&] { return !service.isRunning(); }, 400));
}
