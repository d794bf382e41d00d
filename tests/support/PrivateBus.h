#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A D-Bus daemon of the test's own (dbus-daemon, which scripts/setup.sh
// installs), so that a test talks only to services it registers itself and
// never to the desktop's. The daemon is stopped, by its process, when the
// bus goes. Main thread only.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon did not start; error() then says why.
    QString address() const { return m_address; }
    QString error() const { return m_error; }

    // A connection of its own to this bus, closed when the bus goes.
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};
