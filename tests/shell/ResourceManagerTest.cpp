#include "TestSandbox.h"

#include "Bundle.h"
#include "ResourceManager.h"
#include "Sandbox.h"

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
        ResourceManager::resetForTesting();
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ResourceManagerTest, PackagedArchivesUnpackFlatOncePerRun)
{
    // An earlier download stays: packaged pictures only fill gaps.
    write(Sandbox::caches() + "/icon_001.png", "downloaded earlier");
    ResourceManager::prepareCachedFiles();

    const QString caches = Sandbox::caches();
    EXPECT_TRUE(QFileInfo::exists(caches + "/" + ResourceManager::kMarkerPicture));
    EXPECT_TRUE(QFileInfo::exists(caches + "/icon_002.png"));
    EXPECT_TRUE(QFileInfo::exists(caches + "/icon_002@3x.png"));
    EXPECT_FALSE(QFileInfo::exists(caches + "/missing_picture.png"));
    EXPECT_EQ(read(caches + "/icon_001.png"), "downloaded earlier");
    EXPECT_FALSE(QFileInfo::exists(caches + "/retina_images"));
    EXPECT_FALSE(QFileInfo::exists(caches + "/normal_images"));
    EXPECT_EQ(read(documents() + "/videos.json"), read(Bundle::pathForResource("videos.json")));

    // The second call in the run does nothing.
    QFile::remove(caches + "/icon_002.png");
    ResourceManager::prepareCachedFiles();
    EXPECT_FALSE(QFileInfo::exists(caches + "/icon_002.png"));
}

TEST_F(ResourceManagerTest, MarkerSkipsUnpackingButLeftoverFoldersAreStillFlattened)
{
    const QString caches = Sandbox::caches();
    write(caches + "/" + ResourceManager::kMarkerPicture, "marker");
    write(caches + "/normal_images/leftover.png", "left over");
    ResourceManager::copyFilesFromBundle();
    EXPECT_FALSE(QFileInfo::exists(caches + "/icon_002.png"));
    EXPECT_EQ(read(caches + "/leftover.png"), "left over");
    EXPECT_FALSE(QFileInfo::exists(caches + "/normal_images"));
}

TEST_F(ResourceManagerTest, DownloadedArchiveReplacesOlderPicturesAndIsDeleted)
{
    const QString caches = Sandbox::caches();
    write(caches + "/icon_001.png", "old");
    const QString archive = caches + "/normal_images.zip";
    ASSERT_TRUE(QFile::copy(Bundle::pathForResource("normal_images.zip"), archive));
    ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(archive));
    EXPECT_NE(read(caches + "/icon_001.png"), "old");
    EXPECT_TRUE(read(caches + "/icon_001.png").startsWith("\x89PNG"));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(caches + "/normal_images"));
}

TEST_F(ResourceManagerTest, VideosListReadsOnlyAnObject)
{
    EXPECT_TRUE(ResourceManager::getVideosListJson().isEmpty());
    ResourceManager::updateVideosListJson(QVariantMap { { "7", "rule7.mp4" } });
    EXPECT_EQ(ResourceManager::getVideosListJson(), (QVariantMap { { "7", "rule7.mp4" } }));
    ResourceManager::updateVideosListJson(QVariantList { 1, 2 });
    EXPECT_EQ(ResourceManager::getVideosListJson().value("7"), "rule7.mp4");
    write(documents() + "/videos.json", "[1, 2]");
    EXPECT_TRUE(ResourceManager::getVideosListJson().isEmpty());
}
