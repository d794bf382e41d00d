/*
 * Checks that AtomicFile::append writes only to a plain file at the log's path in the home folder.
 * Each case plants something at that path, calls append once, and compares the result and the
 * reason text with what the case expects. After every case, the file outside the home must still
 * hold its original bytes, and the dangling link's target must still be absent.
 */
#include "TestSandbox.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

class AtomicFileTest : public TestSandbox
{
};

// A log is appended to in the home only: a link planted where the log is,
// leading out of the home (to a file or to nothing yet), is refused and
// neither changes nor creates its target, and nothing but a plain file is
// written to.
TEST_F(AtomicFileTest, AppendWritesOnlyAPlainFileInPlace)
{
    const QString home = root() + QStringLiteral("/home");
    const QString outside = root() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(outside));
    // A link may point at this file, so any write made through a link would show up as a change to
    // its content.
    const QString victim = outside + QStringLiteral("/victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
    }
    // Returns a marker when the file can't be opened, so a missing file fails the comparison
    // instead of matching an empty body.
    const auto readAll = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };

    enum class Planted { Nothing, PlainFile, LinkToFile, DanglingLink, Pipe };
    struct Case
    {
        const char *name;
        Planted planted;
        bool appended;
    };
    const Case cases[] = {
        { "no file yet: made, owner only", Planted::Nothing, true },
        { "a plain file: appended", Planted::PlainFile, true },
        { "a link to a file outside the home", Planted::LinkToFile, false },
        { "a link to a file not yet there", Planted::DanglingLink, false },
        { "a named pipe", Planted::Pipe, false },
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The index gives each case its own names, e.g. case 3 uses log-3.jsonl and created-3.txt,
        // so what one case planted can't affect the next.
        const QString log = home + QStringLiteral("/log-%1.jsonl").arg(index);
        const QString missing = outside + QStringLiteral("/created-%1.txt").arg(index++);
        const QByteArray logPath = QFile::encodeName(log);
        switch (c.planted) {
        case Planted::Nothing:
            break;
        case Planted::PlainFile: {
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("first\n");
            break;
        }
        case Planted::LinkToFile:
            ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), logPath.constData()), 0);
            break;
        case Planted::DanglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(missing).constData(), logPath.constData()), 0);
            break;
        case Planted::Pipe:
            ASSERT_EQ(::mkfifo(logPath.constData(), 0600), 0);
            break;
        }

        QString reason;
        EXPECT_EQ(AtomicFile::append(log, "line\n", &reason), c.appended) << reason.toStdString();
        // A success must leave the reason empty and a refusal must fill it in.
        EXPECT_EQ(reason.isEmpty(), c.appended) << reason.toStdString();
        if (c.appended) {
            EXPECT_EQ(readAll(log), c.planted == Planted::PlainFile ? QByteArray("first\nline\n") : "line\n");
            struct stat info {};
            // lstat reads the entry itself without following a link, so the checked entry is the
            // one append left there.
            ASSERT_EQ(::lstat(logPath.constData(), &info), 0);
            if (c.planted == Planted::Nothing) {
                // Only a file that append created is checked for mode 0600, owner read and write
                // alone.
                EXPECT_EQ(info.st_mode & 0777, 0600u);
            }
        }
        EXPECT_EQ(readAll(victim), QByteArray("theirs\n"));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}
