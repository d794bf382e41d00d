#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One file carried by a mail: its bytes, MIME type and the name the
// receiver sees.
struct MailAttachment
{
    QByteArray data;
    QString mimeType;
    QString fileName;
};

// A mail as the compose dialog and the senders see it: a value, so it can
// be handed to a worker thread. Any thread.
class MailMessage
{
public:
    void setToRecipients(const QStringList &recipients) { m_recipients = recipients; }
    void setSubject(const QString &subject) { m_subject = subject; }
    void setMessageBody(const QString &body, bool isHtml)
    {
        m_body = body;
        m_bodyIsHtml = isHtml;
    }
    // The name is made safe for file systems; a type that is not of the
    // form "type/subtype" becomes "application/octet-stream".
    void addAttachmentData(const QByteArray &data, const QString &mimeType, const QString &fileName);
    void removeAttachment(int index);

    const QStringList &recipients() const { return m_recipients; }
    const QString &subject() const { return m_subject; }
    const QString &body() const { return m_body; }
    bool bodyIsHtml() const { return m_bodyIsHtml; }
    const QList<MailAttachment> &attachments() const { return m_attachments; }

    // Recipients that are not a plain address (empty, spaces, line breaks,
    // angle brackets, no "@"); the senders refuse a message with any.
    QStringList invalidRecipients() const;
    static bool isPlainAddress(const QString &address);

private:
    QStringList m_recipients;
    QString m_subject;
    QString m_body;
    bool m_bodyIsHtml = false;
    QList<MailAttachment> m_attachments;
};
