#pragma once

#include "KeyringBackend.h"

#include <QObject>

// Secrets in the desktop's keyring (Secret Service) through QtKeychain.
class KeyringPlugin : public QObject, public KeyringBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreKeyringBackend_iid)
    Q_INTERFACES(KeyringBackend)

public:
    bool available() override;
    Status read(const QString &service, const QString &account, QString *password, QString *error) override;
    Status write(const QString &service, const QString &account, const QString &password, QString *error) override;
    Status remove(const QString &service, const QString &account, QString *error) override;
};
