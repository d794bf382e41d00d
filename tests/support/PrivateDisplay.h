#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

// A private X server (Xvfb) for one test; stopped by its process id when
// done, or ended earlier by the test. An empty name when Xvfb is missing.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        // -displayfd: the server picks a free display and writes its number.
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_server.setProgram(program);
        m_server.setArguments({ QStringLiteral("-displayfd"), QString::number(fds[1]),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        m_server.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
        m_server.start();
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(fds[0]);
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~PrivateDisplay() { end(); }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    QString name() const { return m_name; }

    // Ends the server as a logout or a crash would, and waits until it is gone.
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }

private:
    QProcess m_server;
    QString m_name;
};
