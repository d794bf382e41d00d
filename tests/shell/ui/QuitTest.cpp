#include "TestSandbox.h"

#include "AppConfig.h"
#include "AppDelegate.h"
#include "Application.h"
#include "ArchiveSync.h"
#include "Executor.h"
#include "FavouritesSync.h"
#include "KeyEvents.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "NotificationCenter.h"
#include "ParseService.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SilentServer.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"
#include "WebView.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <typeindex>
#include <utility>
#include <vector>

namespace {

// Opens the mail composer and sends, as a golfer sending a card would.
class SendingDelegate : public ApplicationDelegate
{
public:
    bool didFinishLaunching() override
    {
        QTimer::singleShot(0, [this] {
            MailMessage mail;
            mail.setSubject(QStringLiteral("Scorecard"));
            mail.setMessageBody(QStringLiteral("My card from today."), false);
            dialog = new MailComposeDialog(mail);
            dialog->recipientsField()->setText(QStringLiteral("club@example.org"));
            dialog->send();
            // Modal, in an event loop of its own, as the app shows it.
            dialog->exec();
            delete dialog;
        });
        return true;
    }
    QPointer<MailComposeDialog> dialog;
};

} // namespace

class QuitTest : public TestSandbox
{
};

// A signal ends the program whatever is open: here a mail on its way to a
// server that never answers, whose dialog refuses to close while it sends.
// The send stops, and the mail waits in the outbox instead of being lost.
TEST_F(QuitTest, ASignalQuitsWhileAMailIsSending)
{
    SilentServer smtp;
    {
        QSettings conf(Sandbox::library() + QStringLiteral("/pinlore.conf"), QSettings::IniFormat);
        conf.setValue(QStringLiteral("mail/server"), smtp.url(QStringLiteral("smtp"), QString()));
        conf.setValue(QStringLiteral("mail/from"), QStringLiteral("scores@pinlore.example"));
    }
    AppConfig::shared().reload();

    for (const int signal : { SIGTERM, SIGINT }) {
        QElapsedTimer sinceSignal;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (smtp.open() > 0 && !sinceSignal.isValid()) {
                sinceSignal.start();
                std::raise(signal);
            }
        });
        poll.start();
        // Only when the signal fails: end the loops, so that the test fails
        // instead of hanging.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        failSafe.start(20000);

        const int status = Application::run(
            *QCoreApplication::instance(), [] { return std::make_unique<SendingDelegate>(); });
        poll.stop();
        failSafe.stop();
        ASSERT_TRUE(sinceSignal.isValid()) << "the mail never reached the server";
        EXPECT_EQ(status, 0) << "signal " << signal;
        // The time-outs of the send are 15 s and more.
        EXPECT_LT(sinceSignal.elapsed(), 5000) << "signal " << signal;
        EXPECT_EQ(Executor::shared().activeCount(), 0);
        QApplication::processEvents(); // the dialog's loop ends and it goes
        QElapsedTimer closing;
        closing.start();
        while (smtp.open() > 0 && closing.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(smtp.open(), 0);
        Executor::resetForTests();
        SingletonRegistry::resetAll(); // the main queue open again
    }
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList({ "*.eml" }, QDir::Files).size(), 2);
}

// At the end of a run, what the app made goes inside terminate, in one
// order: the window first, the owners of work before the clients and stores
// they hold, the platform last; nothing is left for the static destruction,
// whose order is that of first use (an owner first used before its client
// would outlive it).
TEST_F(QuitTest, TerminateTearsDownInOneOrder)
{
    Application application([] { return std::make_unique<AppDelegate>(); });
    ASSERT_TRUE(application.finishLaunching());
    QPointer<Window> window = AppDelegate::sharedInstance()->window();
    ASSERT_TRUE(window);
    // Made at launch, not yet shown in its navigation.
    QPointer<ViewController> start = AppDelegate::sharedInstance()->startViewController();
    ASSERT_TRUE(start);
    // Owners first, each making what it holds; a refresh on its way.
    ArchiveSync::shared();
    FavouritesSync::shared();
    SCPlaceFavoritesDC::sharedInstanceOf().autoUpdateAll();
    SCRoundDC::sharedInstanceOf();

    SingletonRegistry::noteDestroyed();
    application.terminate();
    const std::vector<std::type_index> order = SingletonRegistry::takeDestroyed();
    EXPECT_FALSE(window);
    EXPECT_FALSE(start);
    const auto at = [&order](std::type_index type) {
        return size_t(std::find(order.begin(), order.end(), type) - order.begin());
    };
    const std::pair<std::type_index, std::type_index> ownerAndHeld[] {
        { typeid(ArchiveSync), typeid(ParseService) },
        { typeid(FavouritesSync), typeid(ParseService) },
        { typeid(SCPlaceFavoritesDC), typeid(SCClubFavoritesDC) },
        { typeid(SCRoundDC), typeid(UserDefaults) },
        { typeid(ParseService), typeid(NotificationCenter) },
    };
    for (const auto &[owner, held] : ownerAndHeld) {
        EXPECT_LT(at(owner), order.size()) << owner.name();
        EXPECT_LT(at(held), order.size()) << held.name();
        EXPECT_LT(at(owner), at(held)) << owner.name() << " went after " << held.name();
    }

    SingletonRegistry::noteDestroyed();
    SingletonRegistry::destroyInstances();
    EXPECT_TRUE(SingletonRegistry::takeDestroyed().empty());
}

// Closing the app's window ends the program whatever is open: the start
// screen; a web page (its engine keeps processes and windows of its own);
// a dialog still sending a mail, which refuses to close and would otherwise
// keep the program alive as the last window. So does Ctrl+Q in that dialog,
// which as a modal dialog shadows the window's shortcuts.
TEST_F(QuitTest, ClosingTheWindowEndsTheProgram)
{
    SilentServer smtp;
    {
        QSettings conf(Sandbox::library() + QStringLiteral("/pinlore.conf"), QSettings::IniFormat);
        conf.setValue(QStringLiteral("mail/server"), smtp.url(QStringLiteral("smtp"), QString()));
        conf.setValue(QStringLiteral("mail/from"), QStringLiteral("scores@pinlore.example"));
    }
    for (const QString state : { "start screen", "web page", "mail dialog", "Ctrl+Q in the mail dialog" }) {
        AppConfig::shared().reload();
        QElapsedTimer sinceClose;
        const auto closeWindow = [&sinceClose] {
            sinceClose.start();
            AppDelegate::sharedInstance()->window()->close();
        };
        QTimer::singleShot(0, [&] {
            Window *window = AppDelegate::sharedInstance()->window();
            if (state == "start screen") {
                closeWindow();
            } else if (state == "web page") {
                auto *page = new WebView(window);
                page->setGeometry(window->rect());
                page->show();
                QObject::connect(page, &WebView::loadFinished, closeWindow);
                page->displayHtml(QStringLiteral("<html><body>Help</body></html>"));
            } else {
                auto *dialog = new MailComposeDialog(MailMessage(), window);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->recipientsField()->setText(QStringLiteral("club@example.org"));
                dialog->send();
                auto *poll = new QTimer(dialog);
                const bool quitKey = state.startsWith(QStringLiteral("Ctrl+Q"));
                QObject::connect(
                    poll, &QTimer::timeout, [&smtp, &sinceClose, poll, closeWindow, dialog, quitKey] {
                        if (smtp.open() > 0) {
                            poll->stop();
                            if (!quitKey) {
                                closeWindow();
                                return;
                            }
                            // The dialog is modal: the key reaches its control,
                            // not the window's shortcut.
                            sinceClose.start();
                            KeyEvents::press(dialog, Qt::Key_Q, Qt::ControlModifier);
                        }
                    });
                poll->start(10);
                dialog->exec();
            }
        });
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        failSafe.start(30000);

        const int status
            = Application::run(*QCoreApplication::instance(), [] { return std::make_unique<AppDelegate>(); });
        failSafe.stop();
        ASSERT_TRUE(sinceClose.isValid()) << qPrintable(state);
        EXPECT_EQ(status, 0) << qPrintable(state);
        EXPECT_LT(sinceClose.elapsed(), 5000) << qPrintable(state);
        Executor::resetForTests();
        SingletonRegistry::resetAll();
    }
}
