#include "TestSandbox.h"

#include "AppConfig.h"
#include "PlainFile.h"
#include "PlantedFile.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const ConfigKey kSetting { "test", "planted_setting", "" };

class PlainFileTest : public TestSandbox
{
protected:
    QString path(const QString &name) const { return root() + "/" + name; }
};

} // namespace

// Whatever stands where a file of the app's should be, the read answers at
// once: only a plain file is read, anything else is refused and named - a
// pipe without a writer, a link to a device that never ends, a socket, a
// folder.
TEST_F(PlainFileTest, OnlyAPlainFileIsReadAndAnythingElseIsNamedWithoutWaiting)
{
    const int socket = PlantedFile::bindSocket(path("socket"));
    ASSERT_GE(socket, 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("endless")));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("round 1");
    plain.close();
    ASSERT_TRUE(QFile::link(path("plain"), path("link to plain")));

    struct Case
    {
        const char *name;
        PlainFile::Status status;
        QString refusedAs; // the warning's words for what stands there
    };
    const Case cases[] = {
        { "plain", PlainFile::Status::Read, {} },
        { "link to plain", PlainFile::Status::Read, {} },
        { "missing", PlainFile::Status::Missing, {} },
        { "pipe", PlainFile::Status::Refused, "a named pipe" },
        { "endless", PlainFile::Status::Refused, "a device" },
        { "socket", PlainFile::Status::Refused, "a socket" },
        { "folder", PlainFile::Status::Refused, "a folder" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const PlainFile::Contents read = PlainFile::read(path(c.name));
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.status == PlainFile::Status::Read ? QByteArray("round 1") : QByteArray());
        QFile file(path(c.name));
        EXPECT_EQ(PlainFile::open(file), c.status == PlainFile::Status::Read);
        if (file.isOpen()) {
            EXPECT_EQ(file.readAll(), "round 1");
        }
        if (c.refusedAs.isEmpty()) {
            EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
        } else {
            // Named once, however often it is read.
            ASSERT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
            EXPECT_TRUE(console.contains(path(c.name) + " is " + c.refusedAs));
        }
    }
    ::close(socket);
}

// A link to nowhere reads as a missing file; a writer that creates its file
// when missing (SQLite) is refused there, as the file would appear wherever
// the link points.
TEST_F(PlainFileTest, ALinkToNowhereReadsAsMissingAndIsNotCreatedThrough)
{
    ASSERT_TRUE(QFile::link(path("gone"), path("nowhere")));
    ASSERT_TRUE(QFile::link(path("plain"), path("link to plain")));
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ConsoleCapture console;
    EXPECT_EQ(PlainFile::read(path("nowhere")).status, PlainFile::Status::Missing);
    EXPECT_TRUE(PlainFile::isAbsentOrPlain(path("nowhere")));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
    EXPECT_FALSE(PlainFile::isAbsentOrPlainToCreate(path("nowhere")));
    EXPECT_TRUE(console.contains(path("nowhere") + " is a link to nowhere"))
        << console.lines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
    EXPECT_TRUE(PlainFile::isAbsentOrPlainToCreate(path("missing")));
    EXPECT_TRUE(PlainFile::isAbsentOrPlainToCreate(path("link to plain")));
    EXPECT_FALSE(PlainFile::isAbsentOrPlainToCreate(path("pipe")));
}

// The settings file is read and written by QSettings, which opens it
// itself: a pipe there leaves the defaults and refuses a save, named both
// times, and the app goes on.
TEST_F(PlainFileTest, APipeForTheSettingsFileLeavesTheDefaultsAndRefusesASave)
{
    const QString settings = AppConfig::filePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    ConsoleCapture console;
    AppConfig::shared().reload();
    EXPECT_EQ(AppConfig::shared().value(kSetting), QString());
    EXPECT_FALSE(AppConfig::shared().setFileValue(kSetting, "DE"));
    EXPECT_TRUE(console.contains(settings + " is a named pipe")) << console.lines().join('\n').toStdString();
    EXPECT_TRUE(console.contains("Not saved: " + settings)) << console.lines().join('\n').toStdString();
    EXPECT_EQ(AppConfig::shared().value(kSetting), QString());
}
