#pragma once

#include <QObject>
#include <QString>

// The seam between the keychain (Keychain, in the program) and the desktop's
// keyring through QtKeychain (the "pinlore_keyring" plugin, loaded on the
// first secret asked for, so that start-up maps none of its libraries).
// Calls block their thread until the keyring answered. Any thread.
class KeyringBackend
{
public:
    enum class Status {
        Ok,
        NotFound,
        // No keyring runs (no Secret Service on the session bus), or it did
        // not answer: the caller falls back to its file.
        Unavailable,
        // The keyring runs but is locked: using it would prompt the user
        // for its password. The caller falls back to its file as well.
        Locked,
        Failed,
    };

    virtual ~KeyringBackend() = default;
    // Whether a keyring runs now (one that would first have to be started,
    // and might then prompt, counts as none).
    virtual bool available() = 0;
    virtual Status read(const QString &service, const QString &account, QString *password, QString *error) = 0;
    virtual Status write(const QString &service, const QString &account, const QString &password, QString *error) = 0;
    virtual Status remove(const QString &service, const QString &account, QString *error) = 0;
};

#define PinloreKeyringBackend_iid "org.pinlore.KeyringBackend/1"
Q_DECLARE_INTERFACE(KeyringBackend, PinloreKeyringBackend_iid)
