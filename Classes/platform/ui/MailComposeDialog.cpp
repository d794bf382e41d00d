#include "MailComposeDialog.h"

#include "AlertController.h"
#include "DesktopPalette.h"
#include "Executor.h"
#include "Localization.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QStringList splitRecipients(const QString &text)
{
    QStringList list;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            list.append(address);
    }
    return list;
}

QString orDefault(const QString &key, const QString &fallback)
{
    const QString text = Localization::text(key);
    return text.isEmpty() || text == key ? fallback : text;
}

} // namespace

MailComposeDialog::MailComposeDialog(const MailMessage &message, QWidget *parent)
    : QDialog(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("MailComposeDialog"));
    setPalette(DesktopPalette::resolved());
    setWindowTitle(orDefault(QStringLiteral("MailComposeTitle"), QStringLiteral("New Message")));

    m_recipients = new QLineEdit(message.recipients().join(QStringLiteral(", ")), this);
    m_subject = new QLineEdit(message.subject(), this);
    m_body = new QTextEdit(this);
    if (message.bodyIsHtml())
        m_body->setHtml(message.body());
    else
        m_body->setPlainText(message.body());
    m_attachmentList = new QListWidget(this);
    for (const MailAttachment &a : message.attachments())
        m_attachmentList->addItem(
            QStringLiteral("%1 (%2, %3)")
                .arg(a.fileName, a.mimeType, QLocale::system().formattedDataSize(a.data.size())));
    m_attachmentList->setMaximumHeight(80);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(orDefault(QStringLiteral("MailComposeTo"), QStringLiteral("To:")), m_recipients);
    form->addRow(orDefault(QStringLiteral("MailComposeSubject"), QStringLiteral("Subject:")), m_subject);

    auto *buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(
        orDefault(QStringLiteral("MailComposeSend"), QStringLiteral("Send")), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(Localization::text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    connect(m_send, &QPushButton::clicked, this, &MailComposeDialog::send);
    connect(m_cancel, &QPushButton::clicked, this, &MailComposeDialog::cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_attachmentList);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    // As on the phone, the composer covers the app's window and is no wider.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        resize(window->size());
        move(window->pos());
    } else {
        resize(kDefaultWidth, kDefaultHeight);
    }
}

MailMessage MailComposeDialog::message() const
{
    MailMessage edited = m_message;
    edited.setToRecipients(splitRecipients(m_recipients->text()));
    edited.setSubject(m_subject->text());
    // An HTML body stays the caller's markup unless the user changed it.
    if (m_message.bodyIsHtml())
        edited.setMessageBody(m_body->document()->isModified() ? m_body->toHtml() : m_message.body(), true);
    else
        edited.setMessageBody(m_body->toPlainText(), false);
    return edited;
}

void MailComposeDialog::send()
{
    if (m_sending || m_finished)
        return;
    const MailMessage mail = message();
    const QStringList invalid = mail.invalidRecipients();
    if (!invalid.isEmpty()) {
        // Let the user correct the address instead of failing the mail.
        m_status->setText(
            orDefault(QStringLiteral("MailComposeInvalidAddress"), QStringLiteral("Not an e-mail address:"))
            + u' ' + invalid.join(QStringLiteral(", ")));
        return;
    }
    m_sending = true;
    m_send->setEnabled(false);
    m_status->setText(orDefault(QStringLiteral("MailComposeSending"), QStringLiteral("Sending…")));
    QPointer<MailComposeDialog> self(this);
    const MailSettings settings = MailSettings::current();
    // On the executor, so that quitting (or Cancel) stops the transfer
    // instead of waiting out the server's time-out. An earlier failed
    // attempt's file in the outbox is replaced, not doubled.
    const bool started = Executor::shared().run(
        [self, mail, settings, outboxFile = m_outcome.path](const StopToken &) {
            const MailComposer::Outcome outcome = MailComposer::send(mail, settings, outboxFile);
            QMetaObject::invokeMethod(
                qApp,
                [self, outcome] {
                    if (self)
                        self->finish(outcome);
                },
                Qt::QueuedConnection);
        },
        m_work.token());
    if (!started)
        finish(
            { MailComposer::Result::Failed, QStringLiteral("the application is quitting"), m_outcome.path });
}

void MailComposeDialog::cancel()
{
    if (m_finished)
        return;
    if (m_sending) {
        // The send ends within a moment; its outcome (the mail waiting in
        // the outbox) closes the dialog.
        m_work.requestStop();
        return;
    }
    if (m_outcome.result != MailComposer::Result::Failed) {
        finish({ MailComposer::Result::Cancelled, {}, {} });
        return;
    }
    // Giving up after a failed attempt: the mail waits in the outbox when
    // the attempt put it there; otherwise the failure is reported.
    MailComposer::Outcome givenUp = m_outcome;
    if (!givenUp.path.isEmpty())
        givenUp.result = MailComposer::Result::Saved;
    finish(givenUp);
}

void MailComposeDialog::reject()
{
    cancel();
}

void MailComposeDialog::tellOutcome()
{
    QString text;
    if (m_outcome.result == MailComposer::Result::Sent) {
        text = orDefault(QStringLiteral("MailComposeSent"), QStringLiteral("The mail was sent."));
    } else if (m_outcome.result == MailComposer::Result::Saved) {
        text = (m_outcome.noServer
                       ? orDefault(QStringLiteral("MailComposeSaved"), QStringLiteral("Saved in the outbox:"))
                       : orDefault(QStringLiteral("MailComposeUnsent"),
                           QStringLiteral("The mail could not be sent. It waits in the outbox:")))
            + u' ' + QDir::toNativeSeparators(m_outcome.path);
    }
    if (text.isEmpty())
        return;
    auto *notice = new AlertController(QString(), text);
    notice->setObjectName(QStringLiteral("mailOutcomeNotice"));
    // Told once the golfer answered: an alert the app's end took away
    // unread leaves the mail to the next start's notice.
    const QString waiting = m_outcome.result == MailComposer::Result::Saved ? m_outcome.path : QString();
    notice->addAction(Localization::text(QStringLiteral("OK")), AlertAction::Style::Default, [waiting] {
        if (!waiting.isEmpty())
            MailComposer::noteTold(waiting);
    });
    if (!notice->presentOnTop())
        delete notice;
}

void MailComposeDialog::finish(const MailComposer::Outcome &outcome)
{
    if (m_finished)
        return;
    const bool attempt = m_sending;
    m_sending = false;
    m_outcome = outcome;
    // Cancelled on its way: whatever ended the send, a mail in the outbox
    // waits there.
    if (m_work.stopRequested() && outcome.result == MailComposer::Result::Failed && !outcome.path.isEmpty())
        m_outcome.result = MailComposer::Result::Saved;
    if (attempt && m_outcome.result == MailComposer::Result::Failed && !m_work.stopRequested()) {
        // Keep the dialog, so that nothing the user wrote is lost; Cancel
        // then gives the mail up to the outbox.
        if (m_outcome.error.isEmpty())
            m_outcome.error = QStringLiteral("unknown error");
        m_send->setEnabled(true);
        m_status->setText(
            orDefault(QStringLiteral("MailComposeFailed"), QStringLiteral("The mail could not be sent."))
            + u' ' + m_outcome.error);
        return;
    }
    m_finished = true;
    if (m_tellsOutcome)
        tellOutcome();
    const MailComposer::Outcome result = m_outcome; // the handler may delete the dialog
    done(result.result == MailComposer::Result::Cancelled || result.result == MailComposer::Result::Failed
            ? QDialog::Rejected
            : QDialog::Accepted);
    if (m_handler)
        m_handler(result.result, result.error);
}
