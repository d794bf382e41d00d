#pragma once

#include "MailComposer.h"
#include "MailMessage.h"
#include "StopToken.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QLabel;

// The compose screen of a mail: recipients, subject, body and the list of
// attachments, with Send and Cancel. Sending runs on the executor; the
// result callback runs on the main thread once, with Sent, Saved (outbox),
// Failed or Cancelled. A failed attempt keeps the dialog open with the
// reason, and the next attempt takes the mail's place in the outbox; Cancel
// then reports Saved (the mail waits in the outbox), or Failed when the
// mail never got there. Cancel while the mail is on its way stops the send
// and the mail waits in the outbox. A sent mail, or one saved in the
// outbox, is then told to the user in one alert (with the file's path),
// unless the caller tells it itself. A mail in the outbox counts as told
// (MailComposer::noteTold) only once the user answered that alert; a
// caller that tells it notes it so itself. Until then the next start tells
// it. The dialog covers its parent's window.
// Main thread only.
class MailComposeDialog : public QDialog
{
    Q_OBJECT

public:
    using ResultHandler = std::function<void(MailComposer::Result, const QString &error)>;

    explicit MailComposeDialog(const MailMessage &message, QWidget *parent = nullptr);

    void setResultHandler(ResultHandler handler) { m_handler = std::move(handler); }
    // False: the result handler tells the user where the mail went, and
    // notes a saved mail told once the user answered (outcome().path).
    void setTellsOutcome(bool tells) { m_tellsOutcome = tells; }
    // The last attempt's outcome (also in the result handler).
    const MailComposer::Outcome &outcome() const { return m_outcome; }

    // The message as edited so far.
    MailMessage message() const;

    // The buttons' actions, also for tests.
    void send();
    void cancel();

    QLineEdit *recipientsField() const { return m_recipients; }
    QLineEdit *subjectField() const { return m_subject; }
    QTextEdit *bodyField() const { return m_body; }
    QListWidget *attachmentList() const { return m_attachmentList; }
    QPushButton *sendButton() const { return m_send; }

protected:
    void reject() override;

private:
    void finish(const MailComposer::Outcome &outcome);
    void tellOutcome();

    // Without a parent: a phone-sized window.
    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 600;

    MailMessage m_message;
    ResultHandler m_handler;
    bool m_finished = false;
    bool m_sending = false;
    bool m_tellsOutcome = true;
    MailComposer::Outcome m_outcome { MailComposer::Result::Cancelled, {}, {}, false };
    QLineEdit *m_recipients = nullptr;
    QLineEdit *m_subject = nullptr;
    QTextEdit *m_body = nullptr;
    QListWidget *m_attachmentList = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    // Stops a send on its way when the dialog goes or Cancel is pressed.
    StopSource m_work;
};
