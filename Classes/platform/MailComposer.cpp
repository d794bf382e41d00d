#include "MailComposer.h"

#include "AtomicFile.h"
#include "Console.h"
#include "Executor.h"
#include "MimeWriter.h"
#include "Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString messageIdFor(const QString &from)
{
    const QString domain = from.section(u'@', 1).trimmed();
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@'
        + (domain.isEmpty() ? QStringLiteral("pinlore.localhost") : domain);
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Aborts the transfer once the task's token stops (curl asks several times
// a second, also while it waits for the server).
int onSmtpProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const StopToken *>(user)->stopRequested() ? 1 : 0;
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

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failed(QStringLiteral("cannot start the mail client"));
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray serverUrl = settings.server.toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, serverUrl.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    // TLS always verified; a server elsewhere must speak TLS (STARTTLS on
    // smtp://), so that neither the password nor the mail crosses the
    // network in the clear. Only a server on this machine may skip it.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(
        c, CURLOPT_USE_SSL, isLoopbackHost(url.host()) ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray username = settings.username.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    if (!username.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = "<" + settings.from.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> rcpt;
    for (const QString &r : mail.recipients())
        rcpt.reset(curl_slist_append(rcpt.release(), ("<" + r.toUtf8() + ">").constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray headerLines[] = {
        "From: " + MimeWriter::headerText(settings.from),
        "To: " + MimeWriter::headerText(mail.recipients().join(QStringLiteral(", "))),
        "Subject: " + MimeWriter::headerText(mail.subject()),
        "Date: " + now.toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: <" + MimeWriter::headerText(messageIdFor(settings.from)) + ">",
    };
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const QByteArray &line : headerLines)
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(c));
    const QByteArray body = mail.body().toUtf8();
    curl_mimepart *part = curl_mime_addpart(mime.get());
    curl_mime_data(part, body.constData(), size_t(body.size()));
    curl_mime_type(part, mail.bodyIsHtml() ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "base64");
    for (const MailAttachment &a : mail.attachments()) {
        part = curl_mime_addpart(mime.get());
        curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
        curl_mime_type(part, a.mimeType.toLatin1().constData());
        curl_mime_filename(part, a.fileName.toUtf8().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onSmtpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_ABORTED_BY_CALLBACK && stop.stopRequested())
        return { Result::Failed, QStringLiteral("stopped"), {} };
    if (code != CURLE_OK) {
        const QString reason
            = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
        return failed(QStringLiteral("SMTP to ") + url.host() + QStringLiteral(": ") + reason);
    }
    return { Result::Sent, {}, {} };
}
