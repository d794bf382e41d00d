/*
 * Sends a mail through a configured SMTP server, or, without one, saves it as an .eml file in the
 * outbox. send validates the settings and recipients, notes the mail as untold, and writes the
 * MIME message atomically. With a server, sendSmtp then builds the request for the network
 * backend. The outbox file is removed only once the server accepted the mail. The untold notes are
 * empty files under the library's UnsentMail folder, named like the outbox files. untoldMails
 * lists those whose mail still waits, and noteTold removes a note.
 */
#include "MailComposer.h"

#include "AtomicFile.h"
#include "Console.h"
#include "Executor.h"
#include "HttpClient.h"
#include "MimeWriter.h"
#include "NetworkBackend.h"
#include "Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace {

QString messageIdFor(const QString &from)
{
    const QString domain = from.section(u'@', 1).trimmed();
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@'
        + (domain.isEmpty() ? QStringLiteral("pinlore.localhost") : domain);
}

// Logs the reason and returns Failed with no path.
MailComposer::Outcome failed(const QString &error)
{
    Console::warning(lcPlatform, QStringLiteral("Mail not sent: ") + error);
    return { MailComposer::Result::Failed, error, {} };
}

QString newOutboxFile(const QString &folder)
{
    // Names look like "yyyyMMdd-HHmmss-<8 hex>.eml" in UTC. The random part keeps two mails saved
    // in the same second apart.
    return folder + u'/' + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-'
        + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".eml");
}

// The notes of mails not yet told, one empty file named like the mail.
QString untoldFolder()
{
    return Sandbox::library() + QStringLiteral("/UnsentMail");
}

void noteUntold(const QString &path)
{
    const QString folder = untoldFolder();
    QString reason;
    // Only the file name is kept, so noteTold and untoldMails pair a note with its mail by name
    // within the outbox.
    if (!QDir().mkpath(folder) || !AtomicFile::write(folder + u'/' + QFileInfo(path).fileName(), {}, &reason))
        Console::warning(lcPlatform, QStringLiteral("Cannot note the unsent mail ") + path + u' ' + reason);
}

} // namespace

bool MailComposer::canSendMail()
{
    return canSendMail(MailSettings::current());
}

bool MailComposer::canSendMail(const MailSettings &settings)
{
    if (!settings.enabled)
        return false;
    if (!settings.server.isEmpty())
        return true;
    // Without a server, sending means saving, so mail can be sent when the outbox exists or can be
    // created, and this call creates it.
    return QDir().mkpath(outboxPath());
}

QString MailComposer::outboxPath()
{
    return Sandbox::documents() + QStringLiteral("/Outbox");
}

MailComposer::Outcome MailComposer::send(const MailMessage &mail)
{
    return send(mail, MailSettings::current());
}

MailComposer::Outcome MailComposer::send(
    const MailMessage &mail, const MailSettings &settings, const QString &outboxFile)
{
    if (!settings.enabled)
        return failed(QStringLiteral("mail is switched off in the settings"));
    const QStringList invalid = mail.invalidRecipients();
    if (!invalid.isEmpty())
        return failed(QStringLiteral("not an e-mail address: ") + invalid.join(QStringLiteral(", ")));
    if (!MailMessage::isPlainAddress(settings.from))
        return failed(
            QStringLiteral("the sender in the settings is not an e-mail address: ") + settings.from);

    // In the outbox before the send starts: a quit or a kill at any moment
    // of it leaves the mail there, noted to be told at the next start.
    const QString folder = outboxPath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot create the folder ") + folder);
    const QString path = outboxFile.isEmpty() ? newOutboxFile(folder) : outboxFile;
    // The note comes before the file. A kill between the two leaves a note without a mail, which
    // untoldMails ignores.
    noteUntold(path);
    const QString messageId = messageIdFor(settings.from);
    QString reason;
    if (!AtomicFile::write(path,
            MimeWriter::message(mail, settings.from, QDateTime::currentDateTime(), messageId), &reason)) {
        // When the file could not be written, there is no mail to tell about, so the note goes
        // too.
        noteTold(path);
        return failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + reason);
    }
    if (settings.server.isEmpty())
        return { Result::Saved, {}, path, true };

    // The executor's stop token lets a cancel end the send. sendSmtp then returns Saved and the
    // file stays.
    Outcome outcome = sendSmtp(mail, settings, messageId, Executor::currentStop());
    if (outcome.result == Result::Sent) {
        // Only now, when the server has it, the mail leaves the outbox.
        if (!QFile::remove(path))
            Console::warning(lcPlatform,
                QStringLiteral("Mail sent, but it could not be removed from the outbox: ") + path);
        noteTold(path);
        return outcome;
    }
    // On Saved or a failed SMTP send the note is left, so the next start still reports this mail,
    // and the caller gets its path.
    outcome.path = path;
    if (outcome.result == Result::Saved)
        Console::warning(lcPlatform,
            QStringLiteral("Mail not sent (%1); it waits in the outbox: %2").arg(outcome.error, path));
    return outcome;
}

QStringList MailComposer::untoldMails()
{
    QStringList mails;
    const QDir notes(untoldFolder());
    // A note without its mail (the user removed it; or it is a send of this
    // run, noted before its file is written) says nothing.
    for (const QString &name : notes.entryList(QDir::Files)) {
        // Notes are matched against the current outbox path, so a note is reported only while a
        // file of the same name is there.
        const QString mail = outboxPath() + u'/' + name;
        if (QFileInfo(mail).isFile())
            mails.append(mail);
    }
    return mails;
}

void MailComposer::noteTold(const QString &path)
{
    const QString note = untoldFolder() + u'/' + QFileInfo(path).fileName();
    // A missing note is not an error. Only a note that exists but cannot be removed is logged.
    if (QFileInfo::exists(note) && !QFile::remove(note))
        Console::warning(lcPlatform, QStringLiteral("Cannot remove ") + note);
}

MailComposer::Outcome MailComposer::sendSmtp(
    const MailMessage &mail, const MailSettings &settings, const QString &messageId, const StopToken &stop)
{
    if (mail.recipients().isEmpty())
        return failed(QStringLiteral("no recipient"));
    const QUrl url(settings.server);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps"))
        || url.host().isEmpty())
        return failed(
            QStringLiteral("the mail server in the settings is not an smtp:// or smtps:// address"));

    QString unavailable;
    NetworkBackend *network = HttpClient::backend(&unavailable);
    if (!network)
        return failed(unavailable);
    SmtpMail send;
    send.serverUrl = settings.server.toUtf8();
    // TLS always verified; a server elsewhere must speak TLS (STARTTLS on
    // smtp://), so that neither the password nor the mail crosses the
    // network in the clear. Only a server on this machine may skip it.
    send.requireTls = !HttpClient::isLoopbackHost(url.host());
    send.caFile = settings.caFile.toLocal8Bit();
    send.username = settings.username.toUtf8();
    send.password = settings.password.toUtf8();
    // Envelope addresses go in angle brackets, and each recipient gets its own entry.
    send.from = "<" + settings.from.toUtf8() + ">";
    for (const QString &r : mail.recipients())
        send.recipients.append("<" + r.toUtf8() + ">");
    const QDateTime now = QDateTime::currentDateTime();
    // The Message-ID is the one written into the outbox file, so the saved copy and the sent copy
    // carry the same ID.
    send.headerLines = {
        "From: " + MimeWriter::addressList({ settings.from }),
        "To: " + MimeWriter::addressList(mail.recipients()),
        "Subject: " + MimeWriter::headerText(mail.subject()),
        "Date: " + now.toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: <" + messageId.toLatin1() + ">",
    };
    // The body is the first part and carries a UTF-8 charset parameter. Each attachment adds a
    // part with its own Content-Disposition line.
    send.parts.append({ mail.body().toUtf8(),
        (mail.bodyIsHtml() ? QByteArrayLiteral("text/html") : QByteArrayLiteral("text/plain"))
            + MimeWriter::parameter("charset", QStringLiteral("UTF-8")),
        {} });
    for (const MailAttachment &a : mail.attachments())
        send.parts.append({ a.data, MimeWriter::attachmentType(a),
            { "Content-Disposition: " + MimeWriter::attachmentDisposition(a) } });
    send.timeoutSeconds = settings.timeoutSeconds;
    send.stop = stop;

    const SmtpOutcome sent = network->sendMail(send);
    // A stop or a timeout counts as Saved, since the mail can still be sent from the outbox. Any
    // other error is Failed.
    if (sent.stopped)
        return { Result::Saved, QStringLiteral("stopped"), {} };
    if (sent.timedOut)
        return { Result::Saved, QStringLiteral("no answer from ") + url.host() + QStringLiteral(" in time"),
            {} };
    if (!sent.error.isEmpty())
        return failed(QStringLiteral("SMTP to ") + url.host() + QStringLiteral(": ") + sent.error);
    return { Result::Sent, {}, {} };
}
