#include "TestSandbox.h"

#include "AlertController.h"
#include "AppDelegate.h"
#include "Application.h"
#include "Executor.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MainQueueSettle.h"
#include "PrivateDisplay.h"
#include "SingletonRegistry.h"
#include "SmtpSink.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <cstring>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define PINLORE_TEST_XCB 1
#endif

namespace {

// The alert shown over the app's window with this object name, or nullptr.
AlertController *shownAlert(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (AlertController *alert : widget->findChildren<AlertController *>(name))
            if (alert->view()->isVisible())
                return alert;
    return nullptr;
}

class MailQuitTest : public TestSandbox
{
protected:
    // The next start of the app tells of the one mail left in the outbox;
    // it counts as told once the golfer answered that alert.
    void expectTheNextStartTellsTheMail()
    {
        Application application([] { return std::make_unique<AppDelegate>(); });
        ASSERT_TRUE(application.finishLaunching());
        ASSERT_TRUE(MainQueueSettle::until([] { return shownAlert(QStringLiteral("unsentMailNotice")); }));
        AlertController *notice = shownAlert(QStringLiteral("unsentMailNotice"));
        EXPECT_TRUE(notice->message().contains(QDir::toNativeSeparators(MailComposer::outboxPath())))
            << notice->message().toStdString();
        EXPECT_FALSE(untold().isEmpty());
        notice->tapButton(0, false);
        ASSERT_TRUE(MainQueueSettle::until([] { return !shownAlert(QStringLiteral("unsentMailNotice")); }));
        EXPECT_TRUE(untold().isEmpty());
        EXPECT_EQ(outbox().size(), 1);
        application.terminate();
        Executor::resetForTests();
        SingletonRegistry::resetAll();
    }

    // The mails in the outbox, and the notes of those not told yet.
    QStringList outbox() const
    {
        return QDir(root() + QStringLiteral("/Documents/Outbox"))
            .entryList({ QStringLiteral("*.eml") }, QDir::Files);
    }
    QStringList untold() const
    {
        return QDir(root() + QStringLiteral("/Library/UnsentMail")).entryList(QDir::Files);
    }
};

#ifdef PINLORE_TEST_XCB
// What a helper that stopped answering is doing: every thread's stack, so
// that a hang seen once on a busy machine names where it waits.
QString stacksOf(const QProcess &process)
{
    if (process.state() != QProcess::Running)
        return QStringLiteral("(the helper has ended)");
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"),
        { QStringLiteral("-p"), QString::number(process.processId()), QStringLiteral("-batch"),
            QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30") });
    if (!gdb.waitForFinished(60000))
        return QStringLiteral("(gdb did not answer)");
    return QString::fromLocal8Bit(gdb.readAllStandardOutput().right(30000));
}

// Asks a window on the display to close, as a window manager does for its
// close button or Alt+F4 (a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW); false when the display took no such message.
bool askToClose(const QString &display, quint32 window)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    bool sent = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_generic_error_t *error = xcb_request_check(connection,
            xcb_send_event_checked(
                connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event)));
        sent = !error;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}
#endif

} // namespace

// The app sends a mail to a server that hangs at one step and is ended
// there: by SIGTERM, along its quit path, leaving no task behind;
// or by SIGKILL, which ends it on the spot. Either way the mail waits in
// the outbox, noted to be told, and the next start tells it.
TEST_F(MailQuitTest, AnEndAtAnyStepOfASendLeavesTheMailInTheOutboxToldAtTheNextStart)
{
    const struct
    {
        SmtpSink::Silence step;
        int signal;
    } cases[] = {
        { SmtpSink::Silence::Greeting, SIGTERM },
        { SmtpSink::Silence::Ehlo, SIGTERM },
        { SmtpSink::Silence::StartTls, SIGTERM },
        { SmtpSink::Silence::MailFrom, SIGTERM },
        { SmtpSink::Silence::RcptTo, SIGTERM },
        { SmtpSink::Silence::Data, SIGTERM },
        { SmtpSink::Silence::Body, SIGTERM },
        { SmtpSink::Silence::EndOfData, SIGTERM },
        { SmtpSink::Silence::EndOfData, SIGKILL },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("step %1, signal %2").arg(int(c.step)).arg(c.signal).toStdString());
        ASSERT_TRUE(QDir(root() + QStringLiteral("/Documents/Outbox")).removeRecursively());
        ASSERT_TRUE(QDir(root() + QStringLiteral("/Library/UnsentMail")).removeRecursively());
        SmtpSink sink(c.step);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        app.setProcessEnvironment(environment);
        QStringList arguments { root(), sink.url() };
        if (c.step == SmtpSink::Silence::Body)
            arguments.append(QStringLiteral("large"));
        app.start(TestPaths::mailQuitHelperProgram(), arguments);
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(sink.waitForSilence(60000)) << app.readAllStandardError().toStdString();

        ASSERT_EQ(::kill(pid_t(app.processId()), c.signal), 0);
        ASSERT_TRUE(app.waitForFinished(20000));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        if (c.signal == SIGTERM) {
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
            // The send stopped before the quit path's wait for background
            // work ran out (how soon is the machine's load's to say).
            EXPECT_FALSE(errors.contains(QStringLiteral("still running at exit"))) << errors.toStdString();
        }
        const QStringList mails = outbox();
        ASSERT_EQ(mails.size(), 1) << errors.toStdString();
        QFile mail(root() + QStringLiteral("/Documents/Outbox/") + mails.first());
        ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
        EXPECT_EQ(ReadMail::parse(mail.readAll()).subject, QStringLiteral("Scorecard"));
        EXPECT_EQ(untold().join(u' ').toStdString(), mails.join(u' ').toStdString());
    }

    // The next start tells of the mail the last run left.
    ASSERT_NO_FATAL_FAILURE(expectTheNextStartTellsTheMail());
}

// The window manager closes the app's window (its close button, Alt+F4)
// while the mail dialog is up, modal over it, and the send hangs at one
// step: the app quits as Ctrl+Q does, however long the send would wait,
// and the mail waits in the outbox, noted to be told. The next start tells
// it, and it counts as told once the golfer answered that alert.
TEST_F(MailQuitTest, ClosingTheWindowDuringASendQuitsAndTheNextStartTells)
{
#ifndef PINLORE_TEST_XCB
    GTEST_SKIP() << "the X11 client library is not installed";
#else
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const SmtpSink::Silence step : { SmtpSink::Silence::Greeting, SmtpSink::Silence::Ehlo,
             SmtpSink::Silence::StartTls, SmtpSink::Silence::Body, SmtpSink::Silence::EndOfData }) {
        SCOPED_TRACE(int(step));
        ASSERT_TRUE(QDir(root() + QStringLiteral("/Documents/Outbox")).removeRecursively());
        ASSERT_TRUE(QDir(root() + QStringLiteral("/Library/UnsentMail")).removeRecursively());
        SmtpSink sink(step);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        // The send's own time-out never ends the app here: only the close.
        environment.insert(QStringLiteral("PINLORE_MAIL_TIMEOUT_SECONDS"), QStringLiteral("600"));
        app.setProcessEnvironment(environment);
        QStringList arguments { root(), sink.url(), QStringLiteral("window") };
        if (step == SmtpSink::Silence::Body)
            arguments.append(QStringLiteral("large"));
        app.start(TestPaths::mailQuitHelperProgram(), arguments);
        ASSERT_TRUE(app.waitForStarted(10000));
        QByteArray line;
        while (!line.startsWith("window ") && (app.canReadLine() || app.waitForReadyRead(30000)))
            line = app.readLine().trimmed();
        const quint32 window = line.mid(7).toUInt();
        ASSERT_NE(window, 0u) << app.readAllStandardError().toStdString() << stacksOf(app).toStdString();
        ASSERT_TRUE(sink.waitForSilence(60000)) << app.readAllStandardError().toStdString();

        ASSERT_TRUE(askToClose(display.name(), window));
        ASSERT_TRUE(app.waitForFinished(30000)) << "the close was not a quit";
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("still running at exit"))) << errors.toStdString();
        const QStringList mails = outbox();
        ASSERT_EQ(mails.size(), 1) << errors.toStdString();
        EXPECT_EQ(untold().join(u' ').toStdString(), mails.join(u' ').toStdString());
    }

    ASSERT_NO_FATAL_FAILURE(expectTheNextStartTellsTheMail());
#endif
}
