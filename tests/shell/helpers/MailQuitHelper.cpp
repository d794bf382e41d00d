// The process the mail quit test ends: in the sandbox root of its first
// argument, with the mail server of its second, it runs the application's
// loop as the app does, opens the compose dialog with a mail to the club
// and presses Send. A third argument "large" adds an attachment larger than
// a connection's buffers. SIGTERM then takes the app's quit path.
#include "Application.h"
#include "MailComposeDialog.h"
#include "Sandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

class SendingDelegate : public ApplicationDelegate
{
public:
    explicit SendingDelegate(bool large)
        : m_large(large)
    { }

    bool didFinishLaunching() override
    {
        QTimer::singleShot(0, [large = m_large] {
            MailMessage mail;
            mail.setSubject(QStringLiteral("Scorecard"));
            mail.setMessageBody(QStringLiteral("My card from today."), false);
            if (large)
                mail.addAttachmentData(QByteArray(24 * 1024 * 1024, 'x'), QStringLiteral("text/plain"),
                    QStringLiteral("big.txt"));
            auto *dialog = new MailComposeDialog(mail);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->recipientsField()->setText(QStringLiteral("club@example.org"));
            dialog->show();
            dialog->send();
        });
        return true;
    }

private:
    const bool m_large;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Sandbox::setRoot(QString::fromLocal8Bit(argv[1]));
    Sandbox::createStandardFolders();
    qputenv("PINLORE_MAIL_SERVER", argv[2]);
    qputenv("PINLORE_MAIL_FROM", "scores@pinlore.example");
    const bool large = argc > 3 && qstrcmp(argv[3], "large") == 0;
    return Application::run(app, [large] { return std::make_unique<SendingDelegate>(large); });
}
