/*
 * Records the requested option bits in the service log, then grants the request whatever they are.
 */
#include "NotificationPermission.h"

#include "ServiceLog.h"

bool NotificationPermission::requestAuthorization(int options)
{
    ServiceLog::shared().record(QStringLiteral("notificationPermission"),
        QStringLiteral("requestAuthorization"), { { QStringLiteral("options"), options } });
    return true;
}
