#include "TestSandbox.h"

#include "AlertWindow.h"
#include "Localization.h"
#include "MailComposer.h"
#include "MainQueueSettle.h"
#include "ScreenShot.h"
#include "SmtpSink.h"
#include "UnsentMailNotice.h"

#include <QDir>
#include <QFile>

namespace {

class UnsentMailNoticeTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        Localization::shared().setLanguage(QStringLiteral("en"));
        TestSandbox::TearDown();
    }

    // A mail whose send ended without a word to the user: refused, and
    // never given up in a dialog.
    static QString untoldMail()
    {
        QString deadServer;
        {
            SmtpSink gone;
            deadServer = gone.url();
        }
        MailSettings settings;
        settings.server = deadServer;
        settings.from = QStringLiteral("scores@pinlore.example");
        MailMessage mail;
        mail.setToRecipients({ QStringLiteral("club@example.org") });
        mail.setSubject(QStringLiteral("Scorecard"));
        return MailComposer::send(mail, settings).path;
    }
};

} // namespace

// What the last run left in the outbox untold is told once a screen that
// stays is up, in the app's language, with the outbox's place; once told,
// never again. The mails stay in the outbox.
TEST_F(UnsentMailNoticeTest, MailsLeftUntoldAreToldOnceWithTheOutbox)
{
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        const QString mail = untoldMail();
        ASSERT_FALSE(mail.isEmpty());
        AlertWindow screen;
        auto notice = std::make_unique<UnsentMailNotice>();
        MainQueueSettle::flush();
        EXPECT_EQ(screen.shownAlert(), nullptr) << "shown before a screen that stays is up";

        notice->attach();
        ASSERT_TRUE(MainQueueSettle::until([&] { return screen.shownAlert() != nullptr; }));
        AlertController *alert = screen.shownAlert();
        EXPECT_EQ(alert->objectName(), QStringLiteral("unsentMailNotice"));
        EXPECT_EQ(alert->alertTitle(), Localization::text(QStringLiteral("UnsentMail-Title")));
        EXPECT_EQ(alert->message(),
            Localization::text(QStringLiteral("UnsentMail-Message"))
                .replace(QStringLiteral("%@"), QDir::toNativeSeparators(MailComposer::outboxPath())));
        EXPECT_FALSE(
            ScreenShot::save(&screen.window, QStringLiteral("UnsentMailNotice_") + language).isEmpty());
        alert->tapButton(0, false);
        ASSERT_TRUE(MainQueueSettle::until([&] { return screen.shownAlert() == nullptr; }));
        EXPECT_TRUE(QFile::exists(mail));
        EXPECT_TRUE(MailComposer::untoldMails().isEmpty());

        // Told: the next start says nothing.
        notice = std::make_unique<UnsentMailNotice>();
        notice->attach();
        MainQueueSettle::flush();
        EXPECT_EQ(screen.shownAlert(), nullptr);
    }
}

// A note whose mail the user removed from the outbox tells nothing.
TEST_F(UnsentMailNoticeTest, AMailGoneFromTheOutboxIsNotTold)
{
    const QString mail = untoldMail();
    ASSERT_TRUE(QFile::remove(mail));
    AlertWindow screen;
    UnsentMailNotice notice;
    notice.attach();
    MainQueueSettle::flush();
    EXPECT_EQ(screen.shownAlert(), nullptr);
}
