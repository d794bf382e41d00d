// The run command's start of a stopped backend (scripts/backend.sh start):
// the settings the app needs go out, and the output closes, before the
// backend has started, so that the run command starts the app at once; also
// when the port is fixed (PINLORE_BACKEND_PORT).

#include "RunCommandBackend.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A port nothing listens on now.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

TEST(RunCommandStartTest, AStoppedBackendOnAFixedPortGivesItsSettingsBeforeItIsUp)
{
    RunCommandBackend backend;
    ASSERT_TRUE(backend.isValid());
    QString errors;
    ASSERT_TRUE(backend.start(&errors)) << errors.toStdString();
    QProcess stop;
    stop.setProcessEnvironment(backend.environment());
    stop.start(QStringLiteral("bash"), { RunCommandBackend::script(), QStringLiteral("stop") });
    ASSERT_TRUE(stop.waitForFinished(120000));
    ASSERT_NE(backend.health().status, 200);

    // The start is held at its last step (adding the sample clubs, after
    // the backend is up) for as long as this test holds that step's lock.
    const int lock = ::open(QFile::encodeName(backend.state() + QStringLiteral("/.seed.lock")).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    const auto closeLock = qScopeGuard([lock] { ::close(lock); });
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcessEnvironment environment = backend.environment();
    environment.insert(QStringLiteral("PINLORE_BACKEND_PORT"), QString::number(port));
    // The start's output is a pipe of this test's, whose end it sees as
    // the run command does.
    int output[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const auto closeOutput = qScopeGuard([&output] { ::close(output[0]); });
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setChildProcessModifier([writer = output[1]] { ::dup2(writer, STDOUT_FILENO); });
    start.start(QStringLiteral("bash"), { RunCommandBackend::script(), QStringLiteral("start") });
    ::close(output[1]);
    // The settings, up to the end of the output; the bound only turns a
    // hang into a failure.
    QByteArray settings;
    bool closed = false;
    const QDeadlineTimer deadline(240000);
    pollfd readable { output[0], POLLIN, 0 };
    while (!closed && ::poll(&readable, 1, int(deadline.remainingTime())) > 0) {
        char block[4096];
        const ssize_t got = ::read(output[0], block, sizeof block);
        closed = got == 0;
        if (got <= 0 && !closed)
            break;
        settings.append(block, qsizetype(std::max<ssize_t>(got, 0)));
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(settings.contains(
        QStringLiteral("export PINLORE_BACKEND_SERVER_URL=http://127.0.0.1:%1/parse\n").arg(port).toUtf8()))
        << settings.toStdString();
    EXPECT_TRUE(settings.contains("export PINLORE_BACKEND_CLIENT_KEY=")) << settings.toStdString();

    // Let go, the start ends well, and the backend answers where the
    // settings said. Its last step was held only now: had the settings
    // waited for the end, the step would have given up on the lock first.
    ::flock(lock, LOCK_UN);
    ASSERT_TRUE(start.waitForFinished(240000));
    const QString said = QString::fromUtf8(start.readAllStandardError());
    EXPECT_EQ(start.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("sample clubs could not be added"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("settings changed"))) << said.toStdString();
    QString restarted;
    ASSERT_TRUE(backend.start(&restarted)) << restarted.toStdString();
    EXPECT_EQ(backend.serverUrl(), QStringLiteral("http://127.0.0.1:%1/parse").arg(port));
    EXPECT_EQ(backend.health().status, 200);
}
