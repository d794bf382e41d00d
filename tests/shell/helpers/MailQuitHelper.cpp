// The process the mail quit test ends: in the sandbox root of its first
// argument, with the mail server of its second, it runs the application's
// loop as the app does, opens the compose dialog with a mail to the club
// and presses Send. More arguments: "large" adds an attachment larger than
// a connection's buffers; "window" opens the dialog as the app does, modal
// over the app's window, which quits the program when closed, and prints
// that window's id ("window <id>") once it is shown. SIGTERM then takes the
// app's quit path.
#include "Application.h"
#include "MailComposeDialog.h"
#include "QuitOnClose.h"
#include "Sandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class SendingDelegate : public ApplicationDelegate
{
public:
    SendingDelegate(bool large, bool inWindow)
        : m_large(large)
        , m_inWindow(inWindow)
    { }

    bool didFinishLaunching() override
    {
        QTimer::singleShot(0, [this] {
            MailMessage mail;
            mail.setSubject(QStringLiteral("Scorecard"));
            mail.setMessageBody(QStringLiteral("My card from today."), false);
            if (m_large)
                mail.addAttachmentData(QByteArray(24 * 1024 * 1024, 'x'), QStringLiteral("text/plain"),
                    QStringLiteral("big.txt"));
            QWidget *parent = nullptr;
            if (m_inWindow) {
                m_window = std::make_unique<QWidget>();
                m_window->setWindowTitle(QStringLiteral("Pinlore"));
                m_window->resize(390, 600);
                QuitOnClose::install(m_window.get());
                m_window->show();
                parent = m_window.get();
            }
            auto *dialog = new MailComposeDialog(mail, parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->recipientsField()->setText(QStringLiteral("club@example.org"));
            if (m_inWindow) {
                dialog->open();
                std::printf("window %llu\n", static_cast<unsigned long long>(m_window->winId()));
                std::fflush(stdout);
            } else {
                dialog->show();
            }
            dialog->send();
        });
        return true;
    }

    void tearDown() override { m_window.reset(); }

private:
    const bool m_large;
    const bool m_inWindow;
    std::unique_ptr<QWidget> m_window;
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
    bool large = false;
    bool inWindow = false;
    for (int i = 3; i < argc; ++i) {
        large = large || qstrcmp(argv[i], "large") == 0;
        inWindow = inWindow || qstrcmp(argv[i], "window") == 0;
    }
    return Application::run(
        app, [large, inWindow] { return std::make_unique<SendingDelegate>(large, inWindow); });
}
