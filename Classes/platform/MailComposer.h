#pragma once

#include "MailMessage.h"
#include "MailSettings.h"
#include "StopToken.h"

#include <QString>

// Sends a composed mail: through the SMTP server of the settings (TLS
// verified; plain text only to a server on this machine), or, without a
// server, saves it as a standard .eml file in Documents/Outbox. Blocking:
// call send() from an executor task when a screen is waiting; the task's
// stop ends an SMTP transfer within a fraction of a second, and the mail is
// then saved in the outbox. Any thread.
class MailComposer
{
public:
    // The values of the phone's mail results.
    enum class Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

    struct Outcome
    {
        Result result = Result::Failed;
        QString error; // for the log and the user; never holds a password
        QString path; // the .eml file when saved
    };

    // False when mail is switched off in the settings, or when there is no
    // server and the outbox cannot be made.
    static bool canSendMail();
    static bool canSendMail(const MailSettings &settings);

    static Outcome send(const MailMessage &mail);
    static Outcome send(const MailMessage &mail, const MailSettings &settings);

    static QString outboxPath();

private:
    static Outcome sendSmtp(const MailMessage &mail, const MailSettings &settings, const StopToken &stop);
    static Outcome saveToOutbox(const MailMessage &mail, const MailSettings &settings);
};
