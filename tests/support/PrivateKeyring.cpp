/*
 * Runs gnome-keyring-daemon on a PrivateBus of its own, with its home and data folders under the
 * given folder, and hands it the unlock password through its input. The constructor stops at the
 * first missing piece and leaves the reason in m_error; m_running becomes true only once the
 * Secret Service name appears on the bus. lock() and isLocked() each look up the default
 * collection through ReadAlias first, then lock it or read its Locked property over the same
 * connection.
 */
#include "PrivateKeyring.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");

// Waits (bounded: a hang becomes a failure) for `service` on `bus`.
bool waitForService(QDBusConnection bus, const QString &service)
{
    if (bus.interface()->isServiceRegistered(service).value())
        return true;
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    // The timer bounds the wait to 60 seconds, so a daemon that never registers yields false
    // instead of a hung test.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Registered between the first look and the watcher.
    if (bus.interface()->isServiceRegistered(service).value())
        return true;
    loop.exec();
    // Either the registration or the timer ended the loop; asking once more tells which.
    return bus.interface()->isServiceRegistered(service).value();
}

} // namespace

PrivateKeyring::PrivateKeyring(const QString &home)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        m_error = QStringLiteral("gnome-keyring-daemon is missing (scripts/setup.sh installs it)");
        return;
    }
    // m_bus is a member, so its daemon has already been started before this body runs; an empty
    // address means it failed.
    if (m_bus.address().isEmpty()) {
        m_error = m_bus.error();
        return;
    }
    // Pointing the session bus and the folders at the test's own keeps the daemon off the
    // desktop's bus and out of the real home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    if (!m_daemon.waitForStarted()) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // --unlock reads the login collection's password from its input.
    m_daemon.write("test-password");
    // Closing the input marks the end of the password.
    m_daemon.closeWriteChannel();
    m_connection = m_bus.connect(QStringLiteral("private-keyring"));
    m_running = waitForService(m_connection, kService);
    if (!m_running)
        m_error = QStringLiteral("gnome-keyring-daemon did not come up on the test's bus: ")
            + QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateKeyring::~PrivateKeyring()
{
    // This body runs before m_bus is destroyed, so the keyring daemon is stopped while its bus
    // still exists; it is asked to end and killed after five seconds.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QString PrivateKeyring::defaultCollection()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    // An error reply or one without arguments gives an empty path, which lock() and isLocked()
    // both treat as failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_error = QStringLiteral("no default collection: ") + reply.errorMessage();
        return {};
    }
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

bool PrivateKeyring::lock()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock takes a list of object paths; the one collection is sent as a list of one.
    call << QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(collection) });
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("Lock failed: ") + reply.errorMessage();
        return false;
    }
    // The reply's own contents are not read; the result comes from asking for the Locked property
    // again.
    return isLocked();
}

bool PrivateKeyring::isLocked()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 10000);
    // Any failed or empty reply reads as not locked.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
