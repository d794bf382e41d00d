#include "Keychain.h"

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

// { service: { account: password } }
QJsonObject readStore()
{
    QFile file(Keychain::path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeStore(const QJsonObject &store)
{
    if (!QDir().mkpath(QFileInfo(Keychain::path()).absolutePath()))
        return false;
    QSaveFile file(Keychain::path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner only, before a single byte is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(QJsonDocument(store).toJson(QJsonDocument::Compact)) < 0)
        return false;
    return file.commit();
}

} // namespace

QString Keychain::path()
{
    return Sandbox::library() + QStringLiteral("/keychain.json");
}

QString Keychain::password(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    const QJsonValue value = readStore().value(service).toObject().value(account);
    return value.isString() ? value.toString() : QString();
}

bool Keychain::setPassword(const QString &service, const QString &account, const QString &password)
{
    std::lock_guard lock(storeMutex());
    QJsonObject store = readStore();
    QJsonObject accounts = store.value(service).toObject();
    accounts.insert(account, password);
    store.insert(service, accounts);
    return writeStore(store);
}

bool Keychain::removePassword(const QString &service, const QString &account)
{
    std::lock_guard lock(storeMutex());
    QJsonObject store = readStore();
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
