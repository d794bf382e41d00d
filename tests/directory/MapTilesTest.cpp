#include "ClubMapResources.h"
#include "DirectoryTestSupport.h"
#include "MapSettings.h"
#include "MapTileCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

// Tiles from the loopback tile server, through the app's tile cache and the
// map page's resource answers.
class MapTilesTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        AppConfig::shared().setOverride(
            MapSettings::kTileUrl, s_server->baseUrl() + "/tiles/map/{z}/{x}/{y}.png");
        AppConfig::shared().setOverride(MapSettings::kTileTimeout, "2");
    }

    static QString tilePath(int zoom, int x, int y)
    {
        return MapTileCache::cachePath(MapTileCache::urlTemplate(MapTileCache::Layer::Map), zoom, x, y);
    }
    int tileRequests() const { return server().requestedPaths("/tiles/").size(); }
};

TEST(MapTileAddressTest, TemplateAndRange)
{
    const QString pattern = "https://tiles.example/{z}/{x}/{y}.png?style=1";
    EXPECT_EQ(MapTileCache::tileUrl(pattern, 3, 5, 7).toString(), "https://tiles.example/3/5/7.png?style=1");
    EXPECT_EQ(MapTileCache::tileUrl(pattern, 0, 0, 0).toString(), "https://tiles.example/0/0/0.png?style=1");
    for (const auto &[zoom, x, y] :
        { std::tuple { 3, 8, 0 }, { 3, 0, 8 }, { -1, 0, 0 }, { 20, 0, 0 }, { 2, -1, 0 } })
        EXPECT_FALSE(MapTileCache::tileUrl(pattern, zoom, x, y).isValid()) << zoom << " " << x << " " << y;
    EXPECT_FALSE(MapTileCache::tileUrl("https://tiles.example/{z}/{x}.png", 1, 0, 0).isValid());
    // Two servers never share cached tiles.
    EXPECT_NE(MapTileCache::cachePath(pattern, 1, 0, 0),
        MapTileCache::cachePath("https://other/{z}/{x}/{y}", 1, 0, 0));
}

TEST_F(MapTilesTest, FetchedOnceThenFromTheCacheUntilStale)
{
    const QByteArray first = MapTileCache::tile(MapTileCache::Layer::Map, 5, 17, 10, {});
    const QImage picture = QImage::fromData(first, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(256, 256));
    EXPECT_EQ(tileRequests(), 1);
    // The server asks for a week; the file's time says until when.
    const QFileInfo cached(tilePath(5, 17, 10));
    ASSERT_TRUE(cached.exists());
    const qint64 fresh = QDateTime::currentDateTimeUtc().secsTo(cached.lastModified());
    EXPECT_GT(fresh, 7 * 86400 - 60);
    EXPECT_LE(fresh, 7 * 86400);

    EXPECT_EQ(MapTileCache::tile(MapTileCache::Layer::Map, 5, 17, 10, {}), first);
    EXPECT_EQ(tileRequests(), 1);

    // Stale: asked again; when the server fails, the stale tile still serves.
    QFile file(tilePath(5, 17, 10));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-10), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(server().setFault("/tiles/", "status", 503));
    EXPECT_EQ(MapTileCache::tile(MapTileCache::Layer::Map, 5, 17, 10, {}), first);
    EXPECT_EQ(tileRequests(), 2);
    EXPECT_LT(QFileInfo(tilePath(5, 17, 10)).lastModified(), QDateTime::currentDateTimeUtc());
    // Clears the log too.
    ASSERT_TRUE(server().reset());
    EXPECT_EQ(MapTileCache::tile(MapTileCache::Layer::Map, 5, 17, 10, {}), first);
    EXPECT_EQ(tileRequests(), 1);
    EXPECT_GT(QFileInfo(tilePath(5, 17, 10)).lastModified(), QDateTime::currentDateTimeUtc());
}

TEST_F(MapTilesTest, NoTileWithoutServerNameOrWithinLimits)
{
    // The tile server refuses clients that don't name themselves.
    AppConfig::shared().setOverride(MapSettings::kUserAgent, "");
    EXPECT_TRUE(MapTileCache::tile(MapTileCache::Layer::Map, 1, 0, 0, {}).isEmpty());
    AppConfig::shared().setOverride(MapSettings::kUserAgent, "Pinlore tests");
    AppConfig::shared().setOverride(MapSettings::kTileMaxBytes, "100");
    EXPECT_TRUE(MapTileCache::tile(MapTileCache::Layer::Map, 1, 0, 0, {}).isEmpty());
    AppConfig::shared().setOverride(MapSettings::kTileMaxBytes, "1048576");
    // No satellite server set: no satellite tiles, and no request.
    ASSERT_TRUE(server().reset());
    EXPECT_TRUE(MapTileCache::tile(MapTileCache::Layer::Satellite, 1, 0, 0, {}).isEmpty());
    EXPECT_EQ(tileRequests(), 0);
    // Plain http to another machine is refused before any connection.
    AppConfig::shared().setOverride(MapSettings::kTileUrl, "http://tiles.example/{z}/{x}/{y}.png");
    EXPECT_TRUE(MapTileCache::tile(MapTileCache::Layer::Map, 1, 0, 0, {}).isEmpty());
}

TEST_F(MapTilesTest, OnlyPicturesOfTileSizeAreKept)
{
    // A captive portal's page and a cut-off picture both come with 200.
    for (const char *mode : { "html", "truncate" }) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(server().reset());
        ASSERT_TRUE(server().setFault("/tiles/", mode, 200, 0, 1));
        EXPECT_TRUE(MapTileCache::tile(MapTileCache::Layer::Map, 4, 3, 2, {}).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(tilePath(4, 3, 2)));
        // Asked again next time, and the picture is kept then.
        const QByteArray tile = MapTileCache::tile(MapTileCache::Layer::Map, 4, 3, 2, {});
        EXPECT_EQ(QImage::fromData(tile).size(), QSize(256, 256));
        EXPECT_EQ(tileRequests(), 2);
        EXPECT_TRUE(QFileInfo::exists(tilePath(4, 3, 2)));

        // A stale tile answered by such a page stays as it was and serves.
        QFile file(tilePath(4, 3, 2));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(
            QDateTime::currentDateTimeUtc().addSecs(-10), QFileDevice::FileModificationTime));
        file.close();
        ASSERT_TRUE(server().setFault("/tiles/", mode, 200, 0, 1));
        EXPECT_EQ(MapTileCache::tile(MapTileCache::Layer::Map, 4, 3, 2, {}), tile);
        EXPECT_EQ(QFileInfo(tilePath(4, 3, 2)).size(), tile.size());
        QFile::remove(tilePath(4, 3, 2));
    }

    // A page cached before tiles were checked is dropped and asked again.
    QDir().mkpath(QFileInfo(tilePath(4, 3, 2)).path());
    QFile planted(tilePath(4, 3, 2));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("<html>Sign in</html>");
    ASSERT_TRUE(planted.setFileTime(
        QDateTime::currentDateTimeUtc().addDays(7), QFileDevice::FileModificationTime));
    planted.close();
    ASSERT_TRUE(server().reset());
    EXPECT_EQ(QImage::fromData(MapTileCache::tile(MapTileCache::Layer::Map, 4, 3, 2, {})).size(),
        QSize(256, 256));
    EXPECT_EQ(tileRequests(), 1);
}

TEST_F(MapTilesTest, TheCacheShrinksToItsCapStaleAndLeastUsedFirst)
{
    // Ten planted tiles of 100,000 bytes, used one after the other; the
    // ninth, used recently, is stale.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int planted = 10;
    for (int i = 0; i < planted; ++i) {
        const QString path = tilePath(6, i, 0);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'x'));
        ASSERT_TRUE(file.setFileTime(now.addDays(i == 8 ? -1 : 7), QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-100 + 10 * i), QFileDevice::FileAccessTime));
    }
    // A cap of 600,000 bytes: the new tile (a few KB) brings the cache over
    // it, and it shrinks to nine tenths (540,000): the stale tile goes, then
    // the four least recently used.
    AppConfig::shared().setOverride(MapSettings::kTileCacheMaxBytes, "600000");
    const QByteArray tile = MapTileCache::tile(MapTileCache::Layer::Map, 6, 20, 0, {});
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_LT(tile.size(), 40000);
    EXPECT_TRUE(QFileInfo::exists(tilePath(6, 20, 0)));
    for (int i = 0; i < planted; ++i)
        EXPECT_EQ(QFileInfo::exists(tilePath(6, i, 0)), i >= 4 && i != 8) << i;

    qint64 total = 0;
    QDirIterator it(QFileInfo(tilePath(6, 0, 0)).path() + "/../..", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    EXPECT_LE(total, 540000);
    EXPECT_EQ(total, 5 * 100000 + tile.size());
}

namespace {

struct Answer
{
    QByteArray mimeType;
    QByteArray body;
    bool done = false;
};

ClubMapResources::Reply recordInto(Answer &answer)
{
    return [&answer](const QByteArray &mimeType, const QByteArray &body) {
        answer.mimeType = mimeType;
        answer.body = body;
        answer.done = true;
    };
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

QUrl pageUrl(const QString &path)
{
    return QUrl("pinlore-page://playvideo/clubmap-1/" + path);
}

} // namespace

TEST_F(MapTilesTest, PageResourcesComeFromThePackageAndTheCache)
{
    ClubMapResources resources("/clubmap-1/");
    Answer library;
    resources.answer(pageUrl("leaflet.js"), recordInto(library));
    ASSERT_TRUE(library.done);
    EXPECT_EQ(library.mimeType, "text/javascript;charset=utf-8");
    EXPECT_TRUE(library.body.contains("Leaflet"));

    Answer marker;
    resources.answer(pageUrl("pictures/Marker_gruen.png"), recordInto(marker));
    ASSERT_TRUE(marker.done);
    EXPECT_EQ(QImage::fromData(marker.body).size(), QSize(100, 140));

    Answer tile;
    resources.answer(pageUrl("tiles/map/2/1/1.png"), recordInto(tile));
    ASSERT_TRUE(waitFor([&] { return tile.done; }));
    EXPECT_EQ(tile.mimeType, "image/png");
    EXPECT_FALSE(QImage::fromData(tile.body).isNull());

    // Nothing outside the package's map folder, the pictures and the pins.
    for (const char *path : { "../Localization/en.json", "images/../../Info.plist",
             "pictures/Placeholder.png", "logo/0", "thumb/3", "tiles/map/2/1/1.jpg", "other.js" }) {
        Answer refused;
        resources.answer(pageUrl(QString::fromLatin1(path)), recordInto(refused));
        ASSERT_TRUE(waitFor([&] { return refused.done; })) << path;
        EXPECT_TRUE(refused.body.isEmpty()) << path;
    }
}

TEST_F(MapTilesTest, AtMostTwoTileFetchesAndABoundedQueueNewestFirst)
{
    ASSERT_TRUE(server().setFault("/tiles/", "slow", 200, 300));
    auto resources = std::make_unique<ClubMapResources>("/clubmap-1/");
    const int total = ClubMapResources::kMaxParallelTiles + ClubMapResources::kMaxWaitingTiles + 4;
    std::vector<Answer> answers(total);
    for (int i = 0; i < total; ++i)
        resources->answer(pageUrl(QStringLiteral("tiles/map/7/%1/3.png").arg(i)), recordInto(answers[i]));
    // The oldest waiting requests beyond the queue's length are dropped at
    // once: those right after the first two, which started.
    for (int i = 0; i < total; ++i) {
        const bool dropped = i >= 2 && i < 6;
        EXPECT_EQ(answers[i].done, dropped) << i;
    }
    ASSERT_TRUE(waitFor([&] { return answers[0].done && answers[1].done; }));
    // Then the newest first.
    ASSERT_TRUE(waitFor([&] { return answers[total - 1].done; }));
    EXPECT_FALSE(answers[total - 1].body.isEmpty());
    EXPECT_FALSE(answers[6].done);
    const QStringList paths = server().requestedPaths("/tiles/");
    ASSERT_GE(paths.size(), 3);
    EXPECT_TRUE(paths.mid(0, 2).contains("/tiles/map/7/0/3.png"));
    EXPECT_TRUE(paths.mid(2, 2).contains(QStringLiteral("/tiles/map/7/%1/3.png").arg(total - 1)));
    // The page going answers what still waits; only the two running have
    // none (the engine drops those with the page).
    resources.reset();
    int unanswered = 0;
    for (const Answer &answer : answers)
        unanswered += answer.done ? 0 : 1;
    EXPECT_LE(unanswered, ClubMapResources::kMaxParallelTiles);
}
