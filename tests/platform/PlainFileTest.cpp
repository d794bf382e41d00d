#include "TestSandbox.h"

#include "AppConfig.h"
#include "PlainFile.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const ConfigKey kSetting { "test", "planted_setting", "" };

class PlainFileTest : public TestSandbox
{
protected:
    QString path(const QString &name) const { return root() + "/" + name; }

    // A listening socket bound at `at`; -1 when none could be made.
    static int socketAt(const QString &at)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(at);
        if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
            return -1;
        std::copy(name.begin(), name.end(), address.sun_path);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
};

} // namespace

// Whatever stands where a file of the app's should be, the read answers at
// once: only a plain file is read, anything else is refused and named - a
// pipe without a writer, a link to a device that never ends, a socket, a
// folder.
TEST_F(PlainFileTest, OnlyAPlainFileIsReadAndAnythingElseIsNamedWithoutWaiting)
{
    const int socket = socketAt(path("socket"));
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
