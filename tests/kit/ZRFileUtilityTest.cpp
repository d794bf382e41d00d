/*
 * Tests ZRFileUtility's folder locations, folder creation, deletion, copying and resource lookup
 * inside the sandbox that PackageFixture provides. The helpers write and read files directly with
 * QFile, so each check compares real disk contents. ConsoleCapture collects the log lines that
 * failed deletes and copies produce. A failure is expected to leave existing files untouched and
 * to add one console line.
 */
#include "ZRFileUtility.h"
#include "PackageFixture.h"
#include "ZRLogging.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // ASSERT_TRUE needs a void function; a failed open stops the calling test here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so it never equals the expected non-empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ZRFileUtilityTest : public PackageFixture
{
};

TEST_F(ZRFileUtilityTest, LocationsAreTheSandboxFolders)
{
    EXPECT_EQ(ZRFileUtility::basePath(), Sandbox::documents());
    EXPECT_EQ(ZRFileUtility::cachePath(), Sandbox::caches());
    EXPECT_EQ(ZRFileUtility::newsCachePath(), Sandbox::documents() + QStringLiteral("/news"));
}

TEST_F(ZRFileUtilityTest, CreatesOnlyMissingFoldersAndNoParents)
{
    const QString docs = ZRFileUtility::basePath();
    // The call is repeated below to check that an existing folder keeps its contents.
    ZRFileUtility::createFolderInDocuments(QStringLiteral("pictures"));
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/pictures")).isDir());

    // An existing folder keeps what it holds.
    writeFile(docs + QStringLiteral("/pictures/a.png"), "png");
    ZRFileUtility::createFolderInDocuments(QStringLiteral("pictures"));
    EXPECT_EQ(readFile(docs + QStringLiteral("/pictures/a.png")), QByteArray("png"));

    // Missing parents are not made.
    ZRFileUtility::createDirectoryIfNeededAtPath(docs + QStringLiteral("/missing/child"));
    // The parent is missing and is not created, so neither the parent nor the child appears.
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/missing")));

    // A file at the path stays a file.
    writeFile(docs + QStringLiteral("/plain"), "x");
    // A plain file with the same name blocks the folder and is not replaced.
    ZRFileUtility::createDirectoryIfNeededAtPath(docs + QStringLiteral("/plain"));
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/plain")).isFile());
}

TEST_F(ZRFileUtilityTest, DeletesFilesAndFoldersAndLogsWhatIsNotThere)
{
    const QString docs = ZRFileUtility::basePath();
    QDir().mkpath(docs + QStringLiteral("/tree/inner"));
    writeFile(docs + QStringLiteral("/tree/inner/f.txt"), "f");
    writeFile(docs + QStringLiteral("/single.txt"), "s");

    // Started before any delete so that it captures every line they log.
    ConsoleCapture console;
    // A folder with nested contents is removed in one call.
    ZRFileUtility::deleteFile(docs + QStringLiteral("/tree"));
    ZRFileUtility::deleteFile(docs + QStringLiteral("/single.txt"));
    EXPECT_FALSE(ZRFileUtility::fileExists(docs + QStringLiteral("/tree")));
    EXPECT_FALSE(ZRFileUtility::fileExists(docs + QStringLiteral("/single.txt")));
    // Successful deletes log nothing and leave the error flag unset.
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_FALSE(ZRLogging::containsError());

    const QString missing = docs + QStringLiteral("/never-there");
    // Deleting a path that does not exist logs one line naming the path and sets the error flag.
    ZRFileUtility::deleteFile(missing);
    EXPECT_EQ(console.lines(), QStringList { QStringLiteral("File not deleted: '%1'").arg(missing) });
    EXPECT_TRUE(ZRLogging::containsError());
}

TEST_F(ZRFileUtilityTest, CopiesWithoutOverwritingAndLogsFailures)
{
    const QString docs = ZRFileUtility::basePath();
    writeFile(docs + QStringLiteral("/source.txt"), "new");
    writeFile(docs + QStringLiteral("/taken.txt"), "old");

    ConsoleCapture console;
    ZRFileUtility::copyFile(docs + QStringLiteral("/source.txt"), docs + QStringLiteral("/copy.txt"));
    EXPECT_EQ(readFile(docs + QStringLiteral("/copy.txt")), QByteArray("new"));
    EXPECT_TRUE(console.lines().isEmpty());

    // The destination already exists, so its old content stays. The next copy fails because its
    // source is missing. Each failure logs the destination path.
    ZRFileUtility::copyFile(docs + QStringLiteral("/source.txt"), docs + QStringLiteral("/taken.txt"));
    ZRFileUtility::copyFile(docs + QStringLiteral("/absent.txt"), docs + QStringLiteral("/other.txt"));
    EXPECT_EQ(readFile(docs + QStringLiteral("/taken.txt")), QByteArray("old"));
    EXPECT_FALSE(ZRFileUtility::fileExists(docs + QStringLiteral("/other.txt")));
    EXPECT_EQ(console.lines(),
        (QStringList { QStringLiteral("Cant copy file to '%1/taken.txt'").arg(docs),
            QStringLiteral("Cant copy file to '%1/other.txt'").arg(docs) }));
}

TEST_F(ZRFileUtilityTest, FindsPackageResources)
{
    // usePackage with an empty list gives the package folder path, and the resource is then
    // written there by hand.
    const QString package = usePackage({});
    writeFile(package + QStringLiteral("/countrylist.plist"), "<plist/>");

    EXPECT_EQ(ZRFileUtility::pathForResource(QStringLiteral("countrylist"), QStringLiteral("plist")),
        package + QStringLiteral("/countrylist.plist"));
    // A missing resource gives a null string, not merely an empty one.
    EXPECT_TRUE(ZRFileUtility::pathForResource(QStringLiteral("nothing"), QStringLiteral("plist")).isNull());
}
