/*
 * Checks ResourceManager's handling of packaged and downloaded picture archives, the videos list
 * and the sandbox folder addresses, each test in a fresh TestSandbox. SetUp resets
 * ResourceManager's per-run state so prepareCachedFiles behaves as on a new launch. Completion
 * markers carry the unpacked state from one run to the next. Archive limits are changed through
 * AppConfig overrides, and each case clears them again.
 */
#include "TestSandbox.h"

#include "Bundle.h"
#include "ResourceManager.h"
#include "Sandbox.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

class ResourceManagerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Without this, state left from an earlier test would make prepareCachedFiles do nothing.
        ResourceManager::resetForTesting();
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        // Creates missing parent folders so any sandbox path can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // An assertion here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ResourceManagerTest, PackagedArchivesUnpackIntoPicturesOncePerRun)
{
    // An earlier download stays: packaged pictures only fill gaps.
    const QString pictures = Sandbox::pictures();
    write(pictures + "/icon_001.png", "downloaded earlier");
    ResourceManager::prepareCachedFiles();

    // Both archives leave a completion marker once unpacked.
    for (const QString &archive : { ResourceManager::kRetinaArchive, ResourceManager::kNormalArchive })
        EXPECT_TRUE(QFileInfo::exists(ResourceManager::completionMarker(archive))) << archive.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pictures + "/icon_002.png"));
    EXPECT_TRUE(QFileInfo::exists(pictures + "/icon_002@3x.png"));
    EXPECT_FALSE(QFileInfo::exists(pictures + "/missing_picture.png"));
    EXPECT_EQ(read(pictures + "/icon_001.png"), "downloaded earlier");
    // Nothing lands in Caches itself, and the unpack folders are gone.
    EXPECT_EQ(QDir(Sandbox::caches()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "Pictures" });
    // The packaged videos list is copied byte for byte into Documents.
    EXPECT_EQ(read(documents() + "/videos.json"), read(Bundle::pathForResource("videos.json")));

    // The second call in the run does nothing; a later run finds the
    // markers and unpacks nothing either.
    QFile::remove(pictures + "/icon_002.png");
    // A second call in the same run does nothing; resetting starts a new run, which finds the
    // markers and skips the archives, so the removed picture stays gone.
    ResourceManager::prepareCachedFiles();
    ResourceManager::resetForTesting();
    ResourceManager::prepareCachedFiles();
    EXPECT_FALSE(QFileInfo::exists(pictures + "/icon_002.png"));

    // Without its marker an archive is unpacked again.
    QFile::remove(ResourceManager::completionMarker(ResourceManager::kNormalArchive));
    // With the normal archive's marker gone, copying from the bundle unpacks it again and restores
    // the picture.
    ResourceManager::copyFilesFromBundle();
    EXPECT_TRUE(QFileInfo::exists(pictures + "/icon_002.png"));
}

TEST_F(ResourceManagerTest, DownloadedArchiveReplacesOlderPicturesAndIsDeleted)
{
    const QString pictures = Sandbox::pictures();
    write(pictures + "/icon_001.png", "old");
    const QString archive = Sandbox::caches() + "/normal_images.zip";
    ASSERT_TRUE(QFile::copy(Bundle::pathForResource("normal_images.zip"), archive));
    bool unpacked = false;
    // The callback records whether the archive still exists when it runs.
    EXPECT_TRUE(ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(archive), [&] {
        // Called before the archive goes.
        unpacked = QFileInfo::exists(archive);
    }));
    EXPECT_TRUE(unpacked);
    // The old text was replaced by a file starting with the PNG signature.
    EXPECT_TRUE(read(pictures + "/icon_001.png").startsWith("\x89PNG"));
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The temporary unpack folder is removed as well.
    EXPECT_FALSE(QFileInfo::exists(Sandbox::caches() + "/normal_images"));
}

TEST_F(ResourceManagerTest, ArchivesOverTheLimitsOrDamagedAreKeptAndChangeNothing)
{
    const QString pictures = Sandbox::pictures();
    write(pictures + "/icon_001.png", "old");
    const QString archive = Sandbox::caches() + "/normal_images.zip";
    const struct
    {
        const char *what;
        const ConfigKey &key;
        const char *value;
        QByteArray bytes;
    } cases[] = {
        { "too many entries", ZipArchive::kMaxEntries, "3", QByteArray() },
        { "too large in all", ZipArchive::kMaxUnpackedMegabytes, "0", QByteArray() },
        { "not an archive", ZipArchive::kMaxEntries, "20000", QByteArray("PK\x03\x04 cut short") },
    };
    for (const auto &c : cases) {
        // Each case lowers one limit, or keeps the entry limit high for a damaged archive.
        AppConfig::shared().setOverride(c.key, c.value);
        QFile::remove(archive);
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QFile::copy(Bundle::pathForResource("normal_images.zip"), archive));
        else
            write(archive, c.bytes);
        bool called = false;
        EXPECT_FALSE(ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(archive), [&] {
            called = true;
        })) << c.what;
        // On refusal the callback never runs, the archive stays, pictures are untouched and no
        // marker or unpack folder is left.
        EXPECT_FALSE(called) << c.what;
        EXPECT_TRUE(QFileInfo::exists(archive)) << c.what;
        EXPECT_EQ(read(pictures + "/icon_001.png"), "old") << c.what;
        EXPECT_FALSE(QFileInfo::exists(ResourceManager::completionMarker("normal_images.zip"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Sandbox::caches() + "/normal_images")) << c.what;
        // Cleared so the next case starts from the default limits.
        AppConfig::shared().clearOverrides();
    }
}

TEST_F(ResourceManagerTest, VideosListReadsOnlyAnObject)
{
    EXPECT_TRUE(ResourceManager::getVideosListJson().isEmpty());
    ResourceManager::updateVideosListJson(QVariantMap { { "7", "rule7.mp4" } });
    EXPECT_EQ(ResourceManager::getVideosListJson(), (QVariantMap { { "7", "rule7.mp4" } }));
    // A list is refused and the stored map is kept.
    ResourceManager::updateVideosListJson(QVariantList { 1, 2 });
    EXPECT_EQ(ResourceManager::getVideosListJson().value("7"), "rule7.mp4");
    // A videos file holding an array reads as an empty map.
    write(documents() + "/videos.json", "[1, 2]");
    EXPECT_TRUE(ResourceManager::getVideosListJson().isEmpty());
}

// The folders as addresses: file addresses of the sandbox's Caches and
// Documents folders, as folders, so that a name resolved against one lies
// inside it.
TEST_F(ResourceManagerTest, FolderAddressesNameTheCachesAndDocumentsFolders)
{
    const struct
    {
        const char *folder;
        QUrl url;
    } cases[] {
        { "Library/Caches", ResourceManager::getUrlForCacheDirectory() },
        { "Documents", ResourceManager::getUrlForDocumentDirectory() },
    };
    for (const auto &place : cases) {
        SCOPED_TRACE(place.folder);
        ASSERT_TRUE(place.url.isLocalFile());
        const QString folder = QDir(root()).filePath(QLatin1String(place.folder));
        // QDir comparison ignores a trailing slash, so only the folder itself is checked here.
        EXPECT_EQ(QDir(place.url.toLocalFile()), QDir(folder));
        write(folder + "/probe.txt", place.folder);
        // Resolving a relative name keeps the last folder only when the address ends in a slash,
        // so reading the probe back shows the address names the folder as a folder.
        EXPECT_EQ(read(place.url.resolved(QUrl("probe.txt")).toLocalFile()), QByteArray(place.folder));
    }
}
