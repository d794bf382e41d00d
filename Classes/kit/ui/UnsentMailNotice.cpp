/*
 * Builds a once-only notice from the mails MailComposer has not yet reported. The notice is armed
 * only when there are such mails, and each of them is marked as reported once the user answers.
 */
#include "UnsentMailNotice.h"

#include "MailComposer.h"

#include <QDir>

UnsentMailNotice::UnsentMailNotice(QObject *parent)
    : UnsentMailNotice(MailComposer::untoldMails(), parent)
{ }

// The list is taken once, at construction.
UnsentMailNotice::UnsentMailNotice(const QStringList &mails, QObject *parent)
    // No notification: only what the last run left is told.
    : OnceNotice({ QStringLiteral("UnsentMailNotification"), QStringLiteral("UnsentMail-Title"),
                     QStringLiteral("UnsentMail-Message"), QStringLiteral("unsentMailNotice"),
                     QDir::toNativeSeparators(MailComposer::outboxPath()) },
        !mails.isEmpty(), parent)
    , m_mails(mails)
{ }

void UnsentMailNotice::answered()
{
    for (const QString &mail : m_mails)
        MailComposer::noteTold(mail);
}
