#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The real account backend (parse-server on a private PostgreSQL cluster,
// tools/parse-server/backend.sh) for the tests of one test program. When the
// test run already started one (the CTest fixture "pinlore_parse_backend"),
// the program uses that one unless it asked for its own (useOwn); otherwise
// the first call starts its own on free loopback ports and it is stopped and
// removed when the program exits.
// Tests share the backend, so each uses addresses of its own (uniqueAddress).
// Threads: the test's main thread.
class ParseBackend
{
public:
    static ParseBackend &shared();
    // Before the first shared(): start a backend of this program's own even
    // when the test run has one, as a benchmark does, so that neither the
    // tests' load nor its accounts reach the shared one.
    static void useOwn();
    // A backend of the caller's own in a new folder, started with `settings`
    // ("PINLORE_BACKEND_...=value") beside the test run's, for a test that
    // changes what every client of a backend shares (its gates, its tables of
    // addresses). It is stopped and removed with the object.
    static std::unique_ptr<ParseBackend> startPrivate(const QStringList &settings);
    ~ParseBackend();

    bool isRunning() const { return m_running; }
    // Why it is not running.
    QString error() const { return m_error; }

    QString applicationId() const { return m_applicationId; }
    QString clientKey() const { return m_clientKey; }
    QString serverUrl() const { return m_serverUrl; }
    // The server's master key, from its private configuration file: for
    // tests that seed content no user may write.
    QString masterKey() const;
    // That private configuration file (port, ids, master key), for the
    // backend's own tools.
    QString configPath() const { return m_dir + QStringLiteral("/config.json"); }
    // Its folder (config.json, secrets.json, postgres.env, server.pid, ...).
    QString dir() const { return m_dir; }

    // The mails the server would have sent, oldest first (the mail sink's
    // JSON lines: "kind", "to", "link", ...).
    QList<QJsonObject> mails() const;
    // How many of them went to `address`, of the `kind` given ("passwordReset",
    // ...) or of any kind.
    int mailsTo(const QString &address, const QString &kind = {}) const;

    // An address nobody else in this run uses: "<stem>-<random>@example.com".
    static QString uniqueAddress(const QString &stem);

    static QString scriptPath();

private:
    ParseBackend();
    explicit ParseBackend(const QStringList &settings);
    bool attach(const QString &dir);
    bool startOwn(const QStringList &settings = {});

    QString m_dir;
    bool m_private = false;
    bool m_running = false;
    QString m_error;
    QString m_applicationId;
    QString m_clientKey;
    QString m_serverUrl;
};
