#pragma once

#include "KeyringBackend.h"

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

namespace QKeychain {
class Job;
}

// Secrets in the desktop's keyring (Secret Service) through QtKeychain.
// QtKeychain answers through signals, so its jobs run on a thread of the
// plugin's own with its own event loop; the caller waits for the answer
// without turning its event loop, so no queued work of the caller's thread
// (the main thread's, above all) runs in the middle of a keychain call.
// A locked keyring, or one without a default collection, counts as none for
// the call: opening it would ask the user for a password in a prompt that
// may never be seen. A keyring that does not answer within kAnswerMs counts
// as none for the rest of the process.
// Threads: any; calls are answered one after another.
class KeyringPlugin : public QObject, public KeyringBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreKeyringBackend_iid)
    Q_INTERFACES(KeyringBackend)

public:
    static constexpr int kAnswerMs = 3000;

    ~KeyringPlugin() override;

    bool available() override;
    Status read(const QString &service, const QString &account, QString *password, QString *error) override;
    Status write(const QString &service, const QString &account, const QString &password, QString *error) override;
    Status remove(const QString &service, const QString &account, QString *error) override;

private:
    // Makes the job on the keyring thread, runs it there and waits for it.
    Status run(std::function<QKeychain::Job *()> make, QString *text, QString *error);
    QObject *keyringThreadContext();

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on m_thread
    std::atomic<bool> m_unanswered { false };
};
