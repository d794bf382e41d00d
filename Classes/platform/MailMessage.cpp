/*
 * Checks what goes into a mail before the senders use it. Attachment types must match a
 * "type/subtype" pattern, names go through SafeFileName, and recipients are held to a strict
 * address pattern.
 */
#include "MailMessage.h"

#include "SafeFileName.h"

#include <QRegularExpression>

void MailMessage::addAttachmentData(const QByteArray &data, const QString &mimeType, const QString &fileName)
{
    // "image/png" passes. "text/plain; charset=x" fails on the space and ';' and becomes
    // application/octet-stream. \z also turns down a trailing line break.
    static const QRegularExpression kMimeType(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*\\z"));
    const QString type
        = kMimeType.match(mimeType).hasMatch() ? mimeType : QStringLiteral("application/octet-stream");
    m_attachments.append({ data, type, SafeFileName::make(fileName, QStringLiteral("attachment")) });
}

void MailMessage::removeAttachment(int index)
{
    // An index out of range is ignored.
    if (index >= 0 && index < m_attachments.size())
        m_attachments.removeAt(index);
}

bool MailMessage::isPlainAddress(const QString &address)
{
    // Deliberately strict: whatever passes goes into SMTP commands and
    // header lines.
    static const QRegularExpression kAddress(
        QStringLiteral("^[A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}\\z"));
    return kAddress.match(address).hasMatch();
}

QStringList MailMessage::invalidRecipients() const
{
    QStringList invalid;
    for (const QString &r : m_recipients)
        if (!isPlainAddress(r))
            invalid.append(r);
    return invalid;
}
