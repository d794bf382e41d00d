#pragma once

#include "HttpClient.h"
#include "ParseBackend.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <future>

// The run command's backend (scripts/backend.sh) in a temporary folder of its
// own, for tests that start, break and mend a whole backend. It is scheduled
// beside the tests, as the test run's own backend is, and goes with
// everything in it when this object goes.
// Threads: the test's main thread.
class RunCommandBackend
{
public:
    // The folder is made below `parent` (a small file system of its own for
    // the full-disk test).
    explicit RunCommandBackend(const QString &parent = QDir::tempPath())
        : m_dir(parent + QStringLiteral("/pinlore-parse-XXXXXX"))
    {
        // PostgreSQL's own account must pass through to the state folder.
        QFile::setPermissions(m_dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                | QFileDevice::ExeOther);
    }

    ~RunCommandBackend()
    {
        QProcess destroy;
        destroy.start(QStringLiteral("bash"), { ParseBackend::scriptPath(), QStringLiteral("destroy"), state() });
        destroy.waitForFinished(120000);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString state() const { return m_dir.filePath(QStringLiteral("state")); }
    QString serverUrl() const { return m_serverUrl; }

    static QString script() { return TestPaths::sourceDir() + QStringLiteral("/scripts/backend.sh"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PINLORE_BACKEND_DIR"), state());
        // Scheduled beside the tests, as the test run's own backend is.
        environment.insert(QStringLiteral("PINLORE_BACKEND_OWN_SESSION"), QStringLiteral("0"));
        return environment;
    }

    // scripts/backend.sh start; true when it ended well and printed the
    // settings the app needs. What it wrote to its error output lands in
    // `errors`.
    bool start(QString *errors = nullptr)
    {
        QProcess start;
        start.setProcessEnvironment(environment());
        start.start(QStringLiteral("bash"), { script(), QStringLiteral("start") });
        // The first start of a cluster takes a while on a busy machine.
        const bool ended = start.waitForFinished(240000);
        if (errors)
            *errors = QString::fromUtf8(start.readAllStandardError());
        if (!ended || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0)
            return false;
        const QString settings = QString::fromUtf8(start.readAllStandardOutput());
        static const QRegularExpression line(QStringLiteral("export (PINLORE_BACKEND_[A-Z_]+)=(\\S+)"));
        for (auto match = line.globalMatch(settings); match.hasNext();) {
            const QRegularExpressionMatch setting = match.next();
            m_settings.insert(setting.captured(1), setting.captured(2));
        }
        m_serverUrl = m_settings.value(QStringLiteral("PINLORE_BACKEND_SERVER_URL"));
        return !m_serverUrl.isEmpty();
    }

    // A request below the mount path as the app's client sends it, or with
    // the master key from the backend's private configuration.
    HttpResponse call(const QString &method, const QString &path, const QByteArray &body = {},
        const QByteArray &session = {}) const
    {
        HttpRequest request = baseRequest(method, path, body);
        if (!session.isEmpty())
            request.headers.append({ "X-Parse-Session-Token", session });
        return send(request);
    }
    HttpResponse callAsAdministrator(const QString &method, const QString &path, const QByteArray &body = {}) const
    {
        QFile file(state() + QStringLiteral("/config.json"));
        const QByteArray masterKey = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("masterKey")).toString().toUtf8()
            : QByteArray();
        HttpRequest request = baseRequest(method, path, body);
        request.headers.append({ "X-Parse-Master-Key", masterKey });
        return send(request);
    }

    // What the health check says: 200 "ok", or 503 "not ready".
    HttpResponse health() const { return call(QStringLiteral("GET"), QStringLiteral("/health")); }

    // The process id that <state>/<file> names, or 0.
    qint64 pidIn(const QString &file) const
    {
        QFile pid(state() + QLatin1Char('/') + file);
        return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
    }

    QByteArray supervisorLog() const
    {
        QFile log(state() + QStringLiteral("/supervisor.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    HttpRequest baseRequest(const QString &method, const QString &path, const QByteArray &body) const
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(m_serverUrl + path);
        request.headers = { { "X-Parse-Application-Id",
                                m_settings.value(QStringLiteral("PINLORE_BACKEND_APPLICATION_ID")).toUtf8() },
            { "X-Parse-Client-Key", m_settings.value(QStringLiteral("PINLORE_BACKEND_CLIENT_KEY")).toUtf8() },
            { "Content-Type", "application/json" } };
        request.body = body;
        request.timeoutSeconds = 30;
        return request;
    }

    static HttpResponse send(const HttpRequest &request)
    {
        // The client must not run on the main thread.
        return std::async(std::launch::async, [request] { return HttpClient::request(request); }).get();
    }

    QTemporaryDir m_dir;
    QHash<QString, QString> m_settings;
    QString m_serverUrl;
};
