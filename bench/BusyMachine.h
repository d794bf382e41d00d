#pragma once

// Busy loops on every processor of the machine while it lives: what a
// golfer's machine may be doing (a build, a video call) when the app starts.
// Main thread only.

#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

class BusyMachine
{
public:
    BusyMachine()
    {
        for (int n = 0; n < QThread::idealThreadCount(); ++n) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("while :; do :; done") });
            m_loops.push_back(std::move(loop));
        }
    }
    ~BusyMachine()
    {
        for (const auto &loop : m_loops) {
            loop->kill();
            loop->waitForFinished(5000);
        }
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};
