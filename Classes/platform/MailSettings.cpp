/*
 * Reads the "mail" section of AppConfig into a MailSettings value, trimming the server and sender.
 */
#include "MailSettings.h"

MailSettings MailSettings::current()
{
    const AppConfig &config = AppConfig::shared();
    MailSettings s;
    s.server = config.value(kServer).trimmed();
    s.username = config.value(kUsername);
    s.password = config.value(kPassword);
    s.from = config.value(kFrom).trimmed();
    s.caFile = config.value(kCaFile);
    s.enabled = config.boolValue(kEnabled);
    // A zero or negative timeout keeps the default of 15 seconds.
    s.timeoutSeconds = config.intValue(kTimeout) > 0 ? config.intValue(kTimeout) : s.timeoutSeconds;
    return s;
}
