#pragma once

#include <QString>
#include <QStringList>

// The crash-reporting and usage-analytics service. It starts once per
// process: later starts (a new launch after a logout) do nothing. This
// default records the start in the service log, never the secret. Main
// thread.
class CrashReporter
{
public:
    virtual ~CrashReporter() = default;

    void start(const QString &appSecret, const QStringList &services);
    bool isStarted() const { return m_started; }

protected:
    virtual void begin(const QString &appSecret, const QStringList &services);

private:
    bool m_started = false;
};
