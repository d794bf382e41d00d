#include "MimeWriter.h"

#include <QUuid>

namespace MimeWriter {

namespace {

QString oneLine(const QString &text)
{
    QString s = text;
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

QByteArray headerText(const QString &text)
{
    const QString line = oneLine(text);
    if (isPlainAscii(line))
        return line.toLatin1();
    return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

QByteArray quotedParameter(const QString &text)
{
    QByteArray out = "\"";
    for (const char c : oneLine(text).toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray message(
    const MailMessage &mail, const QString &from, const QDateTime &date, const QString &messageId)
{
    const QByteArray boundary = "=_pinlore_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray out;
    out += "From: " + headerText(from) + "\r\n";
    if (!mail.recipients().isEmpty())
        out += "To: " + headerText(mail.recipients().join(QStringLiteral(", "))) + "\r\n";
    out += "Subject: " + headerText(mail.subject()) + "\r\n";
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "Message-ID: <" + headerText(messageId) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

    out += "--" + boundary + "\r\n";
    out += QByteArray("Content-Type: ") + (mail.bodyIsHtml() ? "text/html" : "text/plain")
        + "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(mail.body().toUtf8());

    for (const MailAttachment &a : mail.attachments()) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + a.mimeType.toLatin1() + "\r\n";
        out += "Content-Disposition: attachment; filename=" + quotedParameter(a.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace MimeWriter
