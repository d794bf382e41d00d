/*
 * Checks ZRLogging, the process-wide HTML log. It stays off unless the package settings turn it
 * on, names its file with or without a time stamp, and writes a head first. It stamps and escapes
 * each kind of line, copies errors to a console and sets a flag, keeps lines whole under
 * concurrent writers, and can empty its folder. Each test installs package info through
 * useLogging, then calls start, writes lines and reads the file back through readLog.
 */
#include "ZRLogging.h"
#include "Clock.h"
#include "DeviceInfo.h"
#include "PackageFixture.h"
#include "ZRFileUtility.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reads the current log file as UTF-8. When the path is null or the file can't be opened, it gives
// an empty string, so a missing log fails on content.
QString readLog()
{
    QFile file(ZRLogging::pathOfLogFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The stamp that starts the head's Start entry and every line: date and time to the second, with
// no fraction.
const QString stampPattern = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");

// A console that collects the error texts ZRLogging hands over. The mutex lets writer threads
// append while the test reads.
class RecordingConsole : public ZRLogging::Console
{
public:
    void writeError(const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_errors.append(text);
    }
    // Returns a copy taken under the lock, so the caller can use it without holding the mutex.
    QStringList errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_errors;
};

} // namespace

class ZRLoggingTest : public PackageFixture
{
protected:
    // Package info with a fixed bundle identifier, which shows up in the file name and the head.
    // An invalid QVariant leaves the ZRLogging key out entirely, which differs from a key set to
    // false.
    void useLogging(const QVariant &setting)
    {
        QVariantMap info { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.pinlore") } };
        if (setting.isValid())
            info.insert(QStringLiteral("ZRLogging"), setting);
        usePackage(info);
    }
};

TEST_F(ZRLoggingTest, StaysOffWithoutThePackageSettingButCountsErrors)
{
    // A device without a hardware address: a log that stays off must not
    // go looking for one (that prints an interface error).
    DeviceFacts device = DeviceInfo::current();
    // No address and an interface that doesn't exist: if start looked the address up anyway, the
    // captured console would show the interface message.
    device.macAddress.clear();
    device.macInterface = QStringLiteral("no-such-if0");
    DeviceInfo::setCurrent(device);
    // Covers both ways of being off: the key missing and the key set to false.
    for (const QVariant &setting : { QVariant(), QVariant(false) }) {
        useLogging(setting);
        ConsoleCapture console;
        ZRLogging::start(true);
        EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(u'\n').toStdString();
        EXPECT_FALSE(ZRLogging::isLoggingEnabled());
        EXPECT_TRUE(ZRLogging::pathOfLogFile().isNull());
        ZRLogging::log(QStringLiteral("info"));
        ZRLogging::error(QStringLiteral("broken"));
        EXPECT_TRUE(ZRLogging::containsError());
        EXPECT_FALSE(QFileInfo::exists(ZRFileUtility::basePath() + QStringLiteral("/log")));
    }
}

// enableLogging only sets the flag. Lines written before start go nowhere: no path is set and no
// log folder is made.
TEST_F(ZRLoggingTest, WritesNothingBeforeStart)
{
    useLogging(true);
    ZRLogging::enableLogging();
    EXPECT_TRUE(ZRLogging::isLoggingEnabled());
    ZRLogging::log(QStringLiteral("early"));
    ZRLogging::writeHTML(QStringLiteral("<p>early</p>"));
    EXPECT_TRUE(ZRLogging::pathOfLogFile().isNull());
    EXPECT_FALSE(QFileInfo::exists(ZRFileUtility::basePath() + QStringLiteral("/log")));
}

// start(true) adds a 14-digit stamp to the file name. The head gives the bundle, the hashed device
// and the start time, then a blank line. stop closes the body.
TEST_F(ZRLoggingTest, StampedFileStartsWithTheHead)
{
    useLogging(true);
    ZRLogging::start(true);
    const QString path = ZRLogging::pathOfLogFile();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/log/test\\.pinlore-\\d{14}\\.html$")
                                       .arg(QRegularExpression::escape(ZRFileUtility::basePath())))
                    .match(path)
                    .hasMatch())
        << path.toStdString();

    // The injected test device has the address 02:00:5E:10:A0:B1.
    const QString device = QStringLiteral("0eef5453f2c2cf0a858d5465d76a0e09"); // MD5 of 02:00:5E:10:A0:B1
    // Anchored at both ends, so right after start the file holds the head and nothing else.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^<html><body>Bundle: test\\.pinlore<br>Device: %1<br>Start: %2<br><br>$")
            .arg(device, stampPattern))
                    .match(readLog())
                    .hasMatch())
        << readLog().toStdString();

    // stop clears the path but leaves the file, so it is reopened through the path saved above.
    ZRLogging::stop();
    EXPECT_TRUE(ZRLogging::pathOfLogFile().isNull());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("</body></html>"));
}

// start(false) gives an unstamped file name. Every line is "stamp text<br>". logText escapes
// markup, logBoolean writes yes or no, and write with kind 2 adds no line and sets no flag. error
// wraps its text in a bold red span, while the console gets it unescaped.
TEST_F(ZRLoggingTest, LinesOfEachKindEscapedAndErrorsToTheConsole)
{
    useLogging(true);
    RecordingConsole console;
    ZRLogging::setConsole(&console);
    ZRLogging::start(false);
    EXPECT_EQ(
        ZRLogging::pathOfLogFile(), ZRFileUtility::basePath() + QStringLiteral("/log/test.pinlore.html"));
    // The head's length, so only the lines written after it are compared.
    const int head = readLog().size();

    ZRLogging::log(QStringLiteral("plain"));
    ZRLogging::logText(QStringLiteral("file"), QStringLiteral("<b>a&b</b>"));
    ZRLogging::logInteger(QStringLiteral("count"), -42);
    ZRLogging::logBoolean(QStringLiteral("on"), true);
    ZRLogging::logBoolean(QStringLiteral("off"), false);
    ZRLogging::write(2, QStringLiteral("ignored kind"));
    EXPECT_FALSE(ZRLogging::containsError());
    ZRLogging::error(QStringLiteral("Data was not downloaded: <x>"));
    EXPECT_TRUE(ZRLogging::containsError());
    // Detaches the recording console before it goes out of scope at the end of the test.
    ZRLogging::setConsole(nullptr);

    const QString expected
        = QStringLiteral("^%1 plain<br>%1 file: &lt;b&gt;a&amp;b&lt;/b&gt;<br>%1 count: -42<br>"
                         "%1 on: yes<br>%1 off: no<br>"
                         "%1 <span style='font-weight:bold; color:red'>Data was not downloaded: "
                         "&lt;x&gt;</span><br>$")
              .arg(stampPattern);
    const QString lines = readLog().mid(head);
    EXPECT_TRUE(QRegularExpression(expected).match(lines).hasMatch()) << lines.toStdString();
    EXPECT_EQ(console.errors(), QStringList { QStringLiteral("Data was not downloaded: <x>") });

    ZRLogging::stop();
    // stop also resets the error flag.
    EXPECT_FALSE(ZRLogging::containsError());
}

// 8 threads × 200 calls = 1600 lines, with odd i as errors and even i as plain lines. Every piece
// must match exactly one whole line, so interleaved writes would change the count or break the
// pattern.
TEST_F(ZRLoggingTest, ConcurrentWritersKeepWholeLines)
{
    useLogging(true);
    ZRLogging::start(false);
    const int threads = 8;
    const int perThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                if (i % 2)
                    ZRLogging::error(QStringLiteral("e%1-%2").arg(t).arg(i));
                else
                    ZRLogging::log(QStringLiteral("i%1-%2").arg(t).arg(i));
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    const QString log = readLog();
    // The head ends with the first "<br><br>", and the 8 skips it. SkipEmptyParts drops the empty
    // piece after the last "<br>".
    const QStringList lines = log.mid(log.indexOf(QStringLiteral("<br><br>")) + 8)
                                  .split(QStringLiteral("<br>"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * perThread);
    const QRegularExpression line(
        QStringLiteral("^%1 (i\\d+-\\d+|<span style='font-weight:bold; color:red'>e\\d+-\\d+</span>)$")
            .arg(stampPattern));
    for (const QString &text : lines)
        ASSERT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

// removeAll deletes the files but leaves the folder itself in place.
TEST_F(ZRLoggingTest, RemoveAllEmptiesTheFolder)
{
    useLogging(true);
    ZRLogging::start(true);
    const QString folder = ZRFileUtility::basePath() + QStringLiteral("/log");
    EXPECT_FALSE(QDir(folder).isEmpty());
    ZRLogging::removeAll();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// With a fixed manual clock, timeStamp drops the 750 ms. The file name uses the same instant with
// the separators removed, and the head's Start entry matches timeStamp.
TEST_F(ZRLoggingTest, TimeStampAndFileStampFromTheClock)
{
    // 2023-11-14 22:13:20.750 UTC: the fraction is cut, not rounded.
    Clock::setCurrent(std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(1700000000750, Qt::UTC)));
    EXPECT_EQ(ZRLogging::timeStamp(), QStringLiteral("2023-11-14 22:13:20"));

    useLogging(true);
    ZRLogging::start(true);
    EXPECT_EQ(ZRLogging::pathOfLogFile(),
        ZRFileUtility::basePath() + QStringLiteral("/log/test.pinlore-20231114221320.html"));
    EXPECT_TRUE(readLog().endsWith(QStringLiteral("Start: 2023-11-14 22:13:20<br><br>")));
    Clock::setCurrent(nullptr);
}
