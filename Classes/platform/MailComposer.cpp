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
#include <QUrl>
#include <QUuid>

namespace {

QString messageIdFor(const QString &from)
{
    const QString domain = from.section(u'@', 1).trimmed();
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@'
        + (domain.isEmpty() ? QStringLiteral("pinlore.localhost") : domain);
}

MailComposer::Outcome failed(const QString &error)
{
    Console::warning(lcPlatform, QStringLiteral("Mail not sent: ") + error);
    return { MailComposer::Result::Failed, error, {} };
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

MailComposer::Outcome MailComposer::send(const MailMessage &mail, const MailSettings &settings)
{
    if (!settings.enabled)
        return failed(QStringLiteral("mail is switched off in the settings"));
    const QStringList invalid = mail.invalidRecipients();
    if (!invalid.isEmpty())
        return failed(QStringLiteral("not an e-mail address: ") + invalid.join(QStringLiteral(", ")));
    if (!MailMessage::isPlainAddress(settings.from))
        return failed(
            QStringLiteral("the sender in the settings is not an e-mail address: ") + settings.from);
    if (settings.server.isEmpty())
        return saveToOutbox(mail, settings);
    const StopToken stop = Executor::currentStop();
    const Outcome outcome = sendSmtp(mail, settings, stop);
    if (outcome.result == Result::Failed && stop.stopRequested()) {
        // Quitting cut the send short: the mail waits in the outbox
        // instead of being lost.
        const Outcome saved = saveToOutbox(mail, settings);
        if (saved.result == Result::Saved)
            Console::warning(lcPlatform,
                QStringLiteral("Mail not sent before the app quit; saved in the outbox: ") + saved.path);
        return saved;
    }
    return outcome;
}

MailComposer::Outcome MailComposer::saveToOutbox(const MailMessage &mail, const MailSettings &settings)
{
    const QString folder = outboxPath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot create the folder ") + folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = folder + u'/' + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-'
        + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".eml");
    QString reason;
    if (!AtomicFile::write(path, MimeWriter::message(mail, settings.from, now, messageIdFor(settings.from)), &reason))
        return failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + reason);
    return { Result::Saved, {}, path };
}

MailComposer::Outcome MailComposer::sendSmtp(
    const MailMessage &mail, const MailSettings &settings, const StopToken &stop)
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
    send.from = "<" + settings.from.toUtf8() + ">";
    for (const QString &r : mail.recipients())
        send.recipients.append("<" + r.toUtf8() + ">");
    const QDateTime now = QDateTime::currentDateTime();
    send.headerLines = {
        "From: " + MimeWriter::addressList({ settings.from }),
        "To: " + MimeWriter::addressList(mail.recipients()),
        "Subject: " + MimeWriter::headerText(mail.subject()),
        "Date: " + now.toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: <" + messageIdFor(settings.from).toLatin1() + ">",
    };
    send.parts.append({ mail.body().toUtf8(),
        (mail.bodyIsHtml() ? QByteArrayLiteral("text/html") : QByteArrayLiteral("text/plain"))
            + MimeWriter::parameter("charset", QStringLiteral("UTF-8")),
        {} });
    for (const MailAttachment &a : mail.attachments())
        send.parts.append({ a.data, MimeWriter::attachmentType(a),
            { "Content-Disposition: " + MimeWriter::attachmentDisposition(a) } });
    send.stop = stop;

    const QString reason = network->sendMail(send);
    if (!reason.isEmpty() && stop.stopRequested())
        return { Result::Failed, QStringLiteral("stopped"), {} };
    if (!reason.isEmpty())
        return failed(QStringLiteral("SMTP to ") + url.host() + QStringLiteral(": ") + reason);
    return { Result::Sent, {}, {} };
}
