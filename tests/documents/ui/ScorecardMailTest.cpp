/*
 * Mails a played nine-hole round's scorecard with each of three attachment kinds and checks what
 * arrives. SetUp writes the picture, HTML and CSV files into the sandbox caches folder. Each test
 * builds a message with ScorecardHelper::emailPickerWithFileName, sends it with
 * MailComposer::send, and parses the raw message with ReadMail::parse. The first test points the
 * server at a local SmtpSink so the mail is received. The second covers the cases that build no
 * message, and a send without a server, which saves the mail to a file instead. Both tests change
 * AppConfig's shared overrides and then clear them.
 */
#include "ScorecardHelper.h"

#include "AppConfig.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "SCDocGenerator.h"
#include "SCScorecardSheet.h"
#include "Sandbox.h"
#include "SmtpSink.h"

#include <QFile>

namespace {

class ScorecardMailTest : public DocumentRounds
{
protected:
    void SetUp() override
    {
        DocumentRounds::SetUp();
        playNineHoleRound();
        m_png = Sandbox::caches() + QStringLiteral("/0.png");
        // m_html and m_csv name the files that writeDocuments is asked to write under the base
        // name "0"; the PNG is saved separately from the sheet.
        m_html = Sandbox::caches() + QStringLiteral("/0.html");
        m_csv = Sandbox::caches() + QStringLiteral("/0.csv");
        ASSERT_TRUE(SCScorecardSheet::forRound(round()).savePng(m_png));
        ASSERT_TRUE(SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0")));
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_png;
    QString m_html;
    QString m_csv;
};

} // namespace

TEST_F(ScorecardMailTest, EachAttachmentKindReachesTheServer)
{
    SmtpSink sink;
    AppConfig::shared().setOverride(MailSettings::kServer, sink.url());
    AppConfig::shared().setOverride(MailSettings::kFrom, QStringLiteral("scores@pinlore.example"));
    const struct
    {
        ScoreCardAttachmentType type;
        QString path;
        QByteArray mimeType;
        QString name;
    } kinds[] = {
        { ScoreCardAttachmentType::Picture, m_png, "image/png", QStringLiteral("Scorecard.png") },
        { ScoreCardAttachmentType::Html, m_html, "text/html", QStringLiteral("Scorecard.html") },
        { ScoreCardAttachmentType::Csv, m_csv, "text/csv", QStringLiteral("Scorecard.csv") },
    };
    // The sink keeps every message, so each pass waits for one more than before and reads the last
    // one.
    int sent = 0;
    for (const auto &kind : kinds) {
        std::optional<MailMessage> mail
            = ScorecardHelper::emailPickerWithFileName(m_png, m_html, m_csv, kind.type);
        ASSERT_TRUE(mail.has_value());
        mail->setToRecipients({ QStringLiteral("club@example.org") });
        const MailComposer::Outcome outcome = MailComposer::send(*mail);
        ASSERT_EQ(outcome.result, MailComposer::Result::Sent) << outcome.error.toStdString();
        ASSERT_TRUE(sink.waitForMessages(++sent));
        const ReadMail read = ReadMail::parse(sink.messages().last().data);
        EXPECT_EQ(read.subject, QStringLiteral("My scorecard"));
        // Only the text body and the chosen file are attached, never the other two documents.
        ASSERT_EQ(read.parts.size(), 2);
        // The one-line text carries no markup: mail programs show it as
        // typed only when it goes as plain text.
        EXPECT_EQ(read.parts[0].contentType, "text/plain");
        EXPECT_EQ(read.parts[0].body, "Attached is my scorecard.");
        EXPECT_EQ(read.parts[1].contentType, kind.mimeType);
        EXPECT_EQ(read.parts[1].fileName, kind.name);
        EXPECT_EQ(read.parts[1].body, bytesOf(kind.path));
        EXPECT_FALSE(read.parts[1].body.isEmpty());
    }
    EXPECT_TRUE(bytesOf(m_png).startsWith("\x89PNG"));
    AppConfig::shared().clearOverrides();
}

TEST_F(ScorecardMailTest, NoMailWithoutMailOrWithoutTheFile)
{
    // A missing CSV gives no mail even when mail is set up.
    EXPECT_FALSE(ScorecardHelper::emailPickerWithFileName(
        m_png, m_html, root() + QStringLiteral("/none.csv"), ScoreCardAttachmentType::Csv)
                     .has_value());
    // The same call with the CSV that exists succeeds, so the refusal above comes from the missing
    // file alone.
    EXPECT_TRUE(ScorecardHelper::emailPickerWithFileName(m_png, m_html, m_csv, ScoreCardAttachmentType::Csv)
                    .has_value());
    // With mail switched off, no message is built even though all three files are there.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("no"));
    EXPECT_FALSE(
        ScorecardHelper::emailPickerWithFileName(m_png, m_html, m_csv, ScoreCardAttachmentType::Picture)
            .has_value());
    AppConfig::shared().clearOverrides();

    // Without a server: saved to the outbox, the text still plain.
    std::optional<MailMessage> mail
        = ScorecardHelper::emailPickerWithFileName(m_png, m_html, m_csv, ScoreCardAttachmentType::Picture);
    ASSERT_TRUE(mail.has_value());
    const MailComposer::Outcome outcome = MailComposer::send(*mail);
    // With the overrides cleared, no server is set, so send reports Saved, and outcome.path names
    // the written message that is parsed below.
    ASSERT_EQ(outcome.result, MailComposer::Result::Saved) << outcome.error.toStdString();
    const ReadMail read = ReadMail::parse(bytesOf(outcome.path));
    ASSERT_EQ(read.parts.size(), 2);
    EXPECT_EQ(read.parts[0].contentType, "text/plain");
    EXPECT_EQ(read.parts[1].body, bytesOf(m_png));
}
