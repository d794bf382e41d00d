/*
 * Builds zip archives with minizip and checks what AppUtility does with them and with plain files.
 * unzipFile must extract into a target folder and replace files on a later run. It must refuse
 * entries whose path or link would land outside the target, and must stop at links already there.
 * copyFile never overwrites, and the skip-backup call reports exactly whether the extended
 * attribute was written. Each test works below the sandbox root, with archive.zip and target as
 * fixed paths, and reads results back through readFile and contentsOf.
 */
#include "AppUtility.h"
#include "DeviceInfo.h"
#include "TestSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

#include <zip.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace {

// One archive member: the stored path, the bytes and an optional Unix mode; with S_IFLNK | 0777
// the entry is a link and its content is the link target.
struct ZipEntry
{
    QByteArray name;
    QByteArray content;
    quint32 unixMode = 0; // stored in the upper half of the external attributes
};

// Writes a fresh archive at path, with one deflated member per entry in the given order. It
// reports false if opening, any member step or the final close fails. After the first failing step
// the chained && skips the remaining members, but the archive is still closed.
bool writeZip(const QString &path, const std::vector<ZipEntry> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        zip_fileinfo info {};
        // The mode goes into the high 16 bits of the external attributes; the default 0 leaves
        // them zero, as for the plain files and folders here.
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        // Made by Unix (3), so the mode bits mean what they say.
        ok = ok
            && zipOpenNewFileInZip4(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                   nullptr, 0, 3, 0)
                == ZIP_OK
            && zipWriteInFileInZip(
                   zip, entry.content.constData(), static_cast<unsigned>(entry.content.size()))
                == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A missing or unreadable file reads as an empty array, which never equals the non-empty contents
// the tests expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every file and link below the folder, relative to it, sorted.
QStringList contentsOf(const QString &folder)
{
    QStringList found;
    // Hidden and System make dot files and dangling links show up. Without FollowSymlinks a link
    // to a folder is listed but not descended into. A folder that does not exist yields an empty
    // list.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found.append(QDir(folder).relativeFilePath(it.filePath()));
    }
    found.sort();
    return found;
}

} // namespace

class AppUtilityTest : public TestSandbox
{
protected:
    QString zipPath() const { return root() + QStringLiteral("/archive.zip"); }
    QString target() const { return root() + QStringLiteral("/target"); }
};

TEST_F(AppUtilityTest, ExtractsWithStoredFoldersAndReplacesOnTheSecondRun)
{
    ASSERT_TRUE(writeZip(zipPath(),
        { { "pictures/", "" }, { "pictures/club/logo.png", "first logo" }, { "readme.txt", "first" },
            { "deep/a/b/c.txt", "nested" } }));
    // The folder entry "pictures/" has no content and must become a folder, while deep/a/b/c.txt
    // needs all its parent folders created.
    ASSERT_TRUE(AppUtility::unzipFile(zipPath(), target()));
    EXPECT_EQ(readFile(target() + QStringLiteral("/pictures/club/logo.png")), QByteArray("first logo"));
    EXPECT_EQ(readFile(target() + QStringLiteral("/deep/a/b/c.txt")), QByteArray("nested"));

    ASSERT_TRUE(
        writeZip(zipPath(), { { "pictures/club/logo.png", "second logo" }, { "readme.txt", "second" } }));
    ASSERT_TRUE(AppUtility::unzipFile(zipPath(), target()));
    EXPECT_EQ(readFile(target() + QStringLiteral("/pictures/club/logo.png")), QByteArray("second logo"));
    EXPECT_EQ(readFile(target() + QStringLiteral("/readme.txt")), QByteArray("second"));
    // The second archive lacks deep/, yet it stays: extraction replaces the files it carries and
    // leaves the rest of the target alone.
    EXPECT_EQ(contentsOf(target()),
        (QStringList { "deep", "deep/a", "deep/a/b", "deep/a/b/c.txt", "pictures", "pictures/club",
            "pictures/club/logo.png", "readme.txt" }));
}

TEST_F(AppUtilityTest, FailsOnWhatIsNotAnArchive)
{
    writeFile(zipPath(), "this is plain text, not a zip archive");
    EXPECT_FALSE(AppUtility::unzipFile(zipPath(), target()));
    EXPECT_FALSE(AppUtility::unzipFile(root() + QStringLiteral("/missing.zip"), target()));
    EXPECT_TRUE(contentsOf(target()).isEmpty());
}

TEST_F(AppUtilityTest, RefusesEntriesThatLeaveTheFolderOrAreLinks)
{
    // Each entry tries to land outside target by a parent step, a backslash, an absolute or drive
    // path, or a link to a folder or file outside.
    const std::vector<ZipEntry> hostile = {
        { "../escaped.txt", "x" },
        { "inner/../../escaped.txt", "x" },
        { "..\\escaped.txt", "x" },
        { QFile::encodeName(root()) + "/absolute.txt", "x" },
        { "/absolute.txt", "x" },
        { "C:/escaped.txt", "x" },
        { "link", QFile::encodeName(root()), S_IFLNK | 0777 },
        { "link-to-file", "../outside.txt", S_IFLNK | 0777 },
    };
    for (const ZipEntry &entry : hostile) {
        SCOPED_TRACE(entry.name.toStdString());
        // Start each case with no target folder, so one case's leftovers cannot satisfy or spoil
        // the next.
        QDir(target()).removeRecursively();
        // good.txt precedes the bad entry in the archive, and the test expects it extracted even
        // though the call fails.
        ASSERT_TRUE(writeZip(zipPath(), { { "good.txt", "kept" }, entry }));
        EXPECT_FALSE(AppUtility::unzipFile(zipPath(), target()));
        // The harmless entry still arrives; nothing else does, anywhere.
        EXPECT_EQ(contentsOf(target()), QStringList { "good.txt" });
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/absolute.txt")));
    }
}

TEST_F(AppUtilityTest, NeverWritesThroughLinksAlreadyInTheFolder)
{
    const QString outside = root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(target());
    writeFile(outside + QStringLiteral("/victim.txt"), "untouched");
    // Links placed in target before extraction: one to a folder outside and one to a file there.
    ASSERT_TRUE(QFile::link(outside, target() + QStringLiteral("/dir-link")));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/victim.txt"), target() + QStringLiteral("/file-link")));

    ASSERT_TRUE(
        writeZip(zipPath(), { { "dir-link/victim.txt", "overwritten" }, { "dir-link/new.txt", "new" } }));
    // Both entries pass through dir-link, so the call must fail without changing victim.txt or
    // creating new.txt in outside.
    EXPECT_FALSE(AppUtility::unzipFile(zipPath(), target()));
    EXPECT_EQ(contentsOf(outside), QStringList { "victim.txt" });
    EXPECT_EQ(readFile(outside + QStringLiteral("/victim.txt")), QByteArray("untouched"));

    // A file entry replaces the link itself, not what it points at.
    ASSERT_TRUE(writeZip(zipPath(), { { "file-link", "replaced" } }));
    EXPECT_TRUE(AppUtility::unzipFile(zipPath(), target()));
    EXPECT_EQ(readFile(outside + QStringLiteral("/victim.txt")), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo(target() + QStringLiteral("/file-link")).isSymLink());
    EXPECT_EQ(readFile(target() + QStringLiteral("/file-link")), QByteArray("replaced"));
}

TEST_F(AppUtilityTest, CopiesOnlyWhenNothingIsThere)
{
    writeFile(root() + QStringLiteral("/source"), "source");
    writeFile(root() + QStringLiteral("/existing"), "existing");
    // copyFile succeeds only when the destination is absent; an existing file keeps its content
    // and false comes back.
    EXPECT_TRUE(AppUtility::copyFile(root() + QStringLiteral("/source"), root() + QStringLiteral("/fresh")));
    EXPECT_EQ(readFile(root() + QStringLiteral("/fresh")), QByteArray("source"));
    EXPECT_FALSE(
        AppUtility::copyFile(root() + QStringLiteral("/source"), root() + QStringLiteral("/existing")));
    EXPECT_EQ(readFile(root() + QStringLiteral("/existing")), QByteArray("existing"));
}

TEST_F(AppUtilityTest, SkipBackupAttribute)
{
    const QString file = root() + QStringLiteral("/picture.png");
    writeFile(file, "png");
    const QByteArray path = QFile::encodeName(file);
    const char *name = "user.com.apple.MobileBackup";

    // The answer is exactly whether the attribute now holds the byte 1; file
    // systems without user attributes answer NO.
    const bool set = AppUtility::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(file));
    char value = 0;
    // Reads at most one byte; the size is negative when the attribute is absent or cannot be read.
    const ssize_t size = getxattr(path.constData(), name, &value, 1);
    EXPECT_EQ(set, size == 1 && value == 1);
    if (!set) {
        // errno is the one getxattr left, and only these three codes count as a reason for a false
        // answer.
        EXPECT_TRUE(errno == ENOTSUP || errno == EPERM || errno == ENODATA) << errno;
    }

    EXPECT_FALSE(
        AppUtility::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(root() + QStringLiteral("/none"))));
    EXPECT_FALSE(
        AppUtility::addSkipBackupAttributeToItemAtURL(QUrl(QStringLiteral("https://example.com/x.png"))));

    // Systems up to version 5 had no such attribute.
    const QString old = root() + QStringLiteral("/old.png");
    writeFile(old, "png");
    // Only the system version in the injected device facts changes, so the version check alone
    // decides this result.
    DeviceFacts facts = DeviceInfo::current();
    facts.systemVersion = QStringLiteral("5.0");
    DeviceInfo::setCurrent(facts);
    EXPECT_FALSE(AppUtility::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(old)));
    EXPECT_LT(getxattr(QFile::encodeName(old).constData(), name, &value, 1), 0);
}
