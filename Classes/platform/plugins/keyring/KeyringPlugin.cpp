#include "KeyringPlugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Runs a job to its end on the calling thread: QtKeychain answers through
// signals, so the thread turns a local event loop until then.
KeyringBackend::Status run(QKeychain::Job &job, QString *error)
{
    job.setAutoDelete(false);
    // Without this QtKeychain would keep secrets in a plain file when no
    // keyring runs; the app's own fallback decides that instead.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    switch (job.error()) {
    case QKeychain::NoError:
        return KeyringBackend::Status::Ok;
    case QKeychain::EntryNotFound:
        return KeyringBackend::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        if (error)
            *error = job.errorString();
        return KeyringBackend::Status::Unavailable;
    default:
        if (error)
            *error = job.errorString();
        return KeyringBackend::Status::Failed;
    }
}

} // namespace

bool KeyringPlugin::available()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

KeyringBackend::Status KeyringPlugin::read(
    const QString &service, const QString &account, QString *password, QString *error)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    const Status status = run(job, error);
    if (status == Status::Ok && password)
        *password = job.textData();
    return status;
}

KeyringBackend::Status KeyringPlugin::write(
    const QString &service, const QString &account, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setTextData(password);
    return run(job, error);
}

KeyringBackend::Status KeyringPlugin::remove(const QString &service, const QString &account, QString *error)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const Status status = run(job, error);
    return status == Status::NotFound ? Status::Ok : status;
}
