#include "KeyringPlugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

struct Answer
{
    KeyringBackend::Status status = KeyringBackend::Status::Failed;
    QString text;
    QString error;
};

// Why the keyring can't be used without asking the user (status Locked or
// Unavailable, with the reason), or status Ok when it can: its default
// collection (where QtKeychain keeps items) is locked, or there is none, and
// opening or creating it would show a password prompt.
Answer whyItWouldPrompt()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretService,
        QStringLiteral("/org/freedesktop/secrets/aliases/default"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, KeyringPlugin::kAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return { KeyringBackend::Status::Unavailable, QString(),
            QStringLiteral("the keyring has no default collection (%1)").arg(reply.errorMessage()) };
    if (reply.arguments().constFirst().value<QDBusVariant>().variant().toBool())
        return { KeyringBackend::Status::Locked, QString(), QStringLiteral("the keyring is locked") };
    return { KeyringBackend::Status::Ok, QString(), QString() };
}

Answer answerOf(QKeychain::Job &job)
{
    Answer answer;
    switch (job.error()) {
    case QKeychain::NoError:
        answer.status = KeyringBackend::Status::Ok;
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(&job))
            answer.text = read->textData();
        return answer;
    case QKeychain::EntryNotFound:
        answer.status = KeyringBackend::Status::NotFound;
        return answer;
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        answer.status = KeyringBackend::Status::Unavailable;
        break;
    default:
        answer.status = KeyringBackend::Status::Failed;
        break;
    }
    answer.error = job.errorString();
    return answer;
}

} // namespace

KeyringPlugin::~KeyringPlugin()
{
    if (!m_thread)
        return;
    m_context->deleteLater();
    m_thread->quit();
    // A job that never answered keeps nothing running on the thread's loop;
    // should the thread still not end, it is left to the process's end
    // rather than destroyed while it runs.
    if (m_thread->wait(1000))
        delete m_thread;
}

bool KeyringPlugin::available()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kSecretService).value();
}

QObject *KeyringPlugin::keyringThreadContext()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("keyring"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start();
    }
    return m_context;
}

KeyringBackend::Status KeyringPlugin::run(std::function<QKeychain::Job *()> make, QString *text, QString *error)
{
    if (m_unanswered) {
        if (error)
            *error = QStringLiteral("the keyring did not answer before");
        return Status::Unavailable;
    }
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = promise->get_future();
    QMetaObject::invokeMethod(
        keyringThreadContext(),
        [make = std::move(make), promise] {
            const Answer prompt = whyItWouldPrompt();
            if (prompt.status != Status::Ok) {
                promise->set_value(prompt);
                return;
            }
            QKeychain::Job *job = make();
            // Without this QtKeychain would keep secrets in a plain file when
            // no keyring runs; the app's own fallback decides that instead.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job,
                [promise](QKeychain::Job *done) { promise->set_value(answerOf(*done)); });
            job->start();
        },
        Qt::QueuedConnection);
    if (future.wait_for(std::chrono::milliseconds(kAnswerMs)) != std::future_status::ready) {
        // Its jobs run one after another, so one that hangs (a prompt on a
        // screen no one sees) holds every later one too.
        m_unanswered = true;
        if (error)
            *error = QStringLiteral("the keyring did not answer within %1 ms").arg(kAnswerMs);
        return Status::Unavailable;
    }
    const Answer answer = future.get();
    if (text)
        *text = answer.text;
    if (error)
        *error = answer.error;
    return answer.status;
}

KeyringBackend::Status KeyringPlugin::read(
    const QString &service, const QString &account, QString *password, QString *error)
{
    QString text;
    const Status status = run(
        [service, account] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        },
        &text, error);
    if (status == Status::Ok && password)
        *password = text;
    return status;
}

KeyringBackend::Status KeyringPlugin::write(
    const QString &service, const QString &account, const QString &password, QString *error)
{
    return run(
        [service, account, password] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setTextData(password);
            return job;
        },
        nullptr, error);
}

KeyringBackend::Status KeyringPlugin::remove(const QString &service, const QString &account, QString *error)
{
    const Status status = run(
        [service, account] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        nullptr, error);
    return status == Status::NotFound ? Status::Ok : status;
}
