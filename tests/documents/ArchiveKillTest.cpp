// A round killed with SIGKILL at a random moment while it is archived
// leaves either the round still active or the archive complete, never a
// record without its files; files without a record may be left, and the
// next start removes them. The archiving runs in a child process (the
// helper program), many times, each in its own sandbox folder.
#include "SCArchiveFiles.h"
#include "TestPaths.h"
#include "TestSandbox.h"
#include "ZRDataItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome
{
    bool finished = false; // said "done" before it could be killed
    qint64 archiveMs = 0; // from "ready" to "done"
};

// Runs the helper in `folder`; kills it `killAfterUs` after it said
// "ready" (never when negative).
Outcome runHelper(
    const QString &mode, const QString &folder, qint64 killAfterUs, QByteArray *output = nullptr)
{
    QProcess helper;
    helper.setProgram(TestPaths::archiveHelperProgram());
    helper.setArguments({ mode, folder });
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    helper.setProcessEnvironment(environment);
    helper.start();
    Outcome outcome;
    if (!helper.waitForStarted(10000))
        return outcome;
    QElapsedTimer sinceReady;
    QElapsedTimer deadline;
    deadline.start();
    bool ready = false;
    while (deadline.elapsed() < 60000 && helper.state() != QProcess::NotRunning) {
        if (!helper.canReadLine())
            helper.waitForReadyRead(ready ? 1 : 100);
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (output)
                *output += line + '\n';
            if (line == "ready") {
                ready = true;
                sinceReady.start();
                if (killAfterUs >= 0) {
                    QThread::usleep(quint64(killAfterUs));
                    helper.kill();
                }
            } else if (line == "done") {
                outcome.finished = true;
                outcome.archiveMs = sinceReady.elapsed();
            }
        }
    }
    helper.waitForFinished(10000);
    if (output)
        *output += helper.readAllStandardOutput();
    return outcome;
}

class ArchiveKillTest : public TestSandbox
{
protected:
    // The ids the archive list names; false when the list does not read.
    static bool recordedIds(const QString &folder, QStringList *ids)
    {
        const QString list = folder + QStringLiteral("/Documents/data/gameArchive.data");
        if (!QFile::exists(list))
            return true;
        const ZRDataItem::Ptr root = ZRDataItem::fromData(bytesOf(list));
        if (!root)
            return false;
        for (const ZRDataItem::Ptr &record : root->children())
            ids->append(record->stringProperty(QStringLiteral("$scorecardImageId$")));
        return true;
    }

    static QStringList archiveFiles(const QString &folder)
    {
        return QDir(folder + QStringLiteral("/Documents/archive")).entryList(QDir::Files | QDir::Hidden);
    }

    static bool roundIsActive(const QString &folder)
    {
        const ZRDataItem::Ptr game
            = ZRDataItem::fromData(bytesOf(folder + QStringLiteral("/Documents/data/$game$.data")));
        return game && game->booleanProperty(QStringLiteral("$active$"));
    }
};

} // namespace

TEST_F(ArchiveKillTest, KillAtAnyMomentLeavesTheRoundActiveOrTheArchiveComplete)
{
    // One run to the end tells how long archiving takes here.
    const QString first = root() + QStringLiteral("/whole");
    const Outcome whole = runHelper(QStringLiteral("archive"), first, -1);
    ASSERT_TRUE(whole.finished) << "the helper did not archive";
    QStringList ids;
    ASSERT_TRUE(recordedIds(first, &ids));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(archiveFiles(first).size(), 5);
    EXPECT_FALSE(QFile::exists(first + QStringLiteral("/Documents/data/$game$.data")));

    // The kill moments come from a seed and the span they are drawn from;
    // PINLORE_ARCHIVE_KILL_SEED="<seed>:<span>" as printed replays a run.
    quint32 seed = QRandomGenerator::global()->generate();
    qint64 spanUs = std::max<qint64>(2000, whole.archiveMs * 1000 * 6 / 5);
    const QString replay = qEnvironmentVariable("PINLORE_ARCHIVE_KILL_SEED");
    if (!replay.isEmpty()) {
        const QStringList parts = replay.split(u':');
        bool seedRead = false, spanRead = true;
        seed = parts.first().toUInt(&seedRead);
        if (parts.size() > 1)
            spanUs = parts.at(1).toLongLong(&spanRead);
        ASSERT_TRUE(seedRead && spanRead && parts.size() <= 2 && spanUs > 0 && spanUs <= 0xffffffff)
            << "PINLORE_ARCHIVE_KILL_SEED is not <seed>:<span in us>: " << replay.toStdString();
    }
    std::printf("kill moments: PINLORE_ARCHIVE_KILL_SEED=%u:%lld\n", seed, static_cast<long long>(spanUs));
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "PINLORE_ARCHIVE_KILL_SEED=" << seed << ':' << spanUs);
    QRandomGenerator random(seed);
    int active = 0, archived = 0, leftovers = 0, archivedButActive = 0;
    for (int run = 0; run < 30; ++run) {
        const QString folder = root() + QStringLiteral("/run-%1").arg(run);
        const qint64 delay = qint64(random.bounded(quint32(spanUs)));
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed " << delay << " us after ready");
        // A file of an older round whose record is gone: no record names
        // it, so the next start removes it too.
        QDir().mkpath(folder + QStringLiteral("/Documents/archive"));
        QFile older(folder + QStringLiteral("/Documents/archive/0A0B.png"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.close();
        runHelper(QStringLiteral("archive"), folder, delay);

        ids.clear();
        ASSERT_TRUE(recordedIds(folder, &ids)) << "the archive list does not read";
        ASSERT_LE(ids.size(), 1);
        if (ids.isEmpty()) {
            EXPECT_TRUE(roundIsActive(folder)) << "no record, and the round is not active either";
            ++active;
        } else {
            // A record: its five files are all there, whole.
            for (const QString &ending : SCArchiveFiles::endings()) {
                const QString file = folder + QStringLiteral("/Documents/archive/") + ids.first() + ending;
                EXPECT_GT(QFileInfo(file).size(), 0) << (ids.first() + ending).toStdString();
            }
            ++archived;
            archivedButActive += roundIsActive(folder) ? 1 : 0;
        }
        const QStringList before = archiveFiles(folder);
        for (const QString &name : before)
            leftovers += ids.contains(SCArchiveFiles::idOfFileName(name)) || name == u"0A0B.png" ? 0 : 1;

        // The next start: only the recorded round's five files stay.
        QByteArray said;
        runHelper(QStringLiteral("start"), folder, -1, &said);
        EXPECT_TRUE(said.startsWith("tidied")) << said.toStdString();
        QStringList after = archiveFiles(folder);
        EXPECT_FALSE(after.contains(QStringLiteral("0A0B.png")));
        EXPECT_EQ(after.size(), ids.size() * 5) << after.join(u' ').toStdString();
        for (const QString &name : after)
            EXPECT_TRUE(ids.contains(SCArchiveFiles::idOfFileName(name))) << name.toStdString();
        EXPECT_TRUE(QDir(folder + QStringLiteral("/Library/Archiving")).isEmpty()) << "journal left";
        // After the start the round is either still active or archived,
        // never both (an archived round left active would be archived twice).
        const bool roundFile = QFile::exists(folder + QStringLiteral("/Documents/data/$game$.data"));
        EXPECT_NE(roundFile, ids.size() == 1);
    }
    std::printf("runs: %d round still active, %d archived (%d of them not yet finished); %d unrecorded files "
                "tidied at start\n",
        active, archived, archivedButActive, leftovers);
}
