#include "Keychain.h"

#include "Console.h"
#include "FileFailure.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    QFile file(Keychain::path());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Console::warning(lcPlatform,
            QStringLiteral("Keychain not readable: %1: %2").arg(Keychain::path(), file.errorString()));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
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
    QSaveFile file(path);
    // Owner only, before a single byte is written.
    const bool ok = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(QJsonDocument(store).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
    if (!ok)
        FileFailure::saveFailed(path, file.errorString());
    return ok;
}

} // namespace

QString Keychain::path()
{
    return Sandbox::library() + QStringLiteral("/keychain.json");
}

QString Keychain::password(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    const QJsonValue value = readStore(false).value(service).toObject().value(account);
    return value.isString() ? value.toString() : QString();
}

bool Keychain::setPassword(const QString &service, const QString &account, const QString &password)
{
    std::lock_guard lock(storeMutex());
    QJsonObject store = readStore(true);
    QJsonObject accounts = store.value(service).toObject();
    accounts.insert(account, password);
    store.insert(service, accounts);
    return writeStore(store);
}

bool Keychain::removePassword(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    QJsonObject store = readStore(true);
    QJsonObject accounts = store.value(service).toObject();
    if (!accounts.contains(account))
        return true;
    accounts.remove(account);
    if (accounts.isEmpty())
        store.remove(service);
    else
        store.insert(service, accounts);
    return writeStore(store);
}
