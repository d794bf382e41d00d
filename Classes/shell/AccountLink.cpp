/*
 * The default only logs whether a user id was given, not the id itself, then completes with
 * failure and an empty error.
 */
#include "AccountLink.h"

#include "ServiceLog.h"

void AccountLink::updateUserCountryAndLanguageForUser(const QString &userId, Completion completion)
{
    ServiceLog::shared().record(QStringLiteral("account"), QStringLiteral("updateUserCountryAndLanguage"),
        { { QStringLiteral("userSet"), !userId.isEmpty() } });
    if (completion)
        completion(false, QString());
}
