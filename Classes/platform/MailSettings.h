#pragma once

#include "AppConfig.h"

#include <QString>

// Where mail goes: the SMTP server of the settings ("mail" section of
// pinlore.conf, or PINLORE_MAIL_<KEY> in the environment). Without a server
// mail is saved to Documents/Outbox. Any thread.
struct MailSettings
{
    // "smtps://host:465" or "smtp://host:587"; empty: no server.
    static inline const ConfigKey kServer { "mail", "server", "" };
    static inline const ConfigKey kUsername { "mail", "username", "" };
    static inline const ConfigKey kPassword { "mail", "password", "" };
    static inline const ConfigKey kFrom { "mail", "from", "pinlore@pinlore.localhost" };
    // A CA file to trust besides the system's (test certificates).
    static inline const ConfigKey kCaFile { "mail", "ca_file", "" };
    // Off: the app behaves as a device without mail set up.
    static inline const ConfigKey kEnabled { "mail", "enabled", "yes" };
    // Seconds the server may stay silent at any step of a send; then the
    // mail waits in the outbox.
    static inline const ConfigKey kTimeout { "mail", "timeout_seconds", "15" };

    QString server;
    QString username;
    QString password; // never logged
    QString from;
    QString caFile;
    bool enabled = true;
    int timeoutSeconds = 15;

    static MailSettings current();
};
