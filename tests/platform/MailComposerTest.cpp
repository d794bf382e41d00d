#include "MailComposer.h"

#include "AppConfig.h"
#include "Executor.h"
#include "Localization.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "SafeFileName.h"
#include "Sandbox.h"
#include "SmtpSink.h"
#include "TestSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <vector>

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

// Every step at which a server can hang.
const SmtpSink::Silence kSilentSteps[] = { SmtpSink::Silence::Greeting, SmtpSink::Silence::Ehlo,
    SmtpSink::Silence::StartTls, SmtpSink::Silence::MailFrom, SmtpSink::Silence::RcptTo,
    SmtpSink::Silence::Data, SmtpSink::Silence::Body, SmtpSink::Silence::EndOfData };

// The scorecard mail; where the server stops taking the data, with more of
// it than the connection's buffers hold, so that the client has to wait.
MailMessage mailForStep(SmtpSink::Silence step)
{
    MailMessage mail = scorecardMail();
    if (step == SmtpSink::Silence::Body)
        mail.addAttachmentData(QByteArray(24 * 1024 * 1024, 'x'), QStringLiteral("text/plain"), "big.txt");
    return mail;
}

// The mail waits in the outbox, readable, and the user has not been told.
void expectWaitingUntold(const MailComposer::Outcome &outcome)
{
    EXPECT_TRUE(outcome.path.startsWith(MailComposer::outboxPath() + u'/')) << outcome.path.toStdString();
    QFile file(outcome.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << outcome.path.toStdString();
    EXPECT_EQ(ReadMail::parse(file.readAll()).subject, QStringLiteral("Scorekort fra Årøsund"));
    EXPECT_TRUE(MailComposer::untoldMails().contains(outcome.path));
}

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
    // Nothing stays in the outbox when a server took the mail.
    EXPECT_TRUE(QDir(MailComposer::outboxPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
}

// A server that hangs at any step: the send gives up after the time-out of
// the settings (here one second, not the minutes a whole send may take) and
// the mail waits in the outbox. The steps run side by side, a server each.
TEST_F(MailComposerTest, AServerSilentAtAnyStepGivesUpIntoTheOutbox)
{
    std::vector<std::unique_ptr<SmtpSink>> sinks;
    std::vector<std::future<std::pair<MailComposer::Outcome, qint64>>> sends;
    for (const SmtpSink::Silence step : kSilentSteps) {
        sinks.push_back(std::make_unique<SmtpSink>(step));
        MailSettings settings = settingsFor(sinks.back()->url());
        settings.timeoutSeconds = 1;
        sends.push_back(std::async(std::launch::async, [settings, mail = mailForStep(step)] {
            QElapsedTimer clock;
            clock.start();
            const MailComposer::Outcome outcome = MailComposer::send(mail, settings);
            return std::make_pair(outcome, clock.elapsed());
        }));
    }
    for (size_t i = 0; i < sends.size(); ++i) {
        SCOPED_TRACE(int(kSilentSteps[i]));
        const auto [outcome, elapsed] = sends[i].get();
        EXPECT_TRUE(sinks[i]->waitForSilence(0));
        EXPECT_EQ(outcome.result, MailComposer::Result::Saved) << outcome.error.toStdString();
        EXPECT_FALSE(outcome.noServer);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("no answer"))) << outcome.error.toStdString();
        // A few time-outs at most (curl says goodbye too), far from the
        // two minutes a whole send may last.
        EXPECT_LT(elapsed, 60000);
        expectWaitingUntold(outcome);
    }
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList(QDir::Files).size(), std::size(kSilentSteps));
}

// A server slow at every step, each answer well within the time-out but
// the greeting and EHLO together beyond it (a greeting held back against
// spam, then slow answers): the time-out is how long one step may stay
// silent, so the server takes the mail.
TEST_F(MailComposerTest, AServerSlowAtEveryStepWithinTheTimeOutTakesTheMail)
{
    SmtpSink sink(std::chrono::milliseconds(2500));
    MailSettings settings = settingsFor(sink.url());
    settings.timeoutSeconds = 4;
    const MailComposer::Outcome outcome = MailComposer::send(scorecardMail(), settings);
    ASSERT_EQ(outcome.result, MailComposer::Result::Sent) << outcome.error.toStdString();
    ASSERT_TRUE(sink.waitForMessages(1));
    expectScorecardMail(ReadMail::parse(sink.messages().first().data));
    EXPECT_TRUE(QDir(MailComposer::outboxPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
}

// The stop of the task (a quit, Cancel) ends the send at once at any step,
// and the mail, in the outbox from before the send started, stays there.
TEST_F(MailComposerTest, AStopEndsTheSendAtAnyStepWithTheMailInTheOutbox)
{
    for (const SmtpSink::Silence step : kSilentSteps) {
        SCOPED_TRACE(int(step));
        SmtpSink sink(step);
        const MailSettings settings = settingsFor(sink.url());
        const MailMessage mail = mailForStep(step);
        StopSource owner;
        std::promise<MailComposer::Outcome> sent;
        std::future<MailComposer::Outcome> outcome = sent.get_future();
        ASSERT_TRUE(Executor::shared().run(
            [&](const StopToken &) { sent.set_value(MailComposer::send(mail, settings)); }, owner.token()));
        ASSERT_TRUE(sink.waitForSilence());
        // Already waiting there while the server hangs.
        const QStringList waiting = QDir(MailComposer::outboxPath()).entryList(QDir::Files);
        EXPECT_EQ(waiting.size(), 1);
        EXPECT_EQ(MailComposer::untoldMails().size(), 1);

        QElapsedTimer sinceStop;
        sinceStop.start();
        owner.requestStop();
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The quit path waits one second for all background work; the
        // send takes a small part of it.
        EXPECT_LT(sinceStop.elapsed(), 500);
        const MailComposer::Outcome stopped = outcome.get();
        EXPECT_EQ(stopped.result, MailComposer::Result::Saved) << stopped.error.toStdString();
        EXPECT_EQ(stopped.error, QStringLiteral("stopped"));
        expectWaitingUntold(stopped);
        EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList(QDir::Files), waiting);
        ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
        QFile::remove(stopped.path);
    }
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
    // The mail waits in the outbox; another attempt takes its place there
    // instead of adding a second copy, and a success empties the outbox.
    expectWaitingUntold(refused);
    MailMessage edited = scorecardMail();
    edited.setSubject(QStringLiteral("Second try"));
    const MailComposer::Outcome again = MailComposer::send(edited, settingsFor(deadServer), refused.path);
    EXPECT_EQ(again.path, refused.path);
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList(QDir::Files).size(), 1);
    QFile retried(refused.path);
    ASSERT_TRUE(retried.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadMail::parse(retried.readAll()).subject, QStringLiteral("Second try"));
    {
        SmtpSink sink;
        EXPECT_EQ(MailComposer::send(edited, settingsFor(sink.url()), refused.path).result,
            MailComposer::Result::Sent);
    }
    EXPECT_TRUE(QDir(MailComposer::outboxPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());

    EXPECT_EQ(MailComposer::send(scorecardMail(), settingsFor(QStringLiteral("http://127.0.0.1:1"))).result,
        MailComposer::Result::Failed);

    MailSettings off = settingsFor({});
    off.enabled = false;
    EXPECT_FALSE(MailComposer::canSendMail(off));
    EXPECT_EQ(MailComposer::send(scorecardMail(), off).result, MailComposer::Result::Failed);

    // The outbox cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir(MailComposer::outboxPath()).removeRecursively());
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

namespace {

// Attachment names that read as RFC 2047 encoded words: a reader that took
// them as written would decode them into other names, one with a line break
// and a header line in it.
QStringList encodedWordLookAlikes()
{
    return { QStringLiteral("=?UTF-8?B?QmNjOiBldmls?="),
        QStringLiteral("=?UTF-8?B?")
            + QString::fromLatin1(QByteArray("card.pdf\r\nBcc: a@example.org").toBase64())
            + QStringLiteral("?=.pdf") };
}

// What a maintained mail reader makes of written mails: Python's standard
// "email" package (the library of Debian's python3) with its current
// policy and, for the attachments' names, its older interface, also as a
// reader without RFC 2231 takes the type's name, over each file. One JSON object a mail: the subject, the
// addresses, each attachment's file name and name, every defect the
// reader found, and the longest line.
QJsonArray readByPython(const QStringList &files)
{
    static const char *const script = R"(
import email, email.header, json, sys
from email import policy
mails = []
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    message = email.message_from_bytes(data, policy=policy.default)
    defects = [type(d).__name__ for d in message.defects]
    for name, value in message.items():
        defects += [name + ': ' + type(d).__name__ for d in getattr(value, 'defects', ())]
    attachments = []
    # The older interface, which many programs still use, reads the names
    # too (it keeps 8-bit bytes of a raw name as "\udcc3\udcbc").
    older = [p.get_filename() for p in email.message_from_bytes(data).walk() if p.get_filename()]
    # The type's name as a reader without RFC 2231 takes it: RFC 2047
    # words, or nothing.
    def wordsOnly(name):
        if not isinstance(name, str):
            return None
        return str(email.header.make_header(email.header.decode_header(name)))
    typeNames = [wordsOnly(p.get_param('name')) for p in email.message_from_bytes(data).walk() if p.get_filename()]
    for index, part in enumerate(message.iter_attachments()):
        defects += [type(d).__name__ for d in part.defects]
        attachments.append({'filename': part.get_filename(),
                            'older': older[index] if index < len(older) else None,
                            'typename': typeNames[index] if index < len(typeNames) else None,
                            'name': part['Content-Type'].params.get('name'),
                            'type': part.get_content_type(),
                            'size': len(part.get_content())})
    mails.append({'subject': str(message['Subject']),
                  'from': [a.addr_spec for a in message['From'].addresses],
                  'to': [a.addr_spec for a in message['To'].addresses],
                  'attachments': attachments,
                  'defects': defects,
                  'long': [line.decode('ascii', 'replace') for line in data.split(b'\r\n') if len(line) > 78],
                  'longest': max(len(line) for line in data.split(b'\r\n'))})
print(json.dumps(mails))
)";
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python, QStringList { QStringLiteral("-c"), QString::fromUtf8(script) } + files);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

} // namespace

// The signed card's mail in every language, as a mail program reads it:
// the subject and the attachment's name carry the player's name, with the
// letters of the language, and come back whole from a standard reader; the
// addresses read as addresses. Both the outbox's .eml and the mail the SMTP
// server takes.
TEST_F(MailComposerTest, NamesInEveryLanguageReadBackInAStandardMailReader)
{
    const QMap<QString, QString> players {
        { "en", QStringLiteral("Zoë Brontë-Smith") },
        { "da", QStringLiteral("Søren Ærø Åberg") },
        { "de", QStringLiteral("Jürgen Müller-Weiß") },
        { "es", QStringLiteral("José Ñúñez Peña") },
        { "fr", QStringLiteral("Françoise Lefèvre-Désirée") },
        { "it", QStringLiteral("Niccolò Dell'Acqua") },
        { "nl", QStringLiteral("Anaïs van 't Hoff") },
        { "nb", QStringLiteral("Bjørn Ødegård") },
        { "sv", QStringLiteral("Åsa Öberg-Lindström") },
        { "fi", QStringLiteral("Jyrki Mäkelä-Äijälä") },
        { "vi", QStringLiteral("Nguyễn Thị Ánh Tuyết") },
    };
    // A long name runs over several lines and sections; quotes, a
    // semicolon and a character outside the basic plane stay what they are.
    const QString longName = QStringLiteral("Maximiliane Alexandra Jürgensen-Østergaard von Hohenfreudenberg "
                                            "\"Max\"; 🏌 Spielerin.pdf");
    SmtpSink sink;
    ASSERT_TRUE(sink.isListening());
    QTemporaryDir folder;
    QStringList files;
    QList<QPair<QString, QString>> expected; // subject, attachment name
    for (const QString &language : Localization::languageCodes()) {
        const Localization table(language);
        const QString player = players.value(language);
        ASSERT_FALSE(player.isEmpty()) << language.toStdString();
        MailMessage mail;
        mail.setToRecipients(
            { QStringLiteral("club@example.org"), QStringLiteral("secretary@golf.example") });
        mail.setSubject(table.localizedString(QStringLiteral("3646-TextScorecardOf")).replace("%@", player));
        mail.setMessageBody(
            table.localizedString(QStringLiteral("121-EmailStandardTextForScorecard")), false);
        const QString attachment
            = table.localizedString(QStringLiteral("3652-EmailStandardNameForPDFScorecard"))
                  .replace("%@", player);
        mail.addAttachmentData("%PDF-1.4\n", QStringLiteral("application/pdf"), attachment);
        mail.addAttachmentData("x", QStringLiteral("application/pdf"), longName);
        for (const QString &lookAlike : encodedWordLookAlikes())
            mail.addAttachmentData("y", QStringLiteral("application/pdf"), lookAlike);

        const MailComposer::Outcome saved = MailComposer::send(mail, settingsFor({}));
        ASSERT_EQ(saved.result, MailComposer::Result::Saved) << saved.error.toStdString();
        files.append(saved.path);
        ASSERT_EQ(MailComposer::send(mail, settingsFor(sink.url())).result, MailComposer::Result::Sent);
        ASSERT_TRUE(sink.waitForMessages(int(files.size() + 1) / 2));
        const QString received = folder.filePath(language + QStringLiteral(".eml"));
        QFile file(received);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sink.messages().last().data);
        file.close();
        files.append(received);
        for (int i = 0; i < 2; ++i)
            expected.append({ mail.subject(), mail.attachments().first().fileName });
    }
    const QJsonArray mails = readByPython(files);
    ASSERT_EQ(mails.size(), files.size());
    for (qsizetype i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(files.at(i).toStdString());
        const QJsonObject mail = mails.at(i).toObject();
        EXPECT_EQ(mail.value("subject").toString(), expected.at(i).first);
        EXPECT_EQ(mail.value("from").toArray(), QJsonArray { "scores@pinlore.example" });
        EXPECT_EQ(mail.value("to").toArray(), (QJsonArray { "club@example.org", "secretary@golf.example" }));
        const QJsonArray attachments = mail.value("attachments").toArray();
        const QStringList names = QStringList { expected.at(i).second, longName } + encodedWordLookAlikes();
        ASSERT_EQ(attachments.size(), names.size());
        for (int a = 0; a < names.size(); ++a) {
            const QString &name = names.at(a);
            EXPECT_EQ(attachments.at(a).toObject().value("filename").toString(), name);
            EXPECT_EQ(attachments.at(a).toObject().value("older").toString(), name);
            EXPECT_EQ(attachments.at(a).toObject().value("name").toString(), name);
            EXPECT_EQ(attachments.at(a).toObject().value("typename").toString(), name);
            EXPECT_EQ(attachments.at(a).toObject().value("type").toString(), "application/pdf");
        }
        EXPECT_EQ(attachments.at(0).toObject().value("size").toInt(), 9);
        EXPECT_TRUE(mail.value("defects").toArray().isEmpty())
            << QJsonDocument(mail.value("defects").toArray()).toJson().toStdString();
        // No line past 78 characters but curl's own first Content-Type
        // (the mail sent over SMTP), none past SMTP's 998.
        EXPECT_LE(mail.value("longest").toInt(), 998);
        for (const QJsonValue &line : mail.value("long").toArray()) {
            EXPECT_TRUE(i % 2 == 1 && line.toString().startsWith("Content-Type: multipart/mixed; boundary="))
                << line.toString().toStdString();
        }
    }
}

namespace {

// The message without its parts' Content-Disposition lines (folded lines
// included): what a tool finds when it reads names from the type alone.
QByteArray withoutDispositions(const QByteArray &message)
{
    QByteArray out;
    bool skipping = false;
    for (const QByteArray &line : message.split('\n')) {
        if (line.startsWith("Content-Disposition:"))
            skipping = true;
        else if (!line.startsWith(' ') && !line.startsWith('\t'))
            skipping = false;
        if (!skipping)
            out += line + '\n';
    }
    out.chop(1);
    return out;
}

} // namespace

// Mail extracting tools save each attachment under its own name: ripmime
// from the disposition's RFC 2231 form and from the type's name alone;
// munpack, which knows no RFC 2231, from the type's name (without one it
// would save "part1", "part2").
TEST_F(MailComposerTest, ExtractingToolsSaveEachAttachmentUnderItsName)
{
    const QString ripmime = QStandardPaths::findExecutable(QStringLiteral("ripmime"));
    const QString munpack = QStandardPaths::findExecutable(QStringLiteral("munpack"));
    if (ripmime.isEmpty() || munpack.isEmpty())
        GTEST_SKIP()
            << "ripmime or munpack (package mpack) is not installed (scripts/setup.sh installs them)";
    // (Not the names that read as encoded words: ripmime decodes what it
    // decoded once more, whatever form a writer gives them.)
    const QStringList names { QStringLiteral("Scorecard Søren Ærø.pdf"),
        QStringLiteral("Scorecard Nguyễn Thị Ánh Tuyết.pdf"),
        QStringLiteral("Scorecard Maximiliane Alexandra Jürgensen-Østergaard von Hohenfreudenberg.pdf"),
        QStringLiteral("Scorecard.pdf") };
    MailMessage mail;
    mail.setToRecipients({ QStringLiteral("club@example.org") });
    mail.setSubject(QStringLiteral("Cards"));
    mail.setMessageBody(QStringLiteral("The cards."), false);
    for (int i = 0; i < names.size(); ++i)
        mail.addAttachmentData(QByteArray::number(i), QStringLiteral("application/pdf"), names.at(i));
    const MailComposer::Outcome saved = MailComposer::send(mail, settingsFor({}));
    ASSERT_EQ(saved.result, MailComposer::Result::Saved);
    QFile file(saved.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();

    for (const bool typeOnly : { false, true }) {
        SCOPED_TRACE(typeOnly ? "name of the type" : "file name of the disposition");
        QTemporaryDir folder;
        const QString input = folder.filePath(QStringLiteral("mail.eml"));
        QFile copy(input);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(typeOnly ? withoutDispositions(written) : written);
        copy.close();
        const QString output = folder.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(output));
        QProcess tool;
        tool.start(ripmime, { QStringLiteral("-i"), input, QStringLiteral("-d"), output });
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QStringList files = QDir(output).entryList(QDir::Files);
        for (int i = 0; i < names.size(); ++i) {
            QFile extracted(QDir(output).filePath(names.at(i)));
            EXPECT_TRUE(extracted.open(QIODevice::ReadOnly))
                << names.at(i).toStdString() << " not among " << files.join(" | ").toStdString();
            EXPECT_EQ(extracted.readAll(), QByteArray::number(i)) << names.at(i).toStdString();
        }
    }

    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("mail.eml"));
    ASSERT_TRUE(QFile::copy(saved.path, input));
    const QString output = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(output));
    QProcess tool;
    tool.start(munpack, { QStringLiteral("-q"), QStringLiteral("-C"), output, input });
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList files = QDir(output)
                                  .entryList({ QStringLiteral("*") }, QDir::Files)
                                  .filter(QRegularExpression(QStringLiteral("^(?!.*\\.desc$)")));
    EXPECT_EQ(files.size(), names.size()) << files.join(" | ").toStdString();
    EXPECT_TRUE(files.filter(QRegularExpression(QStringLiteral("^part[0-9]+$"))).isEmpty())
        << files.join(" | ").toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("Scorecard.pdf"))) << files.join(" | ").toStdString();
    EXPECT_TRUE(QDir(output).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "a name made a folder";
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
