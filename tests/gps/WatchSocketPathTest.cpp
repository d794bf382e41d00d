/*
 * Checks the Unix socket file behind LocalSocketWatchSession and the default place WatchSocketPath
 * picks for it. A listening session's socket has no permission bits for group or others and is
 * removed when the session ends. A leftover socket that nobody serves is taken over. A regular
 * file, a symlink or a socket another session serves is refused, with listenError and a console
 * message. The default sits in XDG_RUNTIME_DIR, else in a per-user folder under TMPDIR with mode
 * 0700, and is refused once that folder is no longer private.
 */
#include "WatchSocketPath.h"
#include "LocalSocketWatchSession.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// lstat, not stat, so a link reports itself rather than its target; 0 on failure makes every S_IS
// test false.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// A socket file that nobody serves any more, as a crashed run leaves it.
bool makeStaleSocket(const QString &path)
{
    // Binding creates the socket file, and closing without listening leaves that file with nobody
    // accepting on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // No terminator is copied: the zero-initialised address supplies it, as long as the path is
    // shorter than sun_path.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

class WatchSocketPathTest : public TestSandbox
{
};

TEST_F(WatchSocketPathTest, TheSocketIsForThisUserOnlyAndGoesWithTheSession)
{
    const QString path = root() + QStringLiteral("/watch.sock");
    {
        LocalSocketWatchSession session(path);
        ASSERT_TRUE(session.isListening());
        const mode_t mode = modeOf(path);
        EXPECT_TRUE(S_ISSOCK(mode));
        // Mask 077 covers read, write and execute for group and others; all must be clear.
        EXPECT_EQ(mode & 077, 0u);
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WatchSocketPathTest, TakesOverOnlyAStaleSocketOfThisUser)
{
    const QString stale = root() + QStringLiteral("/stale.sock");
    ASSERT_TRUE(makeStaleSocket(stale));
    EXPECT_TRUE(LocalSocketWatchSession(stale).isListening());

    // A file that is not a socket, and a link, are left alone.
    const QString file = root() + QStringLiteral("/file.sock");
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("keep") == 4);
    plain.close();
    const QString link = root() + QStringLiteral("/link.sock");
    // The link points at a real socket, so only checking the path itself, not what it points to,
    // can refuse it.
    ASSERT_TRUE(QFile::link(stale, link));
    for (const QString &path : { file, link }) {
        ConsoleCapture console;
        LocalSocketWatchSession session(path);
        EXPECT_FALSE(session.isListening()) << path.toStdString();
        EXPECT_TRUE(session.listenError().contains("is not a socket of this user")) << path.toStdString();
        EXPECT_TRUE(console.contains("The watch link cannot listen on"));
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    // The link is still a link, not replaced by a socket.
    EXPECT_TRUE(S_ISLNK(modeOf(link)));

    // A socket another run still serves is not taken from it.
    const QString live = root() + QStringLiteral("/live.sock");
    LocalSocketWatchSession first(live);
    ASSERT_TRUE(first.isListening());
    LocalSocketWatchSession second(live);
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(second.listenError().contains("another program listens"));
    // The refused second session leaves the first one's socket in place.
    EXPECT_TRUE(S_ISSOCK(modeOf(live)));
}

TEST_F(WatchSocketPathTest, DefaultIsTheRuntimeFolderElseAPrivateFolderOfThisUser)
{
    {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        EXPECT_EQ(WatchSocketPath::defaultPath(), "/run/user/4242/pinlore-watch.sock");
    }
    // Without a runtime folder, the default falls back to a folder under TMPDIR.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    const QByteArray tempFolder = QFile::encodeName(root());
    const ScopedEnvironment temp("TMPDIR", tempFolder.constData());
    // Named by effective user id, e.g. uid 1000 gives pinlore-1000.
    const QString folder = root() + QStringLiteral("/pinlore-%1").arg(::geteuid());
    EXPECT_EQ(WatchSocketPath::defaultPath(), folder + "/pinlore-watch.sock");
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);

    // A folder others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QString error;
    EXPECT_TRUE(WatchSocketPath::defaultPath(&error).isEmpty());
    EXPECT_TRUE(error.contains("not a private folder")) << error.toStdString();
}
