#include "BackendClient.h"

#include "ServiceLog.h"

void BackendClient::configure(const QString &applicationId, const QString &clientKey, const QString &server)
{
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("configure"),
        { { QStringLiteral("applicationIdSet"), !applicationId.isEmpty() },
            { QStringLiteral("clientKeySet"), !clientKey.isEmpty() }, { QStringLiteral("server"), server } });
}

void BackendClient::registerSubclasses()
{
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("registerSubclasses"));
}
