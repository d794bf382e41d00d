/*
 * These tests send the body of a delivered local notification to a desktop notification service
 * over a private D-Bus, and check that it goes to the app's message presenter when no such service
 * is registered. FakeNotifications is exported on a second connection to that bus and records each
 * Notify call it receives. TearDown clears the bus override so that later tests go back to the
 * default bus.
 */
#include "AppLifecycle.h"
#include "DesktopNotifier.h"
#include "PrivateBus.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

namespace {

// A notification service of our own on a private bus: it records what it is
// asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Each entry has the form "app|summary|body".
    QStringList shown;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        shown << app + QLatin1Char('|') + summary + QLatin1Char('|') + body;
        // The running count serves as the notification id, so each id is nonzero and different
        // from the others.
        return uint(shown.size());
    }
};

class DesktopNotifierTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // An empty address means the private bus did not start, and its error is printed.
        ASSERT_FALSE(m_bus.address().isEmpty()) << qPrintable(m_bus.error());
    }
    void TearDown() override
    {
        DesktopNotifier::clearBusForTests();
        TestSandbox::TearDown();
    }

    PrivateBus m_bus;
};

TEST_F(DesktopNotifierTest, TheTextGoesToTheDesktopsServiceWhereOneRuns)
{
    QDBusConnection app = m_bus.connect(QStringLiteral("app"));
    ASSERT_TRUE(app.isConnected());
    DesktopNotifier::setBusForTests(app);
    QStringList presented;
    AppLifecycle::setMessagePresenter([&](const QString &text) { presented << text; });

    // No service yet: the app shows the message itself.
    AppLifecycle::didReceiveLocalNotification({ { AppLifecycle::kNotificationBody, "Time is up" } });
    // The service is registered only after this, so the first message goes through the fallback at
    // once.
    EXPECT_EQ(presented, QStringList { "Time is up" });

    QDBusConnection service = m_bus.connect(QStringLiteral("service"));
    FakeNotifications fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
        QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    AppLifecycle::didReceiveLocalNotification({ { AppLifecycle::kNotificationBody, "Time is up again" } });
    QElapsedTimer waited;
    waited.start();
    // The Notify call arrives through the event loop, so the test keeps processing events for up
    // to 15 s.
    while (fake.shown.isEmpty() && waited.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(fake.shown, QStringList { "Pinlore|Pinlore|Time is up again" });
    // Once the service has shown the message, the presenter is not called again.
    EXPECT_EQ(presented.size(), 1); // not shown twice
    // The presenter captures a local list, so it is cleared before that list goes out of scope.
    AppLifecycle::setMessagePresenter({});
}

} // namespace

#include "DesktopNotifierTest.moc"
