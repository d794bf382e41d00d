#include "TestSandbox.h"

#include "Console.h"
#include "Sandbox.h"

#include <QDir>
#include <QFileInfo>

class SandboxTest : public TestSandbox
{
};

TEST_F(SandboxTest, StandardFoldersExistUnderTheRoot)
{
    for (const QString &folder : {Sandbox::documents() + "/data", Sandbox::documents() + "/archive",
                                  Sandbox::caches(), Sandbox::preferences(), Sandbox::tmp()}) {
        EXPECT_TRUE(folder.startsWith(root())) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
}

TEST_F(SandboxTest, ResourcesFolderIsFound)
{
    EXPECT_TRUE(QFileInfo(Sandbox::resources() + "/Info.plist").isFile()) << Sandbox::resources().toStdString();
}

TEST_F(SandboxTest, ConsoleTextsReachTheCapture)
{
    ConsoleCapture capture;
    Console::log(QStringLiteral("File not deleted: 'x'"));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("File not deleted: 'x'")});
}
