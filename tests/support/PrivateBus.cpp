/*
 * Starts a dbus-daemon child in the constructor and keeps the address it prints as its first line
 * of output, or a reason in m_error when it does not start or prints nothing. connect() opens
 * named connections to that address and remembers their names; the destructor closes those before
 * it stops the daemon.
 */
#include "PrivateBus.h"

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start (scripts/setup.sh installs it): ")
            + m_daemon.errorString();
        return;
    }
    if (!m_daemon.waitForReadyRead(5000)) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    // The --print-address=1 argument makes the daemon write the address to standard output with a
    // line break, which trimmed() drops.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}
