#pragma once

#include "MailMessage.h"

#include <QByteArray>
#include <QDateTime>

// A mail as Internet message text (RFC 5322 with MIME multipart/mixed):
// the standard .eml layout that mail programs open. Header texts are
// encoded (RFC 2047) and stripped of line breaks; bodies and attachments
// are base64. Any thread.
namespace MimeWriter {

QByteArray message(
    const MailMessage &mail, const QString &from, const QDateTime &date, const QString &messageId);

// "=?UTF-8?B?...?=" for a text with non-ASCII letters; plain ASCII as it is.
// Line breaks are removed either way, so a text cannot add header lines.
QByteArray headerText(const QString &text);

// A quoted parameter value (file names): quotes and backslashes escaped.
QByteArray quotedParameter(const QString &text);

// Base64 broken into lines of 76 characters with CRLF.
QByteArray base64Lines(const QByteArray &data);

} // namespace MimeWriter
