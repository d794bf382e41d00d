#include "Keychain.h"

#include "AtomicFile.h"
#include "Console.h"
#include "FileFailure.h"
#include "KeyringBackend.h"
#include "NotificationCenter.h"
#include "PlainFile.h"
#include "PlatformPlugin.h"
#include "ResettableState.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>

#include <mutex>

namespace {

std::mutex &storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// { service: { account: password } }. A file that exists but is not such an
// object is damage: before a write replaces it, it is kept beside.
QJsonObject readStore(bool beforeWrite)
{
    // A pipe or device in its place is refused (and named) without waiting.
    const PlainFile::Contents file = PlainFile::read(Keychain::path());
    if (file.status == PlainFile::Status::Failed)
        Console::warning(
            lcPlatform, QStringLiteral("Keychain not readable: %1: %2").arg(Keychain::path(), file.error));
    if (!file.ok())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    if (document.isObject())
        return document.object();
    const QString reason
        = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
    if (beforeWrite)
        FileFailure::keepDamaged(Keychain::path(), reason);
    else
        Console::warning(lcPlatform,
            QStringLiteral("Keychain damaged, read as empty: %1: %2").arg(Keychain::path(), reason));
    return {};
}

bool writeStore(const QJsonObject &store)
{
    const QString path = Keychain::path();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        FileFailure::saveFailed(path, QStringLiteral("the folder %1 cannot be made").arg(folder));
        return false;
    }
    // Owner only (0600) from its first byte; a failure is reported there.
    return AtomicFile::write(path, QJsonDocument(store).toJson(QJsonDocument::Compact));
}

QString fileItem(const QString &service, const QString &account)
{
    const QJsonValue value = readStore(false).value(service).toObject().value(account);
    return value.isString() ? value.toString() : QString();
}

bool setFileItem(const QString &service, const QString &account, const QString &password)
{
    QJsonObject store = readStore(true);
    QJsonObject accounts = store.value(service).toObject();
    accounts.insert(account, password);
    store.insert(service, accounts);
    return writeStore(store);
}

bool removeFileItem(const QString &service, const QString &account)
{
    if (!QFileInfo::exists(Keychain::path()))
        return true;
    QJsonObject store = readStore(true);
    QJsonObject accounts = store.value(service).toObject();
    if (!accounts.contains(account))
        return true;
    accounts.remove(account);
    if (accounts.isEmpty())
        store.remove(service);
    else
        store.insert(service, accounts);
    if (store.isEmpty()) {
        // Nothing left for the file: it goes, not an empty store.
        return QFile::remove(Keychain::path());
    }
    return writeStore(store);
}

// The desktop's keyring, loaded on the first secret asked for; null where
// none runs (no session bus, no Secret Service on it, or the plugin is
// missing), and then the file is the store for the rest of the process.
// Called with the store's lock held.
struct KeyringChoice
{
    bool decided = false;
    KeyringBackend *backend = nullptr; // owned by the plugin loader
    bool locked = false;
    // Put back between tests; the caller holds the store's lock.
    void reset()
    {
        decided = false;
        backend = nullptr;
        locked = false;
    }
};

KeyringChoice &keyringChoice()
{
    static ResettableState<KeyringChoice> shared;
    return shared.get();
}

void dropKeyring()
{
    KeyringChoice &choice = keyringChoice();
    choice.decided = true;
    choice.backend = nullptr;
}

KeyringBackend *keyringLocked()
{
    KeyringChoice &choice = keyringChoice();
    if (choice.decided)
        return choice.backend;
    choice.decided = true;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    const QString file = PlatformPlugin::locate(QStringLiteral("pinlore_keyring"));
    if (file.isEmpty()) {
        Console::warning(lcPlatform, QStringLiteral("Keychain: the keyring plugin is missing; secrets stay in %1")
                                         .arg(Keychain::path()));
        return nullptr;
    }
    QPluginLoader loader(file);
    auto *found = qobject_cast<KeyringBackend *>(loader.instance());
    if (!found) {
        Console::warning(lcPlatform, QStringLiteral("Keychain: the keyring plugin %1 does not load: %2")
                                         .arg(file, loader.errorString()));
        return nullptr;
    }
    if (!found->available()) {
        qCDebug(lcPlatform) << "Keychain: no keyring runs; secrets stay in" << Keychain::path();
        return nullptr;
    }
    choice.backend = found;
    return found;
}

void keyringFailed(const char *what, const QString &error)
{
    Console::warning(lcPlatform, QStringLiteral("Keychain: the keyring could not %1 an item: %2")
                                     .arg(QLatin1String(what), error));
}

// A keyring that can't be used without the user (locked, or not answering)
// is left for the rest of the process: secrets go to the file, and the
// keyring is not asked again and again. Called with the store's lock held.
void keyringUnusable(const QString &error)
{
    Console::warning(lcPlatform,
        QStringLiteral("Keychain: the keyring can't be used (%1); secrets stay in %2").arg(error, Keychain::path()));
    dropKeyring();
}

// The same for a locked keyring, which the user can open: the app tells
// them once. Called with the store's lock held; the observers only hand
// the news on.
void keyringLocked(const QString &error)
{
    keyringUnusable(error);
    keyringChoice().locked = true;
    NotificationCenter::defaultCenter().post(Keychain::kLockedNotification);
}

} // namespace

bool Keychain::foundLocked()
{
    std::lock_guard lock(storeMutex());
    return keyringChoice().locked;
}

QString Keychain::path()
{
    return Sandbox::library() + QStringLiteral("/keychain.json");
}

QString Keychain::password(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    KeyringBackend *keyring = keyringLocked();
    if (!keyring)
        return fileItem(service, account);
    QString stored;
    QString error;
    switch (keyring->read(service, account, &stored, &error)) {
    case KeyringBackend::Status::Ok:
    case KeyringBackend::Status::NotFound:
        break;
    case KeyringBackend::Status::Unavailable:
        keyringUnusable(error);
        return fileItem(service, account);
    case KeyringBackend::Status::Locked:
        keyringLocked(error);
        return fileItem(service, account);
    case KeyringBackend::Status::Failed:
        keyringFailed("read", error);
        return fileItem(service, account);
    }
    // An item in the file is newer than the keyring's: every write the
    // keyring took removed it from the file, so it was written while the
    // keyring could not be used (or came from before the keyring). It moves
    // into the keyring, once: it leaves the file only when the keyring
    // holds it.
    const QString fromFile = fileItem(service, account);
    if (fromFile.isNull())
        return stored;
    if (fromFile == stored || keyring->write(service, account, fromFile, &error) == KeyringBackend::Status::Ok)
        removeFileItem(service, account);
    else
        keyringFailed("take", error);
    return fromFile;
}

bool Keychain::setPassword(const QString &service, const QString &account, const QString &password)
{
    std::lock_guard lock(storeMutex());
    KeyringBackend *keyring = keyringLocked();
    if (!keyring)
        return setFileItem(service, account, password);
    QString error;
    switch (keyring->write(service, account, password, &error)) {
    case KeyringBackend::Status::Ok:
        // An older copy in the file would win over the keyring's.
        removeFileItem(service, account);
        return true;
    case KeyringBackend::Status::Unavailable:
        keyringUnusable(error);
        break;
    case KeyringBackend::Status::Locked:
        keyringLocked(error);
        break;
    case KeyringBackend::Status::NotFound:
    case KeyringBackend::Status::Failed:
        keyringFailed("store", error);
        break;
    }
    // Kept in the file rather than lost; it moves into the keyring when
    // the keyring is next read with it there.
    return setFileItem(service, account, password);
}

bool Keychain::removePassword(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    KeyringBackend *keyring = keyringLocked();
    bool gone = removeFileItem(service, account);
    if (keyring) {
        QString error;
        const KeyringBackend::Status status = keyring->remove(service, account, &error);
        if (status == KeyringBackend::Status::Unavailable)
            keyringUnusable(error);
        else if (status == KeyringBackend::Status::Locked)
            keyringLocked(error);
        else if (status != KeyringBackend::Status::Ok)
            keyringFailed("remove", error);
        gone = gone && status == KeyringBackend::Status::Ok;
    }
    return gone;
}
