/*
 * Tests Sandbox::init. The root is chosen from environment variables in a fixed order, and the
 * standard folders are made under it. Resources are found from the environment or else beside the
 * program. Permissions are tightened, with umask 077, folders at 0700 and files at 0600, including
 * a home reached through a link, while links inside it are not followed. The fixture saves the
 * process umask and restores it after each test. It also points Sandbox back at the test root and
 * clears resources, so init's changes do not reach other tests.
 */
#include "TestPaths.h"
#include "TestSandbox.h"

#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

class SandboxTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // init() sets the process's umask; other tests keep theirs.
        m_umask = ::umask(022);
        ::umask(m_umask);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        // init moved the root during the test; pointing it back at the fixture root keeps
        // TestSandbox's teardown and later tests in the sandbox.
        Sandbox::setRoot(root());
        Sandbox::setResources(QString());
        TestSandbox::TearDown();
    }

    mode_t m_umask = 022;
};

TEST_F(SandboxTest, RootComesFromTheEnvironmentAndGetsTheStandardFolders)
{
    const QString home = root() + QStringLiteral("/home");
    const QString xdg = root() + QStringLiteral("/xdg");
    const QString pinloreHome = root() + QStringLiteral("/pinlore-home");
    struct Case
    {
        const char *name;
        const char *pinloreHome;
        const char *xdgDataHome;
        QString expected;
    };
    // The UTF-8 copies outlive the loop, so the const char pointers stored in cases stay valid.
    const QByteArray pinloreHomeBytes = pinloreHome.toUtf8();
    const QByteArray xdgBytes = xdg.toUtf8();
    const Case cases[] = {
        { "PINLORE_HOME wins", pinloreHomeBytes.constData(), xdgBytes.constData(), pinloreHome },
        { "then XDG_DATA_HOME", nullptr, xdgBytes.constData(), xdg + QStringLiteral("/pinlore") },
        { "then the home folder", nullptr, nullptr, home + QStringLiteral("/.local/share/pinlore") },
    };
    // HOME is set for the whole test, so the last case falls back to a folder inside the sandbox
    // rather than the real home.
    const ScopedEnvironment homeVariable("HOME", home.toUtf8().constData());
    for (const Case &c : cases) {
        // A null value is the case where that variable plays no part in choosing the root.
        const ScopedEnvironment first("PINLORE_HOME", c.pinloreHome);
        const ScopedEnvironment second("XDG_DATA_HOME", c.xdgDataHome);
        // init is called afresh for each case, so every case picks its root from the variables set
        // just above.
        Sandbox::init();
        EXPECT_EQ(Sandbox::root(), c.expected) << c.name;
        for (const char *folder :
            { "Documents/data", "Documents/archive", "Library/Caches", "Library/Preferences", "tmp" }) {
            EXPECT_TRUE(QFileInfo(c.expected + QLatin1Char('/') + QLatin1String(folder)).isDir())
                << c.name << ": " << folder;
        }
        EXPECT_EQ(Sandbox::preferences(), c.expected + QStringLiteral("/Library/Preferences")) << c.name;
    }
}

TEST_F(SandboxTest, ResourcesComeFromTheEnvironmentElseBesideTheProgram)
{
    {
        const ScopedEnvironment resources("PINLORE_RESOURCES", "/opt/pinlore-test/Resources");
        // An empty value clears what was set before, so resources() takes its path from the
        // environment again, as the next line checks.
        Sandbox::setResources(QString());
        EXPECT_EQ(Sandbox::resources(), QStringLiteral("/opt/pinlore-test/Resources"));
    }
    const ScopedEnvironment resources("PINLORE_RESOURCES", nullptr);
    Sandbox::setResources(QString());
    // Test programs live in <build>/tests; the build's copy of the package is
    // <build>/Resources.
    EXPECT_EQ(QFileInfo(Sandbox::resources()).canonicalFilePath(),
        QFileInfo(TestPaths::buildDir() + QStringLiteral("/Resources")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(Sandbox::resources() + "/Info.plist").isFile());
}

// The app's folder holds rounds, names, e-mail addresses and mails: a home
// from before (folders 0755, files 0644) is made private at start, and what
// the app makes afterwards is private from the start.
TEST_F(SandboxTest, HomeIsPrivateAndAnOlderOneIsTightenedAtStart)
{
    const QString home = root() + QStringLiteral("/older");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents/data")));
    const QString record = home + QStringLiteral("/Documents/data/favourites.data");
    const QString settings = home + QStringLiteral("/Library/pinlore.conf");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Library")));
    for (const QString &file : { record, settings }) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Only the permission bits are kept. A failed stat gives 07777, which matches no expected
    // mode.
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    for (const QString &path : { home, home + QStringLiteral("/Documents"), home + QStringLiteral("/Documents/data"),
             home + QStringLiteral("/Library") })
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    for (const QString &path : { record, settings })
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    // The umask is set to 022 first, so the 077 read back below can only have come from init.
    const mode_t previous = ::umask(022);
    {
        const ScopedEnvironment pinloreHome("PINLORE_HOME", home.toUtf8().constData());
        Sandbox::init();
    }
    // Putting back the previous mask returns the mask init left, 077, which makes new files 0600
    // and new folders 0700.
    const mode_t applied = ::umask(previous);
    EXPECT_EQ(applied, mode_t(077));

    EXPECT_EQ(modeOf(home), 0700u);
    // Folders that init made itself, such as Library/Caches and tmp, must be 0700 as well as the
    // older ones.
    for (const char *folder : { "/Documents", "/Documents/data", "/Library", "/Library/Caches", "/tmp" })
        EXPECT_EQ(modeOf(home + QLatin1String(folder)), 0700u) << folder;
    EXPECT_EQ(modeOf(record), 0600u);
    EXPECT_EQ(modeOf(settings), 0600u);
}

// A home given as a link to a folder from before (0755) is that folder: it
// is made private; a link inside the home still leads nowhere it changes.
TEST_F(SandboxTest, HomeThatIsALinkIsMadePrivateButLinksInsideAreNotFollowed)
{
    const QString target = root() + QStringLiteral("/older-target");
    const QString outside = root() + QStringLiteral("/outside");
    const QString link = root() + QStringLiteral("/home-link");
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/Documents")));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString record = target + QStringLiteral("/Documents/round.data");
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        // lstat reports each entry itself without following a link, so the mode seen is the one
        // init left on that path.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    for (const QString &path : { target, target + QStringLiteral("/Documents"), outside })
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0644), 0);
    // The home is a link to target, and target's Documents holds a further link out to a folder
    // beyond the home.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                  QFile::encodeName(target + QStringLiteral("/Documents/elsewhere")).constData()),
        0);

    {
        const ScopedEnvironment pinloreHome("PINLORE_HOME", link.toUtf8().constData());
        Sandbox::init();
    }
    struct Expected
    {
        QString path;
        unsigned mode;
    };
    // outside keeps 0755, which shows that init did not follow Documents/elsewhere while it
    // tightened the home.
    const Expected expected[] = {
        { target, 0700u },
        { target + QStringLiteral("/Documents"), 0700u },
        { record, 0600u },
        { outside, 0755u },
    };
    for (const Expected &e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString();
    // The root stays the link path as given rather than the folder it points at.
    EXPECT_EQ(Sandbox::root(), link);
}
