#pragma once

#include <QString>

// Where mail goes: the SMTP server of the settings ("mail" section of
// pinlore.conf, or PINLORE_MAIL_<KEY> in the environment). Without a server
// mail is saved to Documents/Outbox. Any thread.
struct MailSettings
{
    // "smtps://host:465" or "smtp://host:587"; empty: no server.
    QString server;
    QString username;
    QString password; // never logged
    QString from;
    // A CA file to trust besides the system's (test certificates).
    QString caFile;
    // Off: the app behaves as a device without mail set up.
    bool enabled = true;

    static MailSettings current();
};
