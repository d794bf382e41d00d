/*
 * Tests how IdleTimer holds a screen-saver inhibition over D-Bus, using a private bus with a fake
 * screen saver and handing the app's connection to IdleTimer before each test. Repeated calls to
 * setDisabled must hold at most one inhibition, and a late Inhibit reply is matched against the
 * flag as it stands when the reply is processed. Quitting the event loop must release the cookie.
 * A missing or silent service must leave the flag set and log a single warning that names the
 * failure.
 */
#include "IdleTimer.h"

#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "QtMessages.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace {

class IdleTimerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // An empty address means the private bus did not start, and its error is printed.
        ASSERT_FALSE(m_bus.address().isEmpty()) << qPrintable(m_bus.error());
        m_app = m_bus.connect(QStringLiteral("app"));
        // IdleTimer must use this connection so that its calls reach the fake screen saver on the
        // private bus.
        IdleTimer::setBusForTests(m_app);
    }

    // The saver gets its own connection on the same bus as the app.
    void startScreenSaver() { ASSERT_TRUE(m_saver.start(m_bus.connect(QStringLiteral("saver")))); }

    static bool waitUntil(const std::function<bool()> &done, int milliseconds = 15000)
    {
        const QDeadlineTimer deadline(milliseconds);
        // Events run in slices of 5 ms so that D-Bus replies get delivered while waiting; the last
        // check decides the result at the deadline.
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    // Runs events long enough for a call the app should not have made to
    // arrive.
    static void settle()
    {
        // The condition is never true, so this always runs for the full 200 ms.
        waitUntil([] { return false; }, 200);
    }

    static QStringList warnings(const QtMessages &messages)
    {
        // Captured messages start with a level letter; "W " selects the warnings.
        return messages.all().filter(QRegularExpression(QStringLiteral("^W ")));
    }

    PrivateBus m_bus;
    // The connection has an empty name and stays unconnected until SetUp replaces it.
    QDBusConnection m_app { QString() };
    FakeScreenSaver m_saver;
};

} // namespace

TEST_F(IdleTimerTest, HoldsOneInhibitionWhileDisabledAndReleasesItsCookie)
{
    startScreenSaver();
    IdleTimer::setDisabled(true);
    IdleTimer::setDisabled(true); // while the first request is on its way
    ASSERT_TRUE(waitUntil([&] { return m_saver.held().size() == 1; }));
    IdleTimer::setDisabled(true); // and once it is granted
    settle();
    EXPECT_TRUE(IdleTimer::isDisabled());
    // Three requests sent a single Inhibit.
    EXPECT_EQ(m_saver.calls(), QStringList { "Inhibit Pinlore -> 7001" });

    IdleTimer::setDisabled(false);
    ASSERT_TRUE(waitUntil([&] { return m_saver.held().isEmpty(); }));
    // Clearing the flag again sends no second UnInhibit.
    IdleTimer::setDisabled(false);
    settle();
    EXPECT_FALSE(IdleTimer::isDisabled());
    EXPECT_EQ(m_saver.calls(), (QStringList { "Inhibit Pinlore -> 7001", "UnInhibit 7001" }));

    // The next measurement asks anew.
    IdleTimer::setDisabled(true);
    // A fresh Inhibit receives a new cookie, 7002, from the fake.
    EXPECT_TRUE(waitUntil([&] { return m_saver.held() == QList<uint> { 7002 }; }));
}

// The answer to Inhibit is taken only when events run, so a change of the
// flag made right after the request always comes before it.
TEST_F(IdleTimerTest, AnAnswerThatComesLateFollowsTheFlagAsItIsThen)
{
    startScreenSaver();
    IdleTimer::setDisabled(true);
    // The flag is already false when the reply arrives, so the granted cookie is released at once.
    IdleTimer::setDisabled(false);
    ASSERT_TRUE(waitUntil([&] { return m_saver.calls().size() == 2; }));
    settle();
    EXPECT_EQ(m_saver.calls(), (QStringList { "Inhibit Pinlore -> 7001", "UnInhibit 7001" }));
    EXPECT_TRUE(m_saver.held().isEmpty());

    IdleTimer::setDisabled(true);
    IdleTimer::setDisabled(false);
    // The flag is true when the reply is processed, so the three calls end in one new Inhibit and
    // the cookie is kept.
    IdleTimer::setDisabled(true);
    ASSERT_TRUE(waitUntil([&] { return m_saver.calls().size() == 3; }));
    settle();
    EXPECT_EQ(m_saver.calls().mid(2), QStringList { "Inhibit Pinlore -> 7002" });
    EXPECT_EQ(m_saver.held(), QList<uint> { 7002 });

    IdleTimer::setDisabled(false);
    EXPECT_TRUE(waitUntil([&] { return m_saver.held().isEmpty(); })) << "the kept cookie is the one released";
}

TEST_F(IdleTimerTest, QuittingReleasesTheInhibition)
{
    startScreenSaver();
    struct Case
    {
        const char *name;
        bool granted; // or still on its way when the app quits
        const char *released;
    };
    // Both cases run on the same saver, so the second case's Inhibit receives cookie 7002.
    for (const Case &c :
        { Case { "granted", true, "UnInhibit 7001" }, Case { "on its way", false, "UnInhibit 7002" } }) {
        SCOPED_TRACE(c.name);
        IdleTimer::setDisabled(true);
        if (c.granted) {
            ASSERT_TRUE(waitUntil([&] { return m_saver.held().size() == 1; }));
        }
        // Quit is queued so that exec returns; the release has to happen on the way out of exec.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // Released before the event loop's end returned, without more events.
        EXPECT_TRUE(m_saver.held().isEmpty());
        // value() gives an empty string when there are no calls, so an empty list fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(m_saver.calls().value(m_saver.calls().size() - 1), QLatin1String(c.released));
        EXPECT_FALSE(IdleTimer::isDisabled());
    }
}

TEST_F(IdleTimerTest, WithoutAScreenSaverTheFlagStaysAndOneWarningSaysWhatFailed)
{
    struct Case
    {
        const char *name;
        bool connected;
        bool silentService;
        const char *reason;
    };
    const Case cases[] {
        { "no session bus", false, false, "no session bus" },
        { "no screen saver on the bus", true, false, "org.freedesktop.DBus.Error.ServiceUnknown" },
        { "a screen saver that never answers", true, true, "org.freedesktop.DBus.Error.NoReply" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the third case starts a saver, one that never replies; the first two have no saver
        // on the bus.
        if (c.silentService) {
            m_saver.setSilent(true);
            startScreenSaver();
        }
        // An unconnected connection with that name stands for a missing session bus.
        IdleTimer::setBusForTests(c.connected ? m_app : QDBusConnection(QStringLiteral("not connected")));
        QtMessages messages;
        QElapsedTimer returned;
        returned.start();
        IdleTimer::setDisabled(true);
        // The bus is asked without waiting: a silent service holds up
        // nothing (its call times out after 2 s).
        EXPECT_LT(returned.elapsed(), 1000);
        // The warning arrives only after the failed call comes back.
        ASSERT_TRUE(waitUntil([&] { return !warnings(messages).isEmpty(); }));
        settle();
        const QStringList shown = warnings(messages);
        ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join('\n'));
        EXPECT_TRUE(shown[0].startsWith("W pinlore.platform The display may lock while measuring: "));
        EXPECT_TRUE(shown[0].contains(QLatin1String(c.reason))) << qPrintable(shown[0]);
        EXPECT_TRUE(IdleTimer::isDisabled());
        // The flag is cleared so that the next case starts from an enabled timer.
        IdleTimer::setDisabled(false);
    }
}
