#include "MimeWriter.h"

#include <QUuid>

namespace MimeWriter {

namespace {

// RFC 5322's recommended line length; RFC 2047 words are at most 75.
constexpr qsizetype kLineLength = 78;
// UTF-8 bytes in one encoded word: 39 bytes are 52 base64 characters, 64
// with "=?UTF-8?B?" and "?=", which leaves room for "Subject: " before it.
constexpr qsizetype kWordBytes = 39;
// Encoded characters in one section of an RFC 2231 parameter.
constexpr qsizetype kSectionLength = 60;
// Encoded characters in one "Q" word of a parameter: with ' name="' before
// it and '"' after, its line stays within 78.
constexpr qsizetype kQWordLength = 56;
const QByteArray kFold = "\r\n ";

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

// The text's characters, each as its UTF-8 bytes: a surrogate pair stays
// one character, so no word or section ends inside one.
QList<QByteArray> utf8Characters(const QString &text)
{
    QList<QByteArray> characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters.append(text.mid(i, length).toUtf8());
        i += length - 1;
    }
    return characters;
}

// ASCII words joined by spaces, a line break before a word that would run
// past the line's end.
QByteArray foldedAscii(const QString &text)
{
    QByteArray out;
    qsizetype column = 0;
    const QList<QByteArray> words = text.toLatin1().split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            if (column > 0 && column + 1 + words.at(i).size() > kLineLength - 10) {
                out += "\r\n";
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += words.at(i);
        column += words.at(i).size();
    }
    return out;
}

// RFC 2231's attribute-char: what a section may hold unencoded.
bool isAttributeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$&+-.^_`|~").contains(c);
}

QByteArray percentEncoded(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        if (isAttributeChar(c)) {
            out += c;
        } else {
            out += '%';
            out += QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

// Plain ASCII that a reader takes as it is: a text that reads as an
// encoded word ("=?UTF-8?B?...?=") would be decoded into another one.
bool readsAsItIs(const QString &line)
{
    return isPlainAscii(line) && !line.contains(QLatin1String("=?"));
}

// RFC 2047 words of whole characters, at most 75 characters each.
QList<QByteArray> encodedWords(const QString &line)
{
    QList<QByteArray> words;
    QByteArray word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append("=?UTF-8?B?" + word.toBase64() + "?=");
        word.clear();
    };
    for (const QByteArray &character : utf8Characters(line)) {
        if (word.size() + character.size() > kWordBytes)
            flush();
        word += character;
    }
    flush();
    return words;
}

QByteArray quoted(const QByteArray &name, const QString &line)
{
    QByteArray out = "; " + name + "=\"";
    for (const char c : line.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// RFC 2047 "Q" words of whole characters, each on a line of its own after
// ' name="'. Letters, digits, '-' and '.' stay as they are, a space is '_',
// all else "=XX": no word holds '/', which tools that do not decode them
// (munpack) would take for a folder in the name.
QList<QByteArray> quotedPrintableWords(const QString &line)
{
    QList<QByteArray> words;
    QByteArray word;
    for (const QByteArray &character : utf8Characters(line)) {
        QByteArray encoded;
        for (const char c : character) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                || c == '.')
                encoded += c;
            else if (c == ' ')
                encoded += '_';
            else
                encoded += '=' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        }
        if (word.size() + encoded.size() > kQWordLength) {
            words.append("=?UTF-8?Q?" + word + "?=");
            word.clear();
        }
        word += encoded;
    }
    if (!word.isEmpty())
        words.append("=?UTF-8?Q?" + word + "?=");
    return words;
}

// A parameter as mail programs wrote it before RFC 2231: a value that is
// not short plain ASCII as RFC 2047 words inside the quotes, folded between
// words.
QByteArray encodedWordParameter(const QByteArray &name, const QString &value)
{
    const QString line = oneLine(value);
    if (readsAsItIs(line) && line.size() <= kSectionLength)
        return quoted(name, line);
    return ";" + kFold + name + "=\"" + quotedPrintableWords(line).join(kFold) + '"';
}

} // namespace

QByteArray headerText(const QString &text)
{
    const QString line = oneLine(text);
    const auto foldable = [&line] {
        for (const QStringView word : QStringView(line).split(u' '))
            if (word.size() > kLineLength - 10)
                return false;
        return true;
    };
    if (readsAsItIs(line) && foldable())
        return foldedAscii(line);
    return encodedWords(line).join(kFold);
}

QByteArray addressList(const QStringList &addresses)
{
    QByteArray out;
    qsizetype column = 4; // "To: "
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QByteArray address = oneLine(addresses.at(i)).toLatin1();
        if (i > 0) {
            out += ',';
            ++column;
            if (column + 1 + address.size() > kLineLength) {
                out += "\r\n";
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += address;
        column += address.size();
    }
    return out;
}

QByteArray parameter(const QByteArray &name, const QString &value)
{
    const QString line = oneLine(value);
    if (readsAsItIs(line) && line.size() <= kSectionLength)
        return quoted(name, line);
    // Sections of whole characters; the first names the charset.
    QList<QByteArray> sections;
    QByteArray section = "UTF-8''";
    for (const QByteArray &character : utf8Characters(line)) {
        const QByteArray encoded = percentEncoded(character);
        if (section.size() + encoded.size() > kSectionLength && !section.endsWith("''")) {
            sections.append(section);
            section.clear();
        }
        section += encoded;
    }
    sections.append(section);
    if (sections.size() == 1)
        return ";" + kFold + name + "*=" + sections.first();
    QByteArray out;
    for (qsizetype i = 0; i < sections.size(); ++i)
        out += ";" + kFold + name + '*' + QByteArray::number(i) + "*=" + sections.at(i);
    return out;
}

QByteArray attachmentType(const MailAttachment &attachment)
{
    // Tools that know no RFC 2231 (munpack, older mail programs) find the
    // name here; the disposition's file name carries it in RFC 2231's form.
    return attachment.mimeType.toLatin1() + encodedWordParameter("name", attachment.fileName);
}

QByteArray attachmentDisposition(const MailAttachment &attachment)
{
    return "attachment" + parameter("filename", attachment.fileName);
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
    out += "From: " + addressList({ from }) + "\r\n";
    if (!mail.recipients().isEmpty())
        out += "To: " + addressList(mail.recipients()) + "\r\n";
    out += "Subject: " + headerText(mail.subject()) + "\r\n";
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "Message-ID: <" + oneLine(messageId).toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // The boundary on a line of its own: beside the type it would pass 78.
    out += "Content-Type: multipart/mixed;" + kFold + "boundary=\"" + boundary + "\"\r\n\r\n";

    out += "--" + boundary + "\r\n";
    out += QByteArray("Content-Type: ") + (mail.bodyIsHtml() ? "text/html" : "text/plain")
        + parameter("charset", QStringLiteral("UTF-8")) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(mail.body().toUtf8());

    for (const MailAttachment &a : mail.attachments()) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + attachmentType(a) + "\r\n";
        out += "Content-Disposition: " + attachmentDisposition(a) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace MimeWriter
