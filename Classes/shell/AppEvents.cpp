/*
 * Records the launch notice as an "appEvents" entry in the shared service log.
 */
#include "AppEvents.h"

#include "ServiceLog.h"

void AppEvents::activateApp()
{
    ServiceLog::shared().record(QStringLiteral("appEvents"), QStringLiteral("activateApp"));
}
