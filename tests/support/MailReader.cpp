/*
 * Turns a raw message into lower-cased headers and decoded parts. The text is first split at its
 * first blank line into a head and a body. A body that is not multipart becomes one part. A
 * multipart body is cut at its boundary lines, and each piece is split the same way. readPart
 * takes each part's media type and file name and undoes base64 or quoted-printable; the subject
 * and file names go through decodeWords.
 */
#include "MailReader.h"

#include <QRegularExpression>

namespace {

// Continuation lines join the header above with one space. A later header of the same name
// replaces the earlier one, and lines with nothing before a colon are skipped. Without a blank
// line, the whole text is head and the body is empty.
void splitHead(const QByteArray &text, QMap<QByteArray, QByteArray> &headers, QByteArray &body)
{
    QByteArray normal = text;
    normal.replace("\r\n", "\n");
    qsizetype end = normal.indexOf("\n\n");
    const QByteArray head = end < 0 ? normal : normal.left(end);
    body = end < 0 ? QByteArray() : normal.mid(end + 2);
    QByteArray name;
    for (const QByteArray &line : head.split('\n')) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !name.isEmpty()) {
            headers[name] += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        name = line.left(colon).trimmed().toLower();
        headers[name] = line.mid(colon + 1).trimmed();
    }
}

// An RFC 2231 value: "charset'language'%XX..." on its first encoded
// section, percent escapes on every encoded one.
QByteArray decodeExtended(const QByteArray &value, bool first)
{
    QByteArray text = value;
    if (first) {
        // Only the first section carries the charset and language. They are cut off and the
        // charset is not applied, so "UTF-8''a%20b" gives the bytes "a b".
        const qsizetype quote = text.indexOf('\'');
        const qsizetype second = quote < 0 ? -1 : text.indexOf('\'', quote + 1);
        if (second >= 0)
            text = text.mid(second + 1);
    }
    return QByteArray::fromPercentEncoding(text);
}

// name*=..., or name*0*=... name*1=... sections in order.
QByteArray extendedParameter(const QByteArray &header, const char *name)
{
    const QString text = QString::fromUtf8(header);
    const QRegularExpression whole(QStringLiteral("(?:^|;)\\s*%1\\*=([^;\\s]+)").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    // A single name*= value wins. Otherwise the numbered sections are joined from 0 upward and
    // stop at the first missing index.
    if (const auto m = whole.match(text); m.hasMatch())
        return decodeExtended(m.captured(1).toLatin1(), true);
    QByteArray out;
    for (int i = 0;; ++i) {
        const QRegularExpression section(
            QStringLiteral("(?:^|;)\\s*%1\\*%2(\\*?)=(\"(?:[^\"\\\\]|\\\\.)*\"|[^;\\s]+)")
                .arg(QLatin1String(name))
                .arg(i),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = section.match(text);
        if (!m.hasMatch())
            return out;
        QByteArray value = m.captured(2).toLatin1();
        if (value.startsWith('"'))
            value = value.mid(1, value.size() - 2);
        // A section with the star is percent-decoded; one without it is taken literally, with its
        // quotes already stripped.
        out += m.captured(1).isEmpty() ? value : decodeExtended(value, i == 0);
    }
}

QByteArray parameter(const QByteArray &header, const char *name)
{
    // Lookup order is the extended form, then a quoted value with its backslash escapes undone,
    // then a bare token; the result is empty when none matches.
    if (const QByteArray extended = extendedParameter(header, name); !extended.isEmpty())
        return extended;
    const QRegularExpression quoted(QStringLiteral("%1=\"((?:[^\"\\\\]|\\\\.)*)\"").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = quoted.match(QString::fromUtf8(header));
    if (m.hasMatch()) {
        QString v = m.captured(1);
        v.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        return v.toUtf8();
    }
    const QRegularExpression plain(
        QStringLiteral("%1=([^;\\s]+)").arg(QLatin1String(name)), QRegularExpression::CaseInsensitiveOption);
    const auto p = plain.match(QString::fromUtf8(header));
    return p.hasMatch() ? p.captured(1).toUtf8() : QByteArray();
}

QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "=" before a line break is a soft break, and both are dropped. "=C3=A9" becomes the two
        // bytes C3 A9. A "=" with fewer than two characters after it is kept as is.
        if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

MailPart readPart(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    MailPart part;
    part.headers = headers;
    const QByteArray type = headers.value("content-type");
    // The media type stops at the first semicolon, so "Text/Plain; charset=utf-8" gives
    // "text/plain".
    part.contentType = type.left(type.indexOf(';') < 0 ? type.size() : type.indexOf(';')).trimmed().toLower();
    // The disposition's filename is preferred over the type's name.
    QByteArray name = parameter(headers.value("content-disposition"), "filename");
    if (name.isEmpty())
        name = parameter(type, "name");
    part.fileName = ReadMail::decodeWords(name);
    const QByteArray encoding = headers.value("content-transfer-encoding").toLower();
    // Base64 is read with its line breaks removed; any other encoding leaves the body unchanged.
    if (encoding == "base64")
        part.body = QByteArray::fromBase64(QByteArray(body).replace("\n", ""));
    else if (encoding == "quoted-printable")
        part.body = decodeQuotedPrintable(body);
    else
        part.body = body;
    return part;
}

} // namespace

QString ReadMail::decodeWords(const QByteArray &header)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    QString text = QString::fromUtf8(header);
    QString out;
    qsizetype at = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(at, m.capturedStart() - at);
        // Whitespace between two encoded words is dropped, so "=?UTF-8?Q?a_b?= =?UTF-8?Q?c?="
        // gives "a bc". Text before the first word, and non-blank text between words, is kept.
        if (!between.trimmed().isEmpty() || at == 0)
            out += between;
        const QByteArray data = m.captured(3).toLatin1();
        // The charset is ignored and the bytes are always read as UTF-8; in Q form, underscores
        // become spaces before the escapes are undone.
        out += QString::fromUtf8(m.captured(2).toUpper() == QLatin1String("B")
                ? QByteArray::fromBase64(data)
                : decodeQuotedPrintable(QByteArray(data).replace('_', ' ')));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

ReadMail ReadMail::parse(const QByteArray &message)
{
    ReadMail mail;
    QByteArray body;
    splitHead(message, mail.headers, body);
    mail.subject = decodeWords(mail.headers.value("subject"));
    const QByteArray type = mail.headers.value("content-type");
    const QByteArray boundary = parameter(type, "boundary");
    // A message that is not multipart, or that names no boundary, becomes one part built from the
    // message's own headers.
    if (!type.toLower().startsWith("multipart/") || boundary.isEmpty()) {
        mail.parts.append(readPart(mail.headers, body));
        return mail;
    }
    const QByteArray delimiter = "--" + boundary;
    const QList<QByteArray> chunks = ("\n" + body).split('\n');
    QByteArray current;
    bool inside = false;
    for (const QByteArray &line : chunks) {
        // Lines must equal a delimiter exactly. Text before the first one and after the closing
        // one is skipped, and a part not followed by a delimiter line is never added.
        if (line == delimiter || line == delimiter + "--") {
            if (inside) {
                QMap<QByteArray, QByteArray> headers;
                QByteArray partBody;
                splitHead(current, headers, partBody);
                // Every collected line got a newline, and the one before the delimiter belongs to
                // it, so it is chopped: "hi\n" before "--b" yields "hi".
                if (partBody.endsWith('\n'))
                    partBody.chop(1);
                mail.parts.append(readPart(headers, partBody));
            }
            current.clear();
            inside = line == delimiter;
            continue;
        }
        if (inside)
            current += line + '\n';
    }
    return mail;
}
