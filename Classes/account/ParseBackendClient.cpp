/*
 * Hands the shell's backend settings to the account service's live client.
 */
#include "ParseBackendClient.h"

#include "ParseService.h"

void ParseBackendClient::configure(
    const QString &applicationId, const QString &clientKey, const QString &server)
{
    QString address = server;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    ParseService::sharedInstance().client().configure({ applicationId, clientKey, address });
}
