/*
 * Drives the shared FirebaseManager against the fixture's loopback server and checks what ends up
 * in the rules store, in posted notifications, in user defaults and in the picture cache. Content
 * tests fetch once, then push new values with loadDatabase. They read results back through the
 * rules-module DAO and the ContentNotifications recorder. The server's requestedPaths log shows
 * how often each path was asked for. Fault tests call setFault on a path after reset, so each case
 * starts without the previous one's fault.
 */
#include "ShellTestSupport.h"

#include "CacheFile.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "FirebaseManager.h"
#include "HttpRemoteConfig.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "Sandbox.h"
#include "ShellServices.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <QJsonArray>

namespace {

// The helpers below all read the store through this rules-module DAO, so the tests compare exactly
// what FirebaseManager stored there.
std::shared_ptr<DatabaseDAO> dao()
{
    return DatabaseFactory::sharedInstance().getDaoForModule(DatabaseFactory::kRulesModule);
}

QStringList locationNames()
{
    QStringList names;
    // A null result from allLocations yields an empty list, so a store with nothing in it compares
    // equal to an empty sample rather than failing.
    if (const auto locations = dao()->allLocations())
        for (const rules::Location &location : *locations)
            names << location.name;
    return names;
}

size_t combinationCount()
{
    const auto combinations = dao()->allCombinations();
    // Zero when the DAO gives no combinations, so the result can be compared directly with a
    // sample's array size.
    return combinations ? combinations->size() : 0;
}

// Names come out in the JSON array's order, and QStringList equality is order-sensitive, so
// comparing with locationNames also checks that the stored order matches the rule book.
QStringList sampleNames(const QJsonObject &book)
{
    QStringList names;
    for (const QJsonValue &location : book.value("Locations").toArray())
        names << location.toObject().value("name").toString();
    return names;
}

// Records the content notifications in the order they were posted.
struct ContentNotifications
{
    QStringList posted;
    // One observer per content notification, both keyed by this object's address, so the
    // destructor can drop them together with a single removeObserver call.
    ContentNotifications()
    {
        for (const QString &name :
            { FirebaseManager::kUpdateContentNotification, FirebaseManager::kUpdateCombinationsNotification })
            NotificationCenter::defaultCenter().addObserver(
                static_cast<const void *>(this), name, [this](const Notification &n) { posted << n.name; });
    }
    // The lambdas capture this, so they must be removed before the recorder goes out of scope or a
    // later post would write into a dead object.
    ~ContentNotifications()
    {
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
    }
};

} // namespace

class RemoteContentTest : public ShellServerTest
{
};

TEST_F(RemoteContentTest, ContentArrivesFillsTheStoreAndNotifiesInOrder)
{
    // Created before configure and the fetch, so no notification from the first load is missed.
    ContentNotifications notifications;
    int completions = 0;
    FirebaseManager::shared().configure();
    FirebaseManager::shared().fetchLocationsWithCompletion([&] { ++completions; });
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));

    EXPECT_EQ(locationNames(), sampleNames(sampleBook()));
    EXPECT_EQ(combinationCount(), size_t(sampleBook().value("Combinations").toArray().size()));
    // The content notification must come first and the combinations one second.
    EXPECT_EQ(notifications.posted,
        QStringList({ "UpdateContentNotification", "UpdateCombinationsContentNotification" }));
}

TEST_F(RemoteContentTest, PushedChangeUpdatesTheStoreOnceWithOneObserverPerPath)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    int first = 0;
    int second = 0;
    manager.fetchLocationsWithCompletion([&] { ++first; });
    // Two callers ask at once; each completion must run exactly once, and the second request must
    // not add another observer of the locations path.
    manager.fetchLocationsWithCompletion([&] { ++second; });
    ASSERT_TRUE(waitFor([&] { return first == 1 && second == 1; }));
    // Lets any pending streams open before the recorder starts listening.
    settle(300);

    // Created only after the initial fetch, so only notifications caused by the pushed change are
    // counted.
    ContentNotifications notifications;
    ASSERT_TRUE(loadDatabase("2023/Locations", changedBook().value("Locations")));
    ASSERT_TRUE(waitFor([&] { return locationNames() == sampleNames(changedBook()); }));
    settle(1500);

    // One observer of the locations: the change was applied once, and no
    // caller's completion ran again.
    EXPECT_EQ(notifications.posted.count("UpdateContentNotification"), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Every request for the locations path, initial read and event streams alike, joined into the
    // failure message when the bound is broken.
    const QStringList streams = s_server->requestedPaths("/db/2023/Locations.json");
    // The first read plus one event stream, however often content was asked for.
    EXPECT_LE(streams.size(), 3) << streams.join(", ").toStdString();
}

TEST_F(RemoteContentTest, AStreamOfChangesIsCoalescedAndTheSameContentNeverRewritten)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    int completions = 0;
    manager.fetchLocationsWithCompletion([&] { ++completions; });
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    // The store file behind the DAO, read directly to count its commits.
    const QString storePath = dao()->managedObjectContext()->path();
    // SQLite counts each committed write in the file's header.
    const auto writes = [&storePath] {
        QFile file(storePath);
        // Bytes 24 to 27 are turned into hex text and parsed as one big-endian number; a file that
        // cannot be opened counts as 0.
        return file.open(QIODevice::ReadOnly) ? file.read(28).mid(24).toHex().toUInt(nullptr, 16) : 0u;
    };
    // Baselines are taken after the first load, so only writes and reads caused by the pushes
    // below are counted.
    const unsigned writesBefore = writes();
    const qsizetype readsBefore = s_server->requestedPaths("/db/2023/Combinations.json").size();

    // Twenty pushes of the same locations, then one change.
    ContentNotifications notifications;
    // Twenty pushes identical to what is already stored must add no write, so the single write
    // expected below can only come from the changed push.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(loadDatabase("2023/Locations", sampleBook().value("Locations")));
    ASSERT_TRUE(loadDatabase("2023/Locations", changedBook().value("Locations")));
    // Waiting for the combinations notification as the last one posted means the change and the
    // combination refresh it set off have both finished.
    ASSERT_TRUE(waitFor([&] {
        return locationNames() == sampleNames(changedBook()) && !notifications.posted.isEmpty()
            && notifications.posted.last() == "UpdateCombinationsContentNotification";
    }));
    settle(300);

    // Only the changed locations were written; the combinations, the same
    // every time, never.
    EXPECT_EQ(writes(), writesBefore + 1);
    // The combinations were not rewritten, so their count still equals the sample's.
    EXPECT_EQ(combinationCount(), size_t(sampleBook().value("Combinations").toArray().size()));
    // The combinations were read again while a read was under way only once
    // per answer, not once per change.
    const qsizetype reads = s_server->requestedPaths("/db/2023/Combinations.json").size() - readsBefore;
    // At least one read follows the change; with 21 pushes, an upper bound of 3 fails if each push
    // started its own read.
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 3);
}

TEST_F(RemoteContentTest, OfflinePackagedCopyFillsOnlyAnEmptyStore)
{
    // With the network forced unreachable, the fetch has to fall back on the packaged copy.
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    ContentNotifications notifications;
    bool done = false;
    FirebaseManager::shared().fetchLocationsWithCompletion([&] { done = true; });
    // Checked right after the call without waitFor: offline, the completion has already run when
    // fetchLocationsWithCompletion returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(locationNames(), sampleNames(sampleBook()));
    EXPECT_GT(combinationCount(), size_t(0));
    // Filling from the packaged copy posts no content notification.
    EXPECT_TRUE(notifications.posted.isEmpty());

    // A filled store stays as it is.
    dao()->clearLocations();
    // A store holding one changed location is filled, so the packaged copy must leave it alone.
    ASSERT_TRUE(dao()->createLocation(changedBook().value("Locations").toArray().at(0)));
    FirebaseManager::shared().fetchLocationsWithCompletion([] {});
    EXPECT_EQ(locationNames(), QStringList { "TeeingArea" });
    EXPECT_EQ(dao()->allLocations()->front().label, "R23_Loc_TeeingArea_Changed");
    // Offline, the server was never asked for the rule book.
    EXPECT_TRUE(s_server->requestedPaths("/db/2023").isEmpty());
}

TEST_F(RemoteContentTest, EmptyNonListOrWrongTypedValuesKeepTheStoredRules)
{
    // Loads both entities first, so every refused answer below is compared against a non-empty
    // baseline.
    FirebaseManager::shared().updatContentForEntityName("Locations");
    FirebaseManager::shared().updatContentForEntityName("Combinations");
    const QStringList before = locationNames();
    const size_t combinationsBefore = combinationCount();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_GT(combinationsBefore, size_t(0));

    // A valid location ahead of a broken one: the whole answer is refused.
    QJsonArray goodThenBad = changedBook().value("Locations").toArray();
    // A copy of the valid first location whose name is a number, appended after the good one.
    QJsonObject badName = goodThenBad.at(0).toObject();
    badName.insert("name", 7);
    goodThenBad.append(badName);
    // A single location whose first rule has a text where bigimages_stroke expects a list.
    QJsonObject badRule = changedBook().value("Locations").toArray().at(0).toObject();
    QJsonArray rules = badRule.value("bookitems").toArray();
    QJsonObject rule = rules.at(0).toObject();
    rule.insert("bigimages_stroke", "not a list");
    rules.replace(0, rule);
    badRule.insert("bookitems", rules);

    const QJsonArray numbers { 1, 2, 3 };
    const QJsonArray wrongFields { QJsonObject { { "nam", "x" }, { "bookitems", 5 } } };
    const QJsonArray badCombination { QJsonObject { { "result", 1 }, { "horizontal", 3 } } };
    // Each case pushes a bad locations value and a bad combinations value together, and the
    // failure message names the case.
    const struct
    {
        const char *what;
        QJsonValue locations;
        QJsonValue combinations;
    } cases[] = {
        { "empty lists", QJsonArray(), QJsonArray() },
        { "objects instead of lists", QJsonObject { { "a", 1 } }, QJsonObject { { "a", 1 } } },
        { "numbers", numbers, numbers },
        { "objects with wrong fields", wrongFields, badCombination },
        { "a good location before a bad one", goodThenBad, QJsonArray { 1 } },
        { "a picture list that is a text", QJsonArray { badRule }, QJsonArray { QJsonObject {} } },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(loadDatabase("2023/Locations", c.locations)) << c.what;
        ASSERT_TRUE(loadDatabase("2023/Combinations", c.combinations)) << c.what;
        // A fresh recorder per case, so each case's notification is checked on its own.
        ContentNotifications notifications;
        bool done = false;
        FirebaseManager::shared().fetchLocationsWithCompletion([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; })) << c.what;
        // Whatever the broken value, the stored locations and combinations stay exactly as before.
        EXPECT_EQ(locationNames(), before) << c.what;
        EXPECT_EQ(combinationCount(), combinationsBefore) << c.what;
        // The value still counts as arrived: the lists reload and the
        // combinations are fetched.
        EXPECT_TRUE(notifications.posted.contains("UpdateContentNotification")) << c.what;
    }
}

TEST_F(RemoteContentTest, RemoteConfigurationStoresTheLanguageList)
{
    bool done = false;
    // The first fetch stores the language list from the configuration as comma-joined text.
    FirebaseManager::shared().fetchRemoteConfigWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(UserDefaults::standard().stringForKey("AvailableLanguages"), "en,de,fr,es");

    // A second fetch within the hour asks nobody.
    const int asked = s_server->requestedPaths("/config/").size();
    // The flag is reused for the second fetch, which must complete without a new request to the
    // config path.
    done = false;
    FirebaseManager::shared().fetchRemoteConfigWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(s_server->requestedPaths("/config/").size(), asked);
}

TEST_F(RemoteContentTest, FailedConfigurationKeepsTheStoredLanguagesAndCompletesOnce)
{
    // A stored value that no failed fetch may overwrite.
    UserDefaults::standard().setObject(QStringLiteral("sv"), "AvailableLanguages");
    // Each fault mode is set on the config path with status 500, and the completion must run
    // exactly once.
    for (const char *mode : { "status", "truncate" }) {
        // Clears the previous mode's fault before setting the next.
        ASSERT_TRUE(s_server->reset());
        ASSERT_TRUE(s_server->setFault("/config/", mode, 500));
        int completions = 0;
        FirebaseManager::shared().fetchRemoteConfigWithCompletion([&] { ++completions; });
        ASSERT_TRUE(waitFor([&] { return completions > 0; })) << mode;
        // The short wait after the first completion catches a late second one, which would raise
        // the count above 1.
        settle(100);
        EXPECT_EQ(completions, 1) << mode;
        EXPECT_EQ(UserDefaults::standard().stringForKey("AvailableLanguages"), "sv") << mode;
    }
}

TEST_F(RemoteContentTest, LanguageListOfTheWrongTypeKeepsTheStoredLanguages)
{
    // Its own data folder and server, so the answer file can be rewritten for each case.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.path() + "/shell"));
    LoopbackServer own;
    ASSERT_TRUE(own.start(data.path()));
    // For every one of these answers the stored "en,de" must stay in place.
    for (const char *answer : { R"({"available_languages": ["de", "en"]})", R"({"available_languages": 3})",
             R"({"available_languages": null})", R"({"available_languages": {"de": true}})", "{}" }) {
        // Removing the cached configuration makes each answer get fetched, which is checked below
        // as exactly one request.
        QFile::remove(Sandbox::caches() + "/remote-config.json");
        QFile config(data.path() + "/shell/remote-config.json");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(answer);
        config.close();
        UserDefaults::standard().setObject(QStringLiteral("en,de"), "AvailableLanguages");
        // A new remote-config service pointed at this test's own server replaces the shared one
        // before each fetch.
        ShellServices::shared().setRemoteConfig(
            std::make_shared<HttpRemoteConfig>(QUrl(own.baseUrl() + "/config/"), 5));
        // Configured again after the service has been swapped.
        FirebaseManager::shared().configure();
        bool done = false;
        FirebaseManager::shared().fetchRemoteConfigWithCompletion([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; })) << answer;
        EXPECT_EQ(UserDefaults::standard().stringForKey("AvailableLanguages"), "en,de") << answer;
        EXPECT_EQ(own.requestedPaths("/config/").size(), 1) << answer;
        // Resets the server between answers; each one is expected to be asked for exactly once.
        ASSERT_TRUE(own.reset());
    }
}

class PictureDownloadTest : public ShellServerTest
{
};

TEST_F(PictureDownloadTest, APictureIsStoredOnlyAfterAWholeAnswer)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    // The cache path that downloadFileNow must leave alone on failure and fill on success.
    const QString target = CacheFile::picturePathFor("icon_001.png");
    {
        // Known old contents, so any overwrite by a failed download shows.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    // A 404, a 500 and a cut-short 200 answer; none may replace the file or record a date.
    for (const std::pair<const char *, int> &fault :
        { std::pair { "status", 404 }, { "status", 500 }, { "truncate", 200 } }) {
        ASSERT_TRUE(s_server->reset());
        ASSERT_TRUE(s_server->setFault("/storage/files/", fault.first, fault.second));
        EXPECT_FALSE(manager.downloadFileNow(FirebaseManager::RulePicture, "icon_001.png")) << fault.first;
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old picture") << fault.first;
        // Without a recorded date the picture counts as not current, so the next call asks again.
        EXPECT_FALSE(FirebaseManager::getLastUpdatedDateForFile("icon_001.png").isValid()) << fault.first;
    }

    // Asked for again next time, and then it arrives.
    ASSERT_TRUE(s_server->reset());
    // With no fault set, the download returns the cache path it wrote.
    const std::optional<QString> file = manager.downloadFileNow(FirebaseManager::RulePicture, "icon_001.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, target);
    // Larger than the 11 bytes of the old contents, so the real picture replaced it.
    EXPECT_GT(QFileInfo(target).size(), 100);
    EXPECT_EQ(FirebaseManager::getLastUpdatedDateForFile("icon_001.png"),
        QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC));

    // Current now: same size and date, so nothing is fetched.
    ASSERT_TRUE(s_server->reset());
    // Size and date match now, so the result is empty and no storage request is made.
    EXPECT_FALSE(manager.downloadFileNow(FirebaseManager::RulePicture, "icon_001.png"));
    EXPECT_TRUE(s_server->requestedPaths("/storage/files/").isEmpty());
}

TEST_F(PictureDownloadTest, ArchiveIsFetchedWhenItsDateChanged)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    // The first download returns the archive's cache path.
    const std::optional<QString> first = manager.downloadRulesImagesNow("normal_images.zip");
    ASSERT_TRUE(first);
    // Not unpacked yet: fetched again.
    EXPECT_TRUE(manager.downloadRulesImagesNow("normal_images.zip"));
    // The archive's date counts only from here, once its unpacking has been noted.
    manager.noteArchiveUnpacked("normal_images.zip");
    QFile::remove(*first);
    // Same date: not fetched again, though the file is gone (it is deleted
    // after unpacking).
    EXPECT_FALSE(manager.downloadRulesImagesNow("normal_images.zip"));

    // Changes the archive's date on the server, so the recorded date no longer matches.
    ASSERT_TRUE(s_server->control("POST", "/storage/_control/touch?path=rules_assets/normal_images.zip").isSuccess());
    EXPECT_TRUE(manager.downloadRulesImagesNow("normal_images.zip"));
}

// Asked for in the background, a picture and a picture archive arrive in
// the cache and their completion hears of the file on the main thread; a
// picture that is current already gives an empty address.
TEST_F(PictureDownloadTest, BackgroundDownloadsReportTheirFileOnTheMainThread)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    struct Answer
    {
        bool done = false;
        bool onMainThread = false;
        QUrl file;
    };
    // Builds a completion that fills the given Answer by reference, recording the file and whether
    // it ran on the application's main thread.
    const auto completion = [](Answer &answer) {
        return [&answer](const QUrl &file) {
            answer.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer.file = file;
            answer.done = true;
        };
    };
    Answer picture;
    manager.downloadFileWithType(FirebaseManager::RulePicture, "icon_001.png", completion(picture));
    ASSERT_TRUE(waitFor([&] { return picture.done; }));
    EXPECT_TRUE(picture.onMainThread);
    EXPECT_EQ(picture.file.toLocalFile(), CacheFile::picturePathFor("icon_001.png"));
    EXPECT_GT(QFileInfo(picture.file.toLocalFile()).size(), 100);
    Answer again;
    // The picture is current after the first download, so this completion gets an empty address.
    manager.downloadFileWithType(FirebaseManager::RulePicture, "icon_001.png", completion(again));
    ASSERT_TRUE(waitFor([&] { return again.done; }));
    EXPECT_TRUE(again.file.isEmpty());

    Answer archive;
    // Archives land at CacheFile::pathFor, not at the picture path.
    manager.downloadRulesImages("normal_images.zip", completion(archive));
    ASSERT_TRUE(waitFor([&] { return archive.done; }));
    EXPECT_TRUE(archive.onMainThread);
    EXPECT_EQ(archive.file.toLocalFile(), CacheFile::pathFor("normal_images.zip"));
    EXPECT_TRUE(QFileInfo(archive.file.toLocalFile()).isFile());
}

TEST_F(PictureDownloadTest, NamesThatAreNotFileNamesAreRefused)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    // Path separators, a parent reference and the empty name are all refused before any request.
    for (const char *name : { "../escape.png", "a/b.png", "a\\b.png", "..", "" })
        EXPECT_FALSE(manager.downloadFileNow(FirebaseManager::RulePicture, name)) << name;
    EXPECT_TRUE(s_server->requestedPaths("/storage/").isEmpty());
    // The escape attempt left no file beside the library folder.
    EXPECT_FALSE(QFileInfo::exists(Sandbox::library() + "/escape.png"));
}

TEST_F(PictureDownloadTest, ManyPicturesCompleteOnceAfterAllEnded)
{
    FirebaseManager &manager = FirebaseManager::shared();
    manager.configure();
    bool emptyDone = false;
    // An empty list completes at once, checked without waiting.
    manager.downloadImages({}, [&] { emptyDone = true; });
    EXPECT_TRUE(emptyDone);

    std::atomic<int> completions { 0 };
    // A missing picture among three still gives exactly one completion, after all three ended.
    manager.downloadImages({ "icon_012.png", "icon_013.png", "no_such_picture.png" }, [&] { ++completions; });
    ASSERT_TRUE(waitFor([&] { return completions.load() == 1; }));
    // The wait after the first completion catches a duplicate one.
    settle(200);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(QFileInfo::exists(Sandbox::pictures() + "/icon_012.png"));
    EXPECT_TRUE(QFileInfo::exists(Sandbox::pictures() + "/icon_013.png"));
    // The failed picture leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(Sandbox::pictures() + "/no_such_picture.png"));
}

TEST_F(RemoteContentTest, ConnectionStateIsObserved)
{
    std::vector<bool> states;
    FirebaseManager::shared().checkFirebaseConnectionWithCompletion([&](bool connected) { states.push_back(connected); });
    ASSERT_TRUE(waitFor([&] { return !states.empty(); }));
    // Exactly one report, and it says connected.
    EXPECT_EQ(states, std::vector<bool> { true });
}
