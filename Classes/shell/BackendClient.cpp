/*
 * Records both start-up calls, configure and registerSubclasses, as "backend" entries in the
 * shared service log.
 */
#include "BackendClient.h"

#include "ServiceLog.h"

void BackendClient::configure()
{
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("configure"));
}

void BackendClient::registerSubclasses()
{
    ServiceLog::shared().record(QStringLiteral("backend"), QStringLiteral("registerSubclasses"));
}
