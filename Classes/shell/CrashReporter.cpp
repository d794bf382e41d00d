/*
 * start passes to the virtual begin only on its first call per instance. This default begin logs
 * whether a secret was given and the service names, never the secret itself.
 */
#include "CrashReporter.h"

#include "ServiceLog.h"

#include <QJsonArray>

void CrashReporter::start(const QString &appSecret, const QStringList &services)
{
    if (m_started)
        return;
    m_started = true;
    begin(appSecret, services);
}

void CrashReporter::begin(const QString &appSecret, const QStringList &services)
{
    ServiceLog::shared().record(QStringLiteral("crashReporter"), QStringLiteral("start"),
        { { QStringLiteral("secretSet"), !appSecret.isEmpty() },
            { QStringLiteral("services"), QJsonArray::fromStringList(services) } });
}
