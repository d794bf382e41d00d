#include "WatchLink.h"

#include "ServiceLog.h"

void WatchLink::activateSession()
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("activateSession"));
}

void WatchLink::sendGpsIsInactive(bool inactive)
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendGpsIsInactive"),
        { { QStringLiteral("inactive"), inactive } });
}
