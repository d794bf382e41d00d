#include "TestSandbox.h"

#include "Sandbox.h"

#include <QDir>
#include <QFileInfo>

class SandboxTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        Sandbox::setRoot(root());
        Sandbox::setResources(QString());
        TestSandbox::TearDown();
    }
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
    const QByteArray pinloreHomeBytes = pinloreHome.toUtf8();
    const QByteArray xdgBytes = xdg.toUtf8();
    const Case cases[] = {
        { "PINLORE_HOME wins", pinloreHomeBytes.constData(), xdgBytes.constData(), pinloreHome },
        { "then XDG_DATA_HOME", nullptr, xdgBytes.constData(), xdg + QStringLiteral("/pinlore") },
        { "then the home folder", nullptr, nullptr, home + QStringLiteral("/.local/share/pinlore") },
    };
    const ScopedEnvironment homeVariable("HOME", home.toUtf8().constData());
    for (const Case &c : cases) {
        const ScopedEnvironment first("PINLORE_HOME", c.pinloreHome);
        const ScopedEnvironment second("XDG_DATA_HOME", c.xdgDataHome);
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
        Sandbox::setResources(QString());
        EXPECT_EQ(Sandbox::resources(), QStringLiteral("/opt/pinlore-test/Resources"));
    }
    const ScopedEnvironment resources("PINLORE_RESOURCES", nullptr);
    Sandbox::setResources(QString());
    // Test programs live in <build>/tests; the build's copy of the package is
    // <build>/Resources.
    EXPECT_EQ(QFileInfo(Sandbox::resources()).canonicalFilePath(),
        QFileInfo(QStringLiteral(PINLORE_BUILD_DIR "/Resources")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(Sandbox::resources() + "/Info.plist").isFile());
}
