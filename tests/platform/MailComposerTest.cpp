#include "MailComposer.h"

#include "AppConfig.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "SafeFileName.h"
#include "Sandbox.h"
#include "SmtpSink.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

QByteArray binaryBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char((i * 37) & 0xff)); // every byte value, CR and LF included
    return bytes;
}

MailMessage scorecardMail()
{
    MailMessage mail;
    mail.setToRecipients({ QStringLiteral("club@example.org"), QStringLiteral("anna@example.org") });
    mail.setSubject(QStringLiteral("Scorekort fra Årøsund"));
    mail.setMessageBody(QStringLiteral("<p>Dit scorekort &amp; hilsen</p>"), true);
    mail.addAttachmentData(binaryBytes(), QStringLiteral("image/png"), QStringLiteral("Scorecard.png"));
    mail.addAttachmentData(
        "\"1\",\"Ærø\"\n", QStringLiteral("text/csv"), QStringLiteral("Søren's \"best\" card.csv"));
    return mail;
}

MailSettings settingsFor(const QString &server)
{
    MailSettings s;
    s.server = server;
    s.from = QStringLiteral("scores@pinlore.example");
    return s;
}

void expectScorecardMail(const ReadMail &read)
{
    EXPECT_EQ(read.subject, QStringLiteral("Scorekort fra Årøsund"));
    EXPECT_TRUE(read.headers.value("from").contains("scores@pinlore.example"));
    EXPECT_TRUE(read.headers.value("to").contains("club@example.org"));
    ASSERT_EQ(read.parts.size(), 3);
    EXPECT_EQ(read.parts[0].contentType, "text/html");
    EXPECT_EQ(read.parts[0].body, "<p>Dit scorekort &amp; hilsen</p>");
    EXPECT_EQ(read.parts[1].contentType, "image/png");
    EXPECT_EQ(read.parts[1].fileName, QStringLiteral("Scorecard.png"));
    EXPECT_EQ(read.parts[1].body, binaryBytes());
    EXPECT_EQ(read.parts[2].contentType, "text/csv");
    EXPECT_EQ(read.parts[2].fileName, QStringLiteral("Søren's \"best\" card.csv"));
    EXPECT_EQ(QString::fromUtf8(read.parts[2].body), QStringLiteral("\"1\",\"Ærø\"\n"));
}

class MailComposerTest : public TestSandbox
{
};

} // namespace

TEST_F(MailComposerTest, SendsThroughTheSmtpServerWithEveryAttachment)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.isListening());
    const MailComposer::Outcome outcome = MailComposer::send(scorecardMail(), settingsFor(sink.url()));
    ASSERT_EQ(outcome.result, MailComposer::Result::Sent) << outcome.error.toStdString();
    ASSERT_TRUE(sink.waitForMessages(1));
    const SmtpSink::Message received = sink.messages().first();
    EXPECT_EQ(received.from, QStringLiteral("scores@pinlore.example"));
    EXPECT_EQ(received.recipients,
        QStringList({ QStringLiteral("club@example.org"), QStringLiteral("anna@example.org") }));
    expectScorecardMail(ReadMail::parse(received.data));
    // Nothing goes to the outbox when a server took the mail.
    EXPECT_FALSE(QDir(MailComposer::outboxPath()).exists() && !QDir(MailComposer::outboxPath()).isEmpty());
}

TEST_F(MailComposerTest, WithoutServerTheMailIsSavedAsEmlInTheOutbox)
{
    ASSERT_TRUE(MailComposer::canSendMail(settingsFor({})));
    const MailComposer::Outcome outcome = MailComposer::send(scorecardMail(), settingsFor({}));
    ASSERT_EQ(outcome.result, MailComposer::Result::Saved) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.path.startsWith(Sandbox::documents() + QStringLiteral("/Outbox/")));
    EXPECT_TRUE(outcome.path.endsWith(QStringLiteral(".eml")));
    QFile file(outcome.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("MIME-Version: 1.0\r\n"));
    expectScorecardMail(ReadMail::parse(text));
}

TEST_F(MailComposerTest, HeaderInjectionAndBadAddressesAreRefused)
{
    SmtpSink sink;
    // A line break anywhere in an address, also a bare one at its end.
    for (const char *address : { "club@example.org\r\nRCPT TO:<other@example.org>", "club@example.org\n",
             "club@example.org\r\n", "\nclub@example.org" }) {
        MailMessage injected = scorecardMail();
        injected.setToRecipients({ QString::fromLatin1(address) });
        EXPECT_EQ(injected.invalidRecipients().size(), 1) << address;
        EXPECT_EQ(MailComposer::send(injected, settingsFor(sink.url())).result, MailComposer::Result::Failed)
            << address;
    }

    MailMessage noRecipient = scorecardMail();
    noRecipient.setToRecipients({});
    EXPECT_EQ(MailComposer::send(noRecipient, settingsFor(sink.url())).result, MailComposer::Result::Failed);
    EXPECT_FALSE(sink.waitForMessages(1, 200));

    // A subject cannot add header lines.
    MailMessage subject = scorecardMail();
    subject.setSubject(QStringLiteral("Card\r\nBcc: other@example.org"));
    ASSERT_EQ(MailComposer::send(subject, settingsFor(sink.url())).result, MailComposer::Result::Sent);
    ASSERT_TRUE(sink.waitForMessages(1));
    const ReadMail read = ReadMail::parse(sink.messages().first().data);
    EXPECT_FALSE(read.headers.contains("bcc"));
    EXPECT_EQ(sink.messages().first().recipients.size(), 2);
}

TEST_F(MailComposerTest, FailuresAreReportedNotSwallowed)
{
    // A port where nothing listens (the sink is gone).
    QString deadServer;
    {
        SmtpSink sink;
        deadServer = sink.url();
    }
    const MailComposer::Outcome refused = MailComposer::send(scorecardMail(), settingsFor(deadServer));
    EXPECT_EQ(refused.result, MailComposer::Result::Failed);
    EXPECT_FALSE(refused.error.isEmpty());

    EXPECT_EQ(MailComposer::send(scorecardMail(), settingsFor(QStringLiteral("http://127.0.0.1:1"))).result,
        MailComposer::Result::Failed);

    MailSettings off = settingsFor({});
    off.enabled = false;
    EXPECT_FALSE(MailComposer::canSendMail(off));
    EXPECT_EQ(MailComposer::send(scorecardMail(), off).result, MailComposer::Result::Failed);

    // The outbox cannot be made: a file stands in its place.
    QFile blocker(MailComposer::outboxPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MailComposer::canSendMail(settingsFor({})));
    EXPECT_EQ(MailComposer::send(scorecardMail(), settingsFor({})).result, MailComposer::Result::Failed);
}

TEST_F(MailComposerTest, SettingsComeFromTheConfigFileAndTheEnvironment)
{
    {
        QSettings conf(Sandbox::library() + QStringLiteral("/pinlore.conf"), QSettings::IniFormat);
        conf.setValue(QStringLiteral("mail/server"), QStringLiteral("smtps://mail.example.org:465"));
        conf.setValue(QStringLiteral("mail/from"), QStringLiteral("app@example.org"));
        conf.setValue(QStringLiteral("mail/enabled"), QStringLiteral("no"));
    }
    AppConfig::shared().reload();
    MailSettings s = MailSettings::current();
    EXPECT_EQ(s.server, QStringLiteral("smtps://mail.example.org:465"));
    EXPECT_EQ(s.from, QStringLiteral("app@example.org"));
    EXPECT_FALSE(s.enabled);

    qputenv("PINLORE_MAIL_SERVER", "smtp://127.0.0.1:2525");
    s = MailSettings::current();
    qunsetenv("PINLORE_MAIL_SERVER");
    EXPECT_EQ(s.server, QStringLiteral("smtp://127.0.0.1:2525"));
}

TEST(SafeFileName, NamesFromUsersBecomeOnePlainComponent)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral("Anna Berg.png"), QStringLiteral("Anna Berg.png") },
        { QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd") },
        { QStringLiteral("a\\b/c"), QStringLiteral("abc") },
        { QStringLiteral("x\r\ny\t.csv"), QStringLiteral("xy.csv") },
        { QStringLiteral("name..pdf"), QStringLiteral("name.pdf") },
        { QStringLiteral(".."), QStringLiteral("file") },
        { QStringLiteral(" / "), QStringLiteral("file") },
        { QStringLiteral("Søren Ærø.pdf"), QStringLiteral("Søren Ærø.pdf") },
        // Direction marks and embeddings that would show "cardfdp.exe" as "cardexe.pdf".
        { QStringLiteral("card\u202Efdp.exe"), QStringLiteral("cardfdp.exe") },
        { QStringLiteral("a\u200Eb\u200Fc\u202Ad\u202Be\u202Cf\u202Dg.csv"), QStringLiteral("abcdefg.csv") },
        { QStringLiteral("\u2066x\u2067y\u2068z\u2069\u061C.png"), QStringLiteral("xyz.png") },
        { QStringLiteral("\u202E"), QStringLiteral("file") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeFileName::make(c.in), c.out) << c.in.toStdString();
}
