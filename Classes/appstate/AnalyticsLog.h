#pragma once

#include "Analytics.h"

#include <mutex>

// The app's analytics sink: each event is appended as one JSON line
// {"event", "parameters", "time"} to Library/Logs/analytics.jsonl and
// written to the console. Nothing leaves the device. A failed write is
// reported on the console with the file and the reason. Safe from any
// thread.
class AnalyticsLog : public Analytics
{
public:
    static AnalyticsLog &shared();
    // Library/Logs/analytics.jsonl of the current sandbox.
    static QString path();

    void logEvent(const QString &name, const QVariantMap &parameters) override;

private:
    std::mutex m_mutex;
};
