#include "TestSandbox.h"

#include "AlertController.h"
#include "AppDelegate.h"
#include "Application.h"
#include "Executor.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MainQueueSettle.h"
#include "SingletonRegistry.h"
#include "SmtpSink.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

class MailQuitTest : public TestSandbox
{
protected:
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

// The alert shown over the app's window with this object name, or nullptr.
AlertController *shownAlert(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        for (AlertController *alert : widget->findChildren<AlertController *>(name))
            if (alert->view()->isVisible())
                return alert;
    return nullptr;
}

} // namespace

// The app sends a mail to a server that hangs at one step and is ended
// there: by SIGTERM, along its quit path, which ends it within a second;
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

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ASSERT_EQ(::kill(pid_t(app.processId()), c.signal), 0);
        ASSERT_TRUE(app.waitForFinished(20000));
        const qint64 elapsed = sinceSignal.elapsed();
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        if (c.signal == SIGTERM) {
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
            // The send stopped before the quit path's wait for background
            // work ran out.
            EXPECT_FALSE(errors.contains(QStringLiteral("still running at exit"))) << errors.toStdString();
            EXPECT_LT(elapsed, 1000) << errors.toStdString();
        }
        const QStringList mails = outbox();
        ASSERT_EQ(mails.size(), 1) << errors.toStdString();
        QFile mail(root() + QStringLiteral("/Documents/Outbox/") + mails.first());
        ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
        EXPECT_EQ(ReadMail::parse(mail.readAll()).subject, QStringLiteral("Scorecard"));
        EXPECT_EQ(untold().join(u' ').toStdString(), mails.join(u' ').toStdString());
    }

    // The next start tells of the mail the last run left.
    Application application([] { return std::make_unique<AppDelegate>(); });
    ASSERT_TRUE(application.finishLaunching());
    ASSERT_TRUE(MainQueueSettle::until([] { return shownAlert(QStringLiteral("unsentMailNotice")); }));
    AlertController *notice = shownAlert(QStringLiteral("unsentMailNotice"));
    EXPECT_TRUE(notice->message().contains(QDir::toNativeSeparators(MailComposer::outboxPath())))
        << notice->message().toStdString();
    EXPECT_TRUE(untold().isEmpty());
    EXPECT_EQ(outbox().size(), 1);
    application.terminate();
    Executor::resetForTests();
    SingletonRegistry::resetAll();
}
