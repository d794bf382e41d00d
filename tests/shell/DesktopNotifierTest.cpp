#include "AppLifecycle.h"
#include "DesktopNotifier.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// A notification service of our own on a private bus: it records what it is
// asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList shown;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        shown << app + QLatin1Char('|') + summary + QLatin1Char('|') + body;
        return uint(shown.size());
    }
};

class DesktopNotifierTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed (scripts/setup.sh installs it)";
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }
    void TearDown() override
    {
        DesktopNotifier::clearBusForTests();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
        TestSandbox::TearDown();
    }

    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(m_address, name); }

    QProcess m_daemon;
    QString m_address;
};

TEST_F(DesktopNotifierTest, TheTextGoesToTheDesktopsServiceWhereOneRuns)
{
    QDBusConnection app = connect(QStringLiteral("app"));
    ASSERT_TRUE(app.isConnected());
    DesktopNotifier::setBusForTests(app);
    QStringList presented;
    AppLifecycle::setMessagePresenter([&](const QString &text) { presented << text; });

    // No service yet: the app shows the message itself.
    AppLifecycle::didReceiveLocalNotification({ { AppLifecycle::kNotificationBody, "Time is up" } });
    EXPECT_EQ(presented, QStringList { "Time is up" });

    QDBusConnection service = connect(QStringLiteral("service"));
    FakeNotifications fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
        QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    AppLifecycle::didReceiveLocalNotification({ { AppLifecycle::kNotificationBody, "Time is up again" } });
    QElapsedTimer waited;
    waited.start();
    while (fake.shown.isEmpty() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(fake.shown, QStringList { "Pinlore|Pinlore|Time is up again" });
    EXPECT_EQ(presented.size(), 1); // not shown twice
    AppLifecycle::setMessagePresenter({});
}

} // namespace

#include "DesktopNotifierTest.moc"
