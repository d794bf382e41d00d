#pragma once

#include "MailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// A mail as Internet message text (RFC 5322 with MIME multipart/mixed):
// the standard .eml layout that mail programs open. Header texts are
// encoded as RFC 2047 words and stripped of line breaks, attachment names
// both as RFC 2231 says and as RFC 2047 words; long header lines are folded, so that
// no line runs past 78 characters. Bodies and attachments are base64.
// Any thread.
namespace MimeWriter {

QByteArray message(
    const MailMessage &mail, const QString &from, const QDateTime &date, const QString &messageId);

// An unstructured header's text (a subject): plain ASCII as it is, folded
// between words when long; anything else as "=?UTF-8?B?...?=" words of
// whole characters, at most 75 characters each, one a line. Line breaks are
// removed either way, so a text cannot add header lines.
QByteArray headerText(const QString &text);

// Plain addresses (MailMessage::isPlainAddress) as an address list,
// folded after a comma when long.
QByteArray addressList(const QStringList &addresses);

// One parameter of a MIME header, with the ";" before it: a short ASCII
// value quoted (quotes and backslashes escaped), any other value (also one
// that reads as an encoded word) in RFC 2231's form
// (name*=UTF-8''%C3%BC...), split into numbered sections on lines of their
// own when long. Line breaks in the value are removed.
QByteArray parameter(const QByteArray &name, const QString &value);

// The Content-Type and Content-Disposition values of an attachment: its
// type with its name ("name", any value but short plain ASCII as RFC 2047
// "Q" words in quotes, the form tools without RFC 2231 read), and "attachment"
// with its file name (as parameter() writes it).
QByteArray attachmentType(const MailAttachment &attachment);
QByteArray attachmentDisposition(const MailAttachment &attachment);

// Base64 broken into lines of 76 characters with CRLF.
QByteArray base64Lines(const QByteArray &data);

} // namespace MimeWriter
