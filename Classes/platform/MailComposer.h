#pragma once

#include "MailMessage.h"
#include "MailSettings.h"
#include "StopToken.h"

#include <QString>
#include <QStringList>

// Sends a composed mail through the SMTP server of the settings (TLS
// verified; plain text only to a server on this machine). Every mail goes
// to the outbox (Documents/Outbox, a standard .eml file) before its send
// starts and leaves it only once the server took it, so that whatever ends
// the send (no server, a server that stays silent, a refusal, a quit, a
// kill) the mail waits there. A mail whose user was not told where it went
// (the app ended during the send) is noted until a notice told it.
//
// Blocking: call send() from an executor task when a screen is waiting; the
// task's stop ends an SMTP transfer within a fraction of a second at any
// step. Any thread.
class MailComposer
{
public:
    // The values of the phone's mail results.
    enum class Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

    struct Outcome
    {
        Result result = Result::Failed;
        QString error; // for the log and the user; never holds a password
        // The mail's file while it waits in the outbox: when saved, and
        // after a failed attempt (the next attempt writes the same file).
        QString path;
        // Saved because no server is set up (otherwise the server did not
        // take it in time, or the send was stopped).
        bool noServer = false;
    };

    // False when mail is switched off in the settings, or when there is no
    // server and the outbox cannot be made.
    static bool canSendMail();
    static bool canSendMail(const MailSettings &settings);

    // `outboxFile`: the file an earlier attempt of the same mail left.
    static Outcome send(const MailMessage &mail);
    static Outcome send(
        const MailMessage &mail, const MailSettings &settings, const QString &outboxFile = {});

    static QString outboxPath();

    // The outbox's mails that nobody has told the user of yet, and the note
    // that the user has now been told where a mail waits.
    static QStringList untoldMails();
    static void noteTold(const QString &path);

private:
    // Sent, Saved (silent server, stopped) or Failed; the file is left to
    // the caller.
    static Outcome sendSmtp(const MailMessage &mail, const MailSettings &settings, const QString &messageId,
        const StopToken &stop);
};
