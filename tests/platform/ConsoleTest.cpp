/*
 * Tests how Console routes messages. Warnings reach Qt's logging by default, detail appears only
 * when its category's debug level is switched on, and a ConsoleCapture takes both away from Qt's
 * logging while it lives. A process-wide handler records each message's type, category and text
 * under a mutex. LoggedMessages installs that handler on construction, and on destruction it
 * reinstates the previous handler and clears any filter rules. The remaining tests check that
 * AddressText strips secrets from addresses and that Console::escaped keeps outside text on one
 * line.
 */
#include "Console.h"
#include "AddressText.h"
#include "TestSandbox.h"

#include <QLoggingCategory>

#include <mutex>

namespace {

struct Logged
{
    QtMsgType type;
    QString category;
    QString text;
};

std::mutex s_mutex;
// Shared between record, which Qt's logging calls, and LoggedMessages::all; both take s_mutex
// before touching it.
QList<Logged> s_logged;

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::lock_guard lock(s_mutex);
    s_logged.append({ type, QString::fromUtf8(context.category), text });
}

// What reaches Qt's logging (and so the terminal) while it lives.
class LoggedMessages
{
public:
    LoggedMessages()
    {
        // Starts each capture empty, so the counts a test checks cover only its own messages.
        s_logged.clear();
        m_previous = qInstallMessageHandler(record);
    }
    ~LoggedMessages()
    {
        qInstallMessageHandler(m_previous);
        // Clears the rules so that a switch such as "pinlore.*.debug=true", set by one test,
        // doesn't carry into the next.
        QLoggingCategory::setFilterRules(QString());
    }
    QList<Logged> all() const
    {
        std::lock_guard lock(s_mutex);
        return s_logged;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

using ConsoleTest = TestSandbox;

TEST_F(ConsoleTest, WarningsShowByDefaultAndDetailOnlyWhenSwitchedOn)
{
    LoggedMessages logged;
    Console::warning(lcShell, "Settings not saved: /x/defaults.plist");
    Console::detail(lcServices, R"({"service":"ratingPrompt"})");
    Console::log("Address not handled: x://y");
    QList<Logged> messages = logged.all();
    // Two messages arrive, not three: the services detail is filtered out by default, and the
    // second one, under the bare "pinlore" category, is Console::log's.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).type, QtWarningMsg);
    EXPECT_EQ(messages.at(0).category, QString("pinlore.shell"));
    EXPECT_EQ(messages.at(0).text, QString("Settings not saved: /x/defaults.plist"));
    EXPECT_EQ(messages.at(1).category, QString("pinlore"));

    // The switch the README names.
    QLoggingCategory::setFilterRules("pinlore.*.debug=true");
    Console::detail(lcServices, R"({"service":"ratingPrompt"})");
    Console::detail(lcAnalytics, "Analytics: screen_view {}");
    messages = logged.all();
    // With the rule on, both detail calls come through as debug messages, raising the total from 2
    // to 4.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.at(2).type, QtDebugMsg);
    EXPECT_EQ(messages.at(2).category, QString("pinlore.services"));
    EXPECT_EQ(messages.at(3).category, QString("pinlore.analytics"));
}

TEST_F(ConsoleTest, SinkReceivesWarningsAndDetailAndNothingReachesTheTerminal)
{
    LoggedMessages logged;
    {
        ConsoleCapture console;
        Console::warning(lcRules, "one");
        Console::detail(lcRules, "two");
        // The capture receives the text of the warning and of the detail alike, in call order.
        EXPECT_EQ(console.lines(), (QStringList { "one", "two" }));
    }
    // The handler recorded nothing, so the capture took both lines away from Qt's logging instead
    // of copying them.
    EXPECT_TRUE(logged.all().isEmpty());
}

TEST_F(ConsoleTest, AddressesLoseTheirSecrets)
{
    const struct
    {
        const char *address;
        const char *shown;
    } cases[] = {
        { "https://127.0.0.1:8443/storage/meta/rules_assets/a.zip",
            "https://127.0.0.1:8443/storage/meta/rules_assets/a.zip" },
        { "https://host/translations/files?token=s3cret&x=1", "https://host/translations/files?x=1" },
        { "https://user:pw@host/path#frag", "https://host/path" },
        { "https://host/a%20b?api_key=1&Password=2&X-Amz-Signature=3", "https://host/a%20b" },
        { "https://host/ws/getGolfClubById.php?id=1047&module=1",
            "https://host/ws/getGolfClubById.php?id=1047&module=1" },
    };
    // The cases cover an address kept whole, a token dropped while other query items stay, user
    // info and fragment removed, and a query whose every item looks secret removed entirely,
    // whatever the case of the names.
    for (const auto &c : cases)
        EXPECT_EQ(AddressText::withoutSecrets(QUrl(c.address)), QString(c.shown)) << c.address;
}

} // namespace

TEST(ConsoleEscapeTest, OutsideTextIsLoggedOnOneLine)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral("tarnwickrules://rule/3"), QStringLiteral("tarnwickrules://rule/3") },
        { QStringLiteral("tarnwickrules:x\nError: forged line"),
            QStringLiteral("tarnwickrules:x\\nError: forged line") },
        { QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\r\\nb\\tc") },
        { QStringLiteral("back\\slash\\n"), QStringLiteral("back\\\\slash\\\\n") },
        { QStringLiteral("esc\x1b[2Jbell\x07"), QStringLiteral("esc\\u001b[2Jbell\\u0007") },
        { QStringLiteral("next\u0085line\u2028sep"), QStringLiteral("next\\u0085line\\u2028sep") },
        { QStringLiteral("Søren"), QStringLiteral("Søren") },
    };
    for (const auto &c : cases) {
        const QString logged = Console::escaped(c.in);
        EXPECT_EQ(logged, c.out) << c.in.toStdString();
        // Whatever the input, the escaped text holds no raw CR or LF, so one logged message can't
        // read as two lines.
        EXPECT_FALSE(logged.contains(QLatin1Char('\n')) || logged.contains(QLatin1Char('\r')));
    }
}
