#include "ZRLocationController.h"

#include "AppConfig.h"
#include "Clock.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NmeaLog.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Records what the service hands over, in order.
class Recorder : public ZRLocationControllerDelegate
{
public:
    void location(const GeoPosition &position) override
    {
        fixes.push_back(position);
        calls << QStringLiteral("location");
    }
    void locationError(const QString &error) override
    {
        errors << error;
        calls << QStringLiteral("error");
    }
    void locationErrorWithCode(qint64 code) override
    {
        codes.push_back(code);
        calls << QStringLiteral("code");
    }

    std::vector<GeoPosition> fixes;
    QStringList errors;
    std::vector<qint64> codes;
    QStringList calls;
};

bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

GeoPosition fixAt(const QDateTime &when, double accuracy)
{
    GeoPosition position;
    position.latitude = 52.3759;
    position.longitude = 9.738;
    position.horizontalAccuracy = accuracy;
    position.timestamp = when;
    return position;
}

class ZRLocationControllerTest : public TestSandbox
{
protected:
    QString walk(const std::vector<NmeaLog::Fix> &fixes)
    {
        const QString path = root() + QStringLiteral("/walk.nmea");
        EXPECT_TRUE(NmeaLog::write(path, fixes));
        return path;
    }
};

} // namespace

// The replayed log reaches the delegate as live fixes: dated now (a log
// recorded before the service started would otherwise be dropped), with
// the log's position and its HDOP turned into metres.
TEST_F(ZRLocationControllerTest, ReplaysTheNmeaLogOfTheSetting)
{
    const std::vector<NmeaLog::Fix> steps { { 52, 22.5540, 9, 44.2800, 1.2 },
        { 52, 22.5600, 9, 44.2800, 9.0 } };
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, walk(steps));
    ZRLocationController service;
    Recorder screen;
    service.setDelegate(&screen);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return screen.fixes.size() >= 2; })) << screen.errors.join('|').toStdString();
    service.stop();
    EXPECT_TRUE(service.isOn());
    EXPECT_FALSE(service.hasError());
    EXPECT_NEAR(screen.fixes[0].latitude, 52 + 22.5540 / 60, 1e-9);
    EXPECT_NEAR(screen.fixes[0].longitude, 9 + 44.28 / 60, 1e-9);
    EXPECT_NEAR(screen.fixes[1].latitude, 52 + 22.5600 / 60, 1e-9);
    // Twice HDOP 1.2 and 9.0 times a range error of 5 m (Qt's 95 % bound).
    EXPECT_DOUBLE_EQ(screen.fixes[0].horizontalAccuracy, 12.0);
    EXPECT_DOUBLE_EQ(screen.fixes[1].horizontalAccuracy, 90.0);
    EXPECT_GE(screen.fixes[0].timestamp, service.initDate());
    EXPECT_EQ(service.currentLocation().latitude, screen.fixes[1].latitude);
}

// Stale fixes and fixes with a negative accuracy are dropped; a fix without
// an accuracy (NaN) is not.
TEST_F(ZRLocationControllerTest, FiltersFixes)
{
    ZRLocationController service;
    Recorder screen;
    service.setDelegate(&screen);
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(1);
    service.didUpdateLocation(fixAt(service.initDate().addMSecs(-1), 5));
    service.didUpdateLocation(fixAt(now, -1));
    EXPECT_TRUE(screen.fixes.empty());
    EXPECT_FALSE(service.isOn());
    service.didUpdateLocation(fixAt(now, std::nan("")));
    service.didUpdateLocation(fixAt(now, 0));
    ASSERT_EQ(screen.fixes.size(), 2u);
    EXPECT_TRUE(std::isnan(screen.fixes[0].horizontalAccuracy));
    EXPECT_TRUE(service.isOn());
}

// Each error is a ready text followed by its code; codes other than 0 and 1
// fill the generic text's number.
TEST_F(ZRLocationControllerTest, ErrorsGiveTextThenCode)
{
    struct Case
    {
        qint64 code;
        QString key;
    };
    const Case cases[] { { 0, QStringLiteral("118-LocationUnknown") },
        { 1, QStringLiteral("117-LocationDenied") }, { 2, QStringLiteral("119-LocationGenericError") } };
    for (const Case &c : cases) {
        ZRLocationController service;
        Recorder screen;
        service.setDelegate(&screen);
        service.didUpdateLocation(fixAt(QDateTime::currentDateTimeUtc().addSecs(1), 5));
        service.didFailWithError(c.code);
        QString expected = Localization::text(c.key);
        expected.replace(QStringLiteral("%ld"), QString::number(c.code));
        EXPECT_EQ(screen.errors, QStringList { expected }) << c.code;
        EXPECT_EQ(screen.codes, std::vector<qint64> { c.code });
        EXPECT_EQ(screen.calls, (QStringList { "location", "error", "code" }));
        EXPECT_TRUE(service.hasError());
        EXPECT_FALSE(service.isOn());
    }
    EXPECT_EQ(ZRLocationController::messageFor(2),
        QStringLiteral("The position could not be determined (error 2)."));
    // What Qt Positioning reports maps onto the codes.
    EXPECT_EQ(ZRLocationController::codeFor(PositionBackend::Error::Access), 1);
    EXPECT_EQ(ZRLocationController::codeFor(PositionBackend::Error::Timeout), 0);
    EXPECT_EQ(ZRLocationController::codeFor(PositionBackend::Error::Closed), 2);
    EXPECT_EQ(ZRLocationController::codeFor(PositionBackend::Error::Other), 3);
}

// The permission setting: "denied" and "off" refuse access with code 1 from
// the event loop; "off" also switches location services off.
TEST_F(ZRLocationControllerTest, PermissionSettingRefusesAccess)
{
    for (const char *state : { "denied", "off" }) {
        AppConfig::shared().setOverride(ZRLocationController::kAuthorizationSetting, QLatin1String(state));
        ZRLocationController service;
        Recorder screen;
        service.setDelegate(&screen);
        service.start();
        EXPECT_TRUE(screen.calls.isEmpty()) << "not inside start()";
        ASSERT_TRUE(waitUntil([&] { return !screen.codes.empty(); })) << state;
        EXPECT_EQ(screen.codes, std::vector<qint64> { 1 });
        EXPECT_EQ(screen.errors, QStringList { Localization::text(QStringLiteral("117-LocationDenied")) });
        EXPECT_EQ(ZRLocationController::locationServicesEnabled(), QLatin1String(state) != "off");
    }
}

// A log that can't be read leaves the position unknown (code 0).
TEST_F(ZRLocationControllerTest, MissingLogIsAnUnknownPosition)
{
    AppConfig::shared().setOverride(
        ZRLocationController::kNmeaFileSetting, root() + QStringLiteral("/none.nmea"));
    ZRLocationController service;
    Recorder screen;
    service.setDelegate(&screen);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return !screen.codes.empty(); }));
    EXPECT_EQ(screen.codes, std::vector<qint64> { 0 });
}

// A replay that has nothing (more) to give says so, an empty log as well as
// a walk after its last fix: the service closed (code 2).
TEST_F(ZRLocationControllerTest, EndOfTheReplayIsReportedAndAStartReplaysItAgain)
{
    const std::vector<std::vector<NmeaLog::Fix>> logs { {},
        { { 52, 22.5540, 9, 44.2800 }, { 52, 22.5600, 9, 44.2800 } } };
    for (const auto &fixes : logs) {
        AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, walk(fixes));
        ZRLocationController service;
        Recorder screen;
        service.setDelegate(&screen);
        service.start();
        ASSERT_TRUE(waitUntil([&] { return !screen.codes.empty(); })) << fixes.size();
        EXPECT_EQ(screen.fixes.size(), fixes.size());
        EXPECT_EQ(screen.codes, std::vector<qint64> { 2 });
        EXPECT_EQ(screen.calls.mid(int(fixes.size())), (QStringList { "error", "code" }));
        EXPECT_TRUE(service.hasError());
        service.stop();

        // Started again, the walk is replayed from its first fix.
        if (fixes.empty())
            continue;
        service.start();
        ASSERT_TRUE(waitUntil([&] { return screen.fixes.size() == 2 * fixes.size(); }))
            << screen.errors.join('|').toStdString();
        EXPECT_NEAR(screen.fixes[fixes.size()].latitude, 52 + 22.5540 / 60, 1e-9);
        EXPECT_NEAR(screen.fixes.back().latitude, 52 + 22.5600 / 60, 1e-9);
        service.stop();
    }
}

// Without a log the system's source is asked. Where it has nothing (no
// positioning service on this machine, or it can't find the device) the
// position is unknown after a while; it never stays silent.
TEST_F(ZRLocationControllerTest, SystemSourceAnswersInTime)
{
    AppConfig::shared().setOverride(ZRLocationController::kNmeaFileSetting, QString());
    ZRLocationController service;
    Recorder screen;
    service.setDelegate(&screen);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return !screen.fixes.empty() || !screen.codes.empty(); },
        ZRLocationController::kFirstFixTimeoutMs + 2000));
    service.stop();
}

// One delegate at a time: a new one gets the next fix, the old one nothing.
TEST_F(ZRLocationControllerTest, NewDelegateTakesTheNextFix)
{
    ZRLocationController service;
    Recorder first;
    Recorder second;
    service.setDelegate(&first);
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(1);
    service.didUpdateLocation(fixAt(now, 5));
    service.setDelegate(&second);
    service.didUpdateLocation(fixAt(now, 6));
    EXPECT_EQ(first.fixes.size(), 1u);
    ASSERT_EQ(second.fixes.size(), 1u);
    EXPECT_EQ(second.fixes[0].horizontalAccuracy, 6);
    EXPECT_EQ(&ZRLocationController::sharedInstance(), &ZRLocationController::sharedInstance());
}

namespace {

// Moves the clock in half seconds and runs what fell due, until the walk
// has handed over `count` positions; returns the clock's time of each.
std::vector<double> walkFor(ManualClock &clock, const Recorder &screen, size_t count)
{
    std::vector<double> times;
    double elapsed = 0;
    while (screen.fixes.size() < count && elapsed < 20.0 * double(count)) {
        clock.advance(0.5);
        elapsed += 0.5;
        MainQueue::drain();
        while (times.size() < screen.fixes.size())
            times.push_back(elapsed);
    }
    return times;
}

} // namespace

// The made-up walk: the starting point 5 s after the start, then a step
// south-west of 1 or 2 ten-thousandths of a degree in latitude and in
// longitude, each chosen on its own, after 1 to 10 whole seconds. Enough
// steps that every one of those choices comes up.
TEST_F(ZRLocationControllerTest, SimulatedWalkStepsSouthWestAtRandomWholeSeconds)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    Recorder screen;
    ZRLocationController::sharedInstance().setDelegate(&screen);
    ZRLocationController::simulate(52.5, 9.5);

    clock->advance(4.5);
    MainQueue::drain();
    EXPECT_TRUE(screen.fixes.empty()) << "before 5 s";
    const size_t steps = 400;
    const std::vector<double> times = walkFor(*clock, screen, steps + 1);
    ASSERT_EQ(screen.fixes.size(), steps + 1);
    EXPECT_EQ(times.front(), 0.5) << "the first position at 5 s";
    EXPECT_EQ(screen.fixes.front().latitude, 52.5);
    EXPECT_EQ(screen.fixes.front().longitude, 9.5);

    std::set<std::pair<int, int>> moves;
    std::set<double> delays;
    for (size_t i = 1; i < screen.fixes.size(); ++i) {
        const int south = int(std::lround((screen.fixes[i - 1].latitude - screen.fixes[i].latitude) * 1e4));
        const int west = int(std::lround((screen.fixes[i - 1].longitude - screen.fixes[i].longitude) * 1e4));
        ASSERT_TRUE(south == 1 || south == 2) << i;
        ASSERT_TRUE(west == 1 || west == 2) << i;
        moves.insert({ south, west });
        const double delay = times[i] - times[i - 1];
        ASSERT_GE(delay, 1.0) << i;
        ASSERT_LE(delay, 10.0) << i;
        ASSERT_EQ(delay, std::floor(delay)) << "whole seconds: " << delay;
        delays.insert(delay);
    }
    EXPECT_EQ(moves.size(), 4u) << "latitude and longitude step on their own";
    EXPECT_EQ(delays.size(), 10u) << "every delay from 1 to 10 s";
    ZRLocationController::sharedInstance().setDelegate(nullptr);
}

// Started again, the walk starts from the new point after 5 s; the step the
// first walk had pending does not run. A service that goes leaves no step.
TEST_F(ZRLocationControllerTest, ASimulationStartedAgainReplacesTheWalk)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    Recorder screen;
    {
        auto service = std::make_unique<ZRLocationController>();
        service->setDelegate(&screen);
        service->startSimulate(10, 20);
        clock->advance(3);
        MainQueue::drain();
        service->startSimulate(30, 40);
        clock->advance(2);
        MainQueue::drain();
        EXPECT_TRUE(screen.fixes.empty()) << "the first walk's start";
        clock->advance(3);
        MainQueue::drain();
        ASSERT_EQ(screen.fixes.size(), 1u);
        EXPECT_EQ(screen.fixes[0].latitude, 30);
        EXPECT_EQ(screen.fixes[0].longitude, 40);
    }
    clock->advance(11);
    MainQueue::drain();
    EXPECT_EQ(screen.fixes.size(), 1u);
}
