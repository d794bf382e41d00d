/*
 * Checks that each GoogleAnalytics tag call appends one JSON object, with an event name and a
 * parameters object, as its own line of the file at AnalyticsLog::path(). It also checks that each
 * call prints to the console and that a failed append is reported with the file's path. The
 * fixture runs in a TestSandbox and reads the log back only after all calls have returned, so the
 * assertions rely on each line being written by then.
 */
#include "GoogleAnalytics.h"
#include "AnalyticsLog.h"
#include "TestSandbox.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class GoogleAnalyticsTest : public TestSandbox
{
protected:
    // Gives an empty list when the log cannot be opened, so a missing file fails the size check
    // instead of the indexed reads. Empty pieces are skipped, so the newline after the last record
    // adds no entry.
    QList<QJsonObject> readBack() const
    {
        QList<QJsonObject> lines;
        QFile file(AnalyticsLog::path());
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        }
        return lines;
    }
};

TEST_F(GoogleAnalyticsTest, EventsAreAppendedAsJsonLinesAndToTheConsole)
{
    ConsoleCapture console;
    GoogleAnalytics::tagScreen("Rules Module");
    GoogleAnalytics::tagEvent("Golf Club Searching", "Scorecard Module", "Ascona");
    GoogleAnalytics::tagEvent("Update my course list", "GPS Module");
    GoogleAnalytics::tagScreen("View Scorecard");
    GoogleAnalytics::tagScreen("View Scorecard");

    const QList<QJsonObject> lines = readBack();
    // Five calls make five lines: the repeated screen is written again, not merged into the
    // earlier one.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0]["event"].toString(), "screen_view");
    EXPECT_EQ(lines[0]["parameters"].toObject(), (QJsonObject { { "screen name", "Rules Module" } }));
    // The category reaches no parameter; a missing label is the empty text.
    EXPECT_EQ(lines[1]["event"].toString(), "category");
    EXPECT_EQ(lines[1]["parameters"].toObject(),
        (QJsonObject { { "action", "Scorecard Module" }, { "label", "Ascona" } }));
    EXPECT_EQ(
        lines[2]["parameters"].toObject(), (QJsonObject { { "action", "GPS Module" }, { "label", "" } }));
    // Two screens of the same name give identical events.
    EXPECT_EQ(lines[3]["event"], lines[4]["event"]);
    EXPECT_EQ(lines[3]["parameters"], lines[4]["parameters"]);
    EXPECT_TRUE(console.contains("screen_view"));
    EXPECT_FALSE(console.contains("Golf Club Searching"));
}

TEST_F(GoogleAnalyticsTest, AFailedWriteIsReportedWithTheFile)
{
    // A folder where the log file should be makes the append fail.
    QDir().mkpath(AnalyticsLog::path());
    ConsoleCapture console;
    GoogleAnalytics::tagScreen("Share Screen");
    EXPECT_TRUE(console.contains("Not saved: " + AnalyticsLog::path()));
}

} // namespace
