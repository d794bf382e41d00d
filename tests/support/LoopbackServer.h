#pragma once

#include "HttpClient.h"

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Starts the loopback services program (tools/loopback) for a test, on a
// free port of 127.0.0.1 over HTTPS with the build's test certificate, and
// makes this process trust that certificate (PINLORE_HTTP_CA_FILE). Stopped
// by stop() or the destructor. Typical use in a suite:
//     static LoopbackServer server;  // in SetUpTestSuite: ASSERT_TRUE(server.start());
//     AppConfig::shared().setOverride(kDirectoryBaseUrl, server.baseUrl() + "/directory/");
// Threads: the test's main thread.
class LoopbackServer
{
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Waits at most 10 s for the program to listen. `dataRoot` replaces the
    // sample data folder when given; `arguments` are added to the program's.
    bool start(const QString &dataRoot = QString(), const QStringList &arguments = {});
    void stop();
    bool isRunning() const;

    // "https://127.0.0.1:<port>".
    QString baseUrl() const;
    int port() const { return m_port; }
    static QString caFile();
    static QString programPath();

    // A request to one of the program's control endpoints ("/_control/...",
    // "/db/_control/set?path=...", "/directory/_log", ...), carrying the
    // control token this harness gave the program.
    HttpResponse control(const QString &method, const QString &pathAndQuery, const QByteArray &body = {}) const;
    QByteArray controlToken() const { return m_token; }

    // Failure switches (see tools/loopback/FaultSwitches.h): mode is
    // "status", "slow", "silent", "truncate", "empty", "endless", "huge_length",
    // "gzip_bomb" or "html"; times 0 = until reset.
    bool setFault(
        const QString &prefix, const QString &mode, int status = 500, int delayMs = 0, int times = 0);
    // Clears the faults and the request log.
    bool reset();
    // The requests served so far, oldest first: {"method", "path", "query"}.
    QJsonArray requests() const;
    // Just the paths of requests(), optionally those under a prefix.
    QStringList requestedPaths(const QString &prefix = QString()) const;

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QByteArray m_token;
};
