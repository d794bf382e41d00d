/*
 * Tests the mail compose dialog. It fills its fields from a MailMessage and sends the edited mail
 * to a local SMTP sink. It rejects a bad address, and a second cancel adds no report. With no
 * server it saves the mail to the outbox, and a cancel during a send or after a failed send also
 * leaves the mail there. Each test writes the server into the sandbox config before opening a
 * dialog, and watches the result handler, the outbox folder and any alerts shown.
 */
#include "MailComposeDialog.h"

#include "AppConfig.h"

#include "AlertController.h"
#include "Localization.h"
#include "MailReader.h"
#include "Sandbox.h"
#include "ScreenShot.h"
#include "SmtpSink.h"
#include "TestSandbox.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Pumps events until done returns true or ms passes. The default done is never true, so that form
// just runs the event loop for ms. The 5 ms sleep keeps the loop from spinning between passes.
void waitFor(
    int ms, const std::function<bool()> &done = [] { return false; })
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The fixture keeps the window and the counted results for dialogs made by openOverWindow.
class MailComposeDialogTest : public TestSandbox
{
protected:
    // Writes the server and sender into pinlore.conf in the sandbox library, then reloads
    // AppConfig so the dialog sees them. Tests pass an empty server to get the save-to-outbox path
    // instead of a send.
    void useServer(const QString &server)
    {
        QSettings conf(Sandbox::library() + QStringLiteral("/pinlore.conf"), QSettings::IniFormat);
        conf.setValue(QStringLiteral("mail/server"), server);
        conf.setValue(QStringLiteral("mail/from"), QStringLiteral("scores@pinlore.example"));
        // Syncing first puts the values on disk before the reload reads the file.
        conf.sync();
        AppConfig::shared().reload();
    }

    // A compose dialog over a window of the app's size, with a mail to the
    // club; its results are counted.
    MailComposeDialog *openOverWindow()
    {
        // The window lives in a member so it outlives the dialog, which is parented to the root
        // view. With WA_DeleteOnClose set, the dialog deletes itself on close, so callers hold
        // only a raw pointer.
        m_window = std::make_unique<Window>();
        m_window->resize(Window::kDefaultWidth, Window::kDefaultHeight);
        auto *root = new ViewController;
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
        MailMessage mail = message();
        mail.setToRecipients({ QStringLiteral("club@example.org") });
        auto *dialog = new MailComposeDialog(mail, root->view());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->setResultHandler([this](MailComposer::Result r, const QString &) {
            ++m_calls;
            m_result = r;
        });
        return dialog;
    }

    std::unique_ptr<Window> m_window;
    int m_calls = 0;
    // Tests check m_calls before m_result, so this default is never taken for a reported result.
    MailComposer::Result m_result = MailComposer::Result::Failed;

    // Plain-text body plus a 1234-byte CSV attachment. The same bytes are checked on the wire, and
    // the attachment list shows its name and type.
    static MailMessage message()
    {
        MailMessage mail;
        mail.setSubject(QStringLiteral("Scorecard"));
        mail.setMessageBody(QStringLiteral("My card from today."), false);
        mail.addAttachmentData(
            QByteArray(1234, 'x'), QStringLiteral("text/csv"), QStringLiteral("Scorecard.csv"));
        return mail;
    }
};

} // namespace

TEST_F(MailComposeDialogTest, ShowsTheMailAndSendsWhatTheUserEdited)
{
    SmtpSink sink;
    // The sink's url becomes the mail server, so the send goes to the local sink.
    useServer(sink.url());
    MailComposeDialog dialog(message());
    dialog.show();
    EXPECT_EQ(dialog.subjectField()->text(), QStringLiteral("Scorecard"));
    EXPECT_EQ(dialog.bodyField()->toPlainText(), QStringLiteral("My card from today."));
    ASSERT_EQ(dialog.attachmentList()->count(), 1);
    EXPECT_TRUE(
        dialog.attachmentList()->item(0)->text().startsWith(QStringLiteral("Scorecard.csv (text/csv")));

    // The two addresses are separated by "; " and must arrive as two separate SMTP recipients.
    dialog.recipientsField()->setText(QStringLiteral("club@example.org; anna@example.org"));
    ScreenShot::save(&dialog, QStringLiteral("MailComposeDialog"));

    int calls = 0;
    MailComposer::Result result = MailComposer::Result::Failed;
    dialog.setResultHandler([&](MailComposer::Result r, const QString &) {
        ++calls;
        result = r;
    });
    // The send is asynchronous, so the test waits up to 10 s for the handler. A successful send
    // hides the dialog.
    dialog.send();
    waitFor(10000, [&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, MailComposer::Result::Sent);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(sink.waitForMessages(1));
    EXPECT_EQ(sink.messages().first().recipients,
        QStringList({ QStringLiteral("club@example.org"), QStringLiteral("anna@example.org") }));
    const ReadMail read = ReadMail::parse(sink.messages().first().data);
    // The received mail has two parts: the body first, then the attachment.
    ASSERT_EQ(read.parts.size(), 2);
    EXPECT_EQ(read.parts[0].body, "My card from today.");
    EXPECT_EQ(read.parts[1].body, QByteArray(1234, 'x'));
}

TEST_F(MailComposeDialogTest, BadAddressKeepsTheDialogAndCancelReportsOnce)
{
    // With no server, the bad address is rejected before anything is sent or saved. The handler
    // stays silent and the dialog stays open.
    useServer({});
    MailComposeDialog dialog(message());
    dialog.show();
    int calls = 0;
    MailComposer::Result result = MailComposer::Result::Sent;
    dialog.setResultHandler([&](MailComposer::Result r, const QString &) {
        ++calls;
        result = r;
    });
    dialog.recipientsField()->setText(QStringLiteral("not an address"));
    dialog.send();
    waitFor(50);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dialog.isVisible());
    // The second cancel must not report again: exactly one Cancelled call.
    dialog.cancel();
    dialog.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, MailComposer::Result::Cancelled);
    // The outbox is either absent or empty, so a cancelled mail with a bad address is not saved.
    EXPECT_FALSE(QDir(Sandbox::documents() + QStringLiteral("/Outbox")).exists()
        && !QDir(Sandbox::documents() + QStringLiteral("/Outbox")).isEmpty());
}

// Over the phone-sized window the form fits, in English and German, and
// a mail without a server tells the user where it was saved.
TEST_F(MailComposeDialogTest, FitsTheWindowAndSaysWhereTheMailWent)
{
    useServer({});
    // Each language gets its own window. English is restored after the loop so later tests see
    // English text.
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(language);
        Window window;
        window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
        auto *root = new ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        MailMessage mail = message();
        mail.setToRecipients({ QStringLiteral("support@pinlore.example") });
        auto *dialog = new MailComposeDialog(mail, root->view());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // Pumps events briefly so the layout settles before the screenshot and the size checks.
        waitFor(50);
        ScreenShot::save(dialog, QStringLiteral("MailComposeDialog_%1").arg(language));
        EXPECT_LE(dialog->width(), window.width());
        // Every button must lie inside the dialog and be at least as wide as its text, so a
        // translation is not clipped.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            const QRect shown(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(shown)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        }

        int calls = 0;
        dialog->setResultHandler([&](MailComposer::Result r, const QString &) {
            ++calls;
            EXPECT_EQ(r, MailComposer::Result::Saved);
        });
        // With no server, send reports Saved and writes an .eml file into Documents/Outbox.
        dialog->send();
        waitFor(10000, [&] { return calls > 0; });
        ASSERT_EQ(calls, 1);
        const QStringList saved
            = QDir(Sandbox::documents() + QStringLiteral("/Outbox")).entryList({ QStringLiteral("*.eml") });
        ASSERT_FALSE(saved.isEmpty());
        // The saved notice is the window's topmost view controller, and its message names the path
        // of the saved file.
        auto *notice = qobject_cast<AlertController *>(window.topMostViewController());
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->message().contains(Sandbox::documents() + QStringLiteral("/Outbox/")))
            << notice->message().toStdString();
        EXPECT_TRUE(notice->message().endsWith(QStringLiteral(".eml")));
        ScreenShot::save(&window, QStringLiteral("MailSavedNotice_%1").arg(language));
    }
    Localization::shared().setLanguage("en");
}

namespace {

// The alerts shown over everything now.
QList<AlertController *> shownAlerts()
{
    // Looks through every top-level widget and keeps only the alerts whose views are visible.
    QList<AlertController *> alerts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (AlertController *alert : widget->findChildren<AlertController *>())
            if (alert->view()->isVisible())
                alerts.append(alert);
    return alerts;
}

} // namespace

// Cancel while the server hangs stops the send; the mail waits in the
// outbox, and one alert says so and where.
TEST_F(MailComposeDialogTest, CancelWhileSendingLeavesTheMailInTheOutbox)
{
    // The sink goes silent at the end of the data, so the send hangs partway through.
    SmtpSink sink(SmtpSink::Silence::EndOfData);
    useServer(sink.url());
    MailComposeDialog *dialog = openOverWindow();
    dialog->send();
    // Waiting for the silence makes sure the cancel lands while the send is still running.
    ASSERT_TRUE(sink.waitForSilence());
    dialog->cancel();
    waitFor(10000, [&] { return m_calls > 0; });
    ASSERT_EQ(m_calls, 1);
    // A cancel during a send reports Saved, not Cancelled, because the mail stays in the outbox.
    EXPECT_EQ(m_result, MailComposer::Result::Saved);
    const QStringList saved = QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") });
    ASSERT_EQ(saved.size(), 1);
    const QList<AlertController *> alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(),
        Localization::text(QStringLiteral("MailComposeUnsent")) + u' '
            + QDir(MailComposer::outboxPath()).filePath(saved.first()));
    // Told once the golfer answered the alert: then the next start has
    // nothing more to say of it.
    EXPECT_EQ(MailComposer::untoldMails().size(), 1);
    // Tapping the alert's first button marks the mail as told, so untoldMails empties.
    alerts.first()->tapButton(0);
    waitFor(10000, [] { return MailComposer::untoldMails().isEmpty(); });
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
}

// A refused send keeps the dialog with the reason; the next attempt takes
// the mail's place in the outbox, and giving up leaves it there, told once.
TEST_F(MailComposeDialogTest, GivingUpAfterAFailureLeavesOneMailInTheOutbox)
{
    // The sink is destroyed when the block ends, leaving only the url of a server that is gone.
    QString deadServer;
    {
        SmtpSink gone;
        deadServer = gone.url();
    }
    useServer(deadServer);
    MailComposeDialog *dialog = openOverWindow();
    // After each of the two attempts the outbox holds exactly one .eml, so a retry replaces the
    // saved mail instead of adding a second one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialog->send();
        // The send button is disabled while sending; waiting for it to come back marks the end of
        // an attempt.
        EXPECT_FALSE(dialog->sendButton()->isEnabled());
        waitFor(20000, [&] { return dialog->sendButton()->isEnabled(); });
        EXPECT_EQ(dialog->outcome().result, MailComposer::Result::Failed);
        // A failed attempt does not call the handler. Only the cancel below reports.
        EXPECT_EQ(m_calls, 0);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") }).size(), 1);
    }
    dialog->cancel();
    // No wait is needed after this cancel: the Saved report arrives before cancel returns.
    ASSERT_EQ(m_calls, 1);
    EXPECT_EQ(m_result, MailComposer::Result::Saved);
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") }).size(), 1);
    ASSERT_EQ(shownAlerts().size(), 1);
    EXPECT_TRUE(
        shownAlerts().first()->message().startsWith(Localization::text(QStringLiteral("MailComposeUnsent"))));
    EXPECT_EQ(MailComposer::untoldMails().size(), 1);
    shownAlerts().first()->tapButton(0);
    waitFor(10000, [] { return MailComposer::untoldMails().isEmpty(); });
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
}
