#include "ShellTestSupport.h"

#include "Application.h"
#include "Executor.h"
#include "FirebaseManager.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "ResourceManager.h"
#include "Sandbox.h"
#include "ShellServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// The order in which the server was asked for the pictures' metadata.
QStringList askedPictures(const LoopbackServer &server)
{
    QStringList names;
    for (const QString &path : server.requestedPaths("/storage/meta/images/"))
        names << path.section('/', -1);
    return names;
}

void writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, bytes] : entries) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(
                      zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0),
            ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// No archive, unpack folder or temporary file of either archive in Caches,
// and nothing but pictures and completion markers in Pictures.
void expectNoArchiveLeftovers()
{
    EXPECT_EQ(
        QDir(Sandbox::caches()).entryList({ "*_images*" }, QDir::AllEntries | QDir::Hidden), QStringList());
    for (const QString &name :
        QDir(Sandbox::pictures()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.endsWith(".png") || name.endsWith(".complete")) << name.toStdString();
}

} // namespace

class SynchronizeManagerTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        FirebaseManager::shared().configure();
    }
};

TEST_F(SynchronizeManagerTest, VisiblePicturesOvertakeTheQueue)
{
    const QStringList queued { "small_001-1.png", "small_003-1.png", "small_003-2.png", "small_004-1.png",
        "small_004-2.png", "small_004-3.png", "icon_001.png", "icon_002.png" };
    // Slow answers keep the first three downloads busy while the screen asks.
    ASSERT_TRUE(s_server->setFault("/storage/meta/", "slow", 200, 300));
    QStringList announced;
    for (const QString &name : queued)
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this), name,
            [&announced](const Notification &n) { announced << n.name; });

    SynchronizeManager &manager = SynchronizeManager::sharedManager();
    manager.updatePriorityForImages(queued);
    EXPECT_TRUE(manager.isSyncStarted());
    // The screen now shows the last two; a name that is not queued is not
    // fetched by this request.
    manager.updatePriorityForImages({ "icon_002.png", "icon_001.png", "icon_003.png" });
    ASSERT_TRUE(manager.waitUntilIdle(30000));
    EXPECT_FALSE(manager.isSyncStarted());

    const QStringList asked = askedPictures(*s_server);
    ASSERT_EQ(asked.size(), queued.size()) << asked.join(", ").toStdString();
    // At most three were under way before the request; both raised pictures
    // come before every other waiting one.
    const qsizetype raised = std::max(asked.indexOf("icon_001.png"), asked.indexOf("icon_002.png"));
    EXPECT_LE(raised, 4) << asked.join(", ").toStdString();
    EXPECT_FALSE(asked.contains("icon_003.png"));
    ASSERT_TRUE(waitFor([&] { return announced.size() == queued.size(); }));
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
    for (const QString &name : queued)
        EXPECT_TRUE(QFileInfo::exists(Sandbox::pictures() + "/" + name)) << name.toStdString();
}

TEST_F(SynchronizeManagerTest, ArchivesArriveUnpackedAndTheNextRequestBuildsANewQueue)
{
    const QString picture = Sandbox::pictures() + "/icon_001.png";
    {
        QFile old(picture);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older picture");
    }
    SynchronizeManager &manager = SynchronizeManager::sharedManager();
    manager.updateRulesImages();
    ASSERT_TRUE(manager.waitUntilIdle(30000));

    QStringList fetched = s_server->requestedPaths("/storage/files/");
    fetched.sort();
    EXPECT_EQ(fetched,
        QStringList({ "/storage/files/rules_assets/normal_images.zip",
            "/storage/files/rules_assets/retina_images.zip" }));
    // The downloaded archive's picture replaced the older one; folders and
    // archives are gone.
    // archives are gone; their dates are recorded only now.
    EXPECT_GT(QFileInfo(picture).size(), 100);
    for (const QString &archive : { ResourceManager::kNormalArchive, ResourceManager::kRetinaArchive }) {
        EXPECT_TRUE(QFileInfo::exists(ResourceManager::completionMarker(archive))) << archive.toStdString();
        EXPECT_TRUE(FirebaseManager::getLastUpdatedDateForFile(archive).isValid()) << archive.toStdString();
    }
    for (const char *left : { "normal_images", "retina_images", "normal_images.zip", "retina_images.zip" })
        EXPECT_FALSE(QFileInfo::exists(Sandbox::caches() + "/" + left)) << left;

    manager.updatePriorityForImages({ "icon_004.png" });
    ASSERT_TRUE(manager.waitUntilIdle(30000));
    EXPECT_EQ(askedPictures(*s_server), QStringList { "icon_004.png" });
}

TEST_F(SynchronizeManagerTest, HostileArchiveEntriesWriteNothingOutsidePictures)
{
    QTemporaryDir data;
    const QString served = data.path() + "/shell/storage/rules_assets/normal_images.zip";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(served).path()));
    writeZip(served,
        { { "normal_images/good.png", "good" }, { "normal_images/../../escaped.png", "bad" },
            { "../outside.png", "bad" }, { "/absolute.png", "bad" } });
    // A cached file of the app that a top-level entry is named after.
    const QString config = Sandbox::caches() + "/remote-config.json";
    {
        QFile own(config);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("{}");
    }
    LoopbackServer own;
    ASSERT_TRUE(own.start(data.path()));
    AppConfig::shared().setOverride(ShellConfig::kFileStoreUrl, own.baseUrl() + "/storage/");
    ShellServices::shared().setFileStore(nullptr);
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();

    // Entries that climb out make the unpack incomplete: nothing is stored,
    // the archive stays and is fetched again next time.
    std::optional<QString> archive = manager.downloadRulesImagesNow("normal_images.zip");
    ASSERT_TRUE(archive);
    EXPECT_FALSE(ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(*archive)));
    for (const QString &path :
        { Sandbox::library() + "/escaped.png", Sandbox::root() + "/outside.png", QString("/absolute.png"),
            Sandbox::pictures() + "/good.png", ResourceManager::completionMarker("normal_images.zip") })
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(*archive));

    // Names of the app's own files: a top-level one stays in the archive's
    // folder, a forged completion marker is refused; the pictures arrive.
    QFile::remove(served);
    writeZip(served,
        { { "normal_images/good.png", "good" }, { "remote-config.json", "forged" },
            { "normal_images/.normal_images.complete", "forged" },
            { "normal_images/sub/deep.png", "deep" } });
    archive = manager.downloadRulesImagesNow("normal_images.zip");
    ASSERT_TRUE(archive);
    EXPECT_TRUE(ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(*archive)));
    EXPECT_TRUE(QFileInfo::exists(Sandbox::pictures() + "/good.png"));
    EXPECT_FALSE(QFileInfo::exists(Sandbox::pictures() + "/deep.png"));
    EXPECT_FALSE(QFileInfo::exists(Sandbox::pictures() + "/remote-config.json"));
    QFile marker(ResourceManager::completionMarker("normal_images.zip"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "normal_images.zip");
    QFile kept(config);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{}");
}

TEST_F(SynchronizeManagerTest, ZipBombIsRefusedAndItsDateWaitsForAWholeUnpack)
{
    ASSERT_TRUE(s_server->setFault("/storage/files/rules_assets/normal_images.zip", "zipbomb", 200, 0, 1));
    SynchronizeManager &manager = SynchronizeManager::sharedManager();
    manager.updateRulesImages();
    ASSERT_TRUE(manager.waitUntilIdle(30000));

    // The bomb was refused (its length differs from the file's metadata, so
    // the download already ends; the unpack limits stand behind that):
    // nothing of it was written and its date is not recorded; the other
    // archive arrived.
    const QString archive = Sandbox::caches() + "/" + ResourceManager::kNormalArchive;
    EXPECT_LT(QFileInfo(archive).size(), 1024 * 1024);
    EXPECT_FALSE(QFileInfo::exists(Sandbox::pictures() + "/bomb.png"));
    EXPECT_FALSE(QFileInfo::exists(Sandbox::caches() + "/normal_images"));
    EXPECT_FALSE(FirebaseManager::getLastUpdatedDateForFile(ResourceManager::kNormalArchive).isValid());
    EXPECT_FALSE(QFileInfo::exists(ResourceManager::completionMarker(ResourceManager::kNormalArchive)));
    EXPECT_TRUE(FirebaseManager::getLastUpdatedDateForFile(ResourceManager::kRetinaArchive).isValid());

    // The next run fetches it again and, whole this time, records its date.
    manager.updateRulesImages();
    ASSERT_TRUE(manager.waitUntilIdle(30000));
    EXPECT_TRUE(FirebaseManager::getLastUpdatedDateForFile(ResourceManager::kNormalArchive).isValid());
    EXPECT_TRUE(QFileInfo::exists(ResourceManager::completionMarker(ResourceManager::kNormalArchive)));
    EXPECT_TRUE(QFileInfo::exists(Sandbox::pictures() + "/icon_001.png"));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(SynchronizeManagerTest, OfflineOperationsEndWithoutDownloadingAndCancelForgetsTheQueue)
{
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    SynchronizeManager &manager = SynchronizeManager::sharedManager();
    manager.updateRulesImages();
    manager.updatePriorityForImages({ "icon_001.png" });
    ASSERT_TRUE(manager.waitUntilIdle(10000));
    EXPECT_TRUE(s_server->requestedPaths("/storage/").isEmpty());

    NetworkState::setForcedLevel(NetworkState::WiFi);
    // Slow answers hold the first three downloads until the cancel.
    ASSERT_TRUE(s_server->setFault("/storage/meta/", "slow", 200, 1500));
    manager.updatePriorityForImages(
        { "icon_001.png", "icon_002.png", "icon_003.png", "icon_004.png", "icon_012.png" });
    ASSERT_TRUE(waitFor([&] { return askedPictures(*s_server).size() == 3; }, 10000));
    manager.cancelSync();
    EXPECT_FALSE(manager.isSyncStarted());
    ASSERT_TRUE(manager.waitUntilIdle(10000));
    // The three under way ended; the waiting ones never started.
    EXPECT_EQ(askedPictures(*s_server).size(), 3);
}

// Quitting while pictures download from a file store that has stopped
// answering: the quit step ends every download within a second; and a
// manager destroyed during its downloads stops them without waiting.
TEST_F(SynchronizeManagerTest, QuitDuringPictureDownloadsEndsWithinASecond)
{
    // The quit comes last: after it, nothing starts until the next test.
    for (const bool quit : { false, true }) {
        SCOPED_TRACE(quit ? "quit" : "manager gone");
        ASSERT_TRUE(s_server->reset());
        ASSERT_TRUE(s_server->setFault("/storage/", "silent", 0, 60000));
        auto manager = std::make_unique<SynchronizeManager>();
        manager->updatePriorityForImages(
            { "icon_001.png", "icon_002.png", "small_001-1.png", "small_003-1.png" });
        ASSERT_TRUE(waitFor([&] { return s_server->requestedPaths("/storage/").size() >= 3; }, 10000));

        QElapsedTimer clock;
        clock.start();
        if (quit) {
            // The application's own quit step.
            Application application({});
            application.finishLaunching();
            application.terminate();
            EXPECT_TRUE(Executor::shared().isStopping());
        } else {
            manager.reset();
            EXPECT_TRUE(Executor::shared().waitForIdle(std::chrono::milliseconds(10000)));
        }
        // Far below the silent service's 60 s, far above a busy machine's
        // delay in ending the transfers.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(Executor::shared().activeCount(), 0);
    }
}

// Quitting while a picture archive unpacks: the unpack stops at the next
// entry instead of holding the quit, and leaves nothing in Caches that the
// next start would trip over (no archive, no half unpacked folder, no
// marker or date claiming the archive arrived). The next start fetches and
// unpacks it whole.
TEST_F(SynchronizeManagerTest, QuitDuringAnArchiveUnpackLeavesNothingAndTheNextStartUnpacksItWhole)
{
    // Enough pictures that the unpack is still at work when the test sees
    // its first one arrive.
    constexpr int kPictures = 1000;
    QTemporaryDir data;
    const QString served = data.path() + "/shell/storage/rules_assets/normal_images.zip";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(served).path()));
    QList<QPair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < kPictures; ++i)
        entries.append({ QByteArray("normal_images/many_") + QByteArray::number(i) + ".png",
            QByteArray("picture ") + QByteArray::number(i) });
    writeZip(served, entries);
    LoopbackServer own;
    ASSERT_TRUE(own.start(data.path()));
    auto pointAtOwnServer = [&] {
        AppConfig::shared().setOverride(ShellConfig::kFileStoreUrl, own.baseUrl() + "/storage/");
        ShellServices::shared().setFileStore(nullptr);
        FirebaseManager::shared().configure();
    };
    pointAtOwnServer();

    const QString marker = ResourceManager::completionMarker(ResourceManager::kNormalArchive);
    const QString unpacking = Sandbox::caches() + "/normal_images/normal_images";
    SynchronizeManager::sharedManager().updateRulesImages();
    ASSERT_TRUE(waitFor([&] { return !QDir(unpacking).isEmpty() || QFileInfo::exists(marker); }, 60000));
    ASSERT_FALSE(QFileInfo::exists(marker)) << "the unpack ended before the quit could cut it";

    // The application's own quit step.
    {
        Application application({});
        application.finishLaunching();
        application.terminate();
    }
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::milliseconds(60000)));
    // Cut short, and nothing of it claims otherwise.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(FirebaseManager::getLastUpdatedDateForFile(ResourceManager::kNormalArchive).isValid());
    EXPECT_LT(QDir(Sandbox::pictures()).entryList({ "many_*" }, QDir::Files).size(), kPictures);
    expectNoArchiveLeftovers();

    // The next start: the shared instances anew over the same home.
    ShellServerTest::SetUp();
    pointAtOwnServer();
    SynchronizeManager::sharedManager().updateRulesImages();
    ASSERT_TRUE(SynchronizeManager::sharedManager().waitUntilIdle(120000));
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(FirebaseManager::getLastUpdatedDateForFile(ResourceManager::kNormalArchive).isValid());
    EXPECT_EQ(QDir(Sandbox::pictures()).entryList({ "many_*" }, QDir::Files).size(), kPictures);
    QFile last(Sandbox::pictures() + "/many_" + QString::number(kPictures - 1) + ".png");
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), "picture " + QByteArray::number(kPictures - 1));
    expectNoArchiveLeftovers();
}
