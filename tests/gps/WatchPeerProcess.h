#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// The stand-in watch (tools/watchpeer) as a child process of a test. Reading
// its output blocks the calling thread without running its event loop, so
// a test can see what the app wrote while the main thread has not yet
// handled anything. Threads: the test's main thread.
class WatchPeerProcess
{
public:
    ~WatchPeerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // Waits until the peer has connected and said hello.
    bool start(const QString &socketPath, const QStringList &options = {})
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(
            TestPaths::watchPeerProgram(), QStringList { QStringLiteral("--socket"), socketPath } + options);
        if (!m_process.waitForStarted(5000))
            return false;
        const std::optional<QByteArray> line = nextLine();
        return line && line->startsWith("connected ");
    }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(3000);
    }

    // The next line the peer printed, or nothing within the time.
    std::optional<QByteArray> nextLine(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return m_process.readLine().chopped(1);
    }

    // The next frame that arrived from the app, skipping status lines.
    std::optional<QJsonObject> nextFrame(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (
            const std::optional<QByteArray> line = nextLine(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (line->startsWith("recv "))
                return QJsonDocument::fromJson(line->mid(5)).object();
        }
        return std::nullopt;
    }

    // Nothing more printed within the time.
    bool quiet(int timeoutMs = 300) { return !nextLine(timeoutMs); }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};
