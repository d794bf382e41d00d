#pragma once

#include "PrivateBus.h"

#include <QProcess>
#include <QString>

// A desktop keyring of the test's own: gnome-keyring-daemon serving the
// Secret Service on a PrivateBus, its files under `home`, its login
// collection made and unlocked with a test password, as on a desktop after
// log-in. lock() locks it as a screen lock or a session from before the
// log-in would leave it. Stopped, by its process, when it goes.
// Main thread only.
class PrivateKeyring
{
public:
    explicit PrivateKeyring(const QString &home);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // Whether it serves the Secret Service; when not, error() says why (a
    // missing gnome-keyring-daemon or dbus-daemon: scripts/setup.sh installs
    // both).
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }
    // The session bus it serves on, for DBUS_SESSION_BUS_ADDRESS.
    QString busAddress() const { return m_bus.address(); }

    // Locks the default collection without a prompt; false (with error())
    // when it could not.
    bool lock();
    // Whether the default collection is locked now.
    bool isLocked();

private:
    QString defaultCollection();

    PrivateBus m_bus;
    QDBusConnection m_connection { QString() };
    QProcess m_daemon;
    bool m_running = false;
    QString m_error;
};
