#pragma once

#include "AccountBackendTest.h"

#include "AppConfig.h"
#include "ClubDownloader.h"
#include "ClubPictures.h"
#include "ContentReaders.h"
#include "CourseFilesService.h"
#include "DelayingProxy.h"
#include "DirectorySettings.h"
#include "Executor.h"
#include "LoopbackServer.h"
#include "ParseClient.h"
#include "Sandbox.h"
#include "ServerRequest.h"
#include "SingletonRegistry.h"
#include "SyncBackend.h"
#include "SyncObjects.h"
#include "TestPaths.h"
#include "ZRDataItem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Base of the synchronisation tests: accounts on the real backend and "two
// devices" - two sandboxes the test switches between, each with its own
// lists, files and user defaults - each logged in through a client of its own.
class SyncDevices : public AccountBackendTest
{
protected:
    struct Account
    {
        QString address;
        QString password;
    };

    // A new account on the backend.
    static Account newAccount(const QString &stem)
    {
        Account account { ParseBackend::uniqueAddress(stem), QStringLiteral("fairway-42") };
        ParseClient client;
        client.configure(liveConfiguration());
        const ParseReply reply = client.signUp({ { "username", account.address },
            { "email", account.address }, { "password", account.password } });
        EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();
        return account;
    }

    // Makes `device` the app's sandbox, as if the app ran there now.
    void useDevice(const QTemporaryDir &device)
    {
        ParseService::sharedInstance().waitForDone();
        Executor::resetForTests();
        SingletonRegistry::resetAll();
        Sandbox::setRoot(device.path());
        ASSERT_TRUE(Sandbox::createStandardFolders());
        ASSERT_TRUE(useTestBackend());
    }

    // A client logged in as the account (through `serverUrl` when given).
    static std::unique_ptr<ParseClient> clientFor(
        const Account &account, const QString &serverUrl = QString())
    {
        auto client = std::make_unique<ParseClient>();
        ParseConfiguration configuration = liveConfiguration();
        if (!serverUrl.isEmpty())
            configuration.serverUrl = serverUrl;
        client->configure(configuration);
        const ParseReply reply = client->logIn(account.address, account.password);
        EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();
        return client;
    }

    // The objects of a class the client's session can find.
    static QJsonArray visible(ParseClient &client, const QString &className)
    {
        const ContentReaders::Found found = ContentReaders::findAll(client, className, {});
        EXPECT_FALSE(found.error.isError()) << found.error.message.toStdString();
        return found.objects;
    }

    // A client with the server's master key: sees everything as it is stored.
    static ParseClient &administrator()
    {
        static ParseClient client;
        client.configure(liveConfiguration());
        client.setAdministrativeKey(ParseBackend::shared().masterKey());
        return client;
    }

    // A client of the same session as `client` that talks through a proxy
    // on `proxyPort` in front of the test backend.
    static std::unique_ptr<ParseClient> sameSessionVia(const ParseClient &client, quint16 proxyPort)
    {
        auto proxied = std::make_unique<ParseClient>();
        ParseConfiguration configuration = liveConfiguration();
        const QUrl backend(configuration.serverUrl);
        configuration.serverUrl = QStringLiteral("http://127.0.0.1:%1%2").arg(proxyPort).arg(backend.path());
        proxied->configure(configuration);
        proxied->setCurrentUser(*client.currentUser());
        return proxied;
    }

    static quint16 backendPort() { return quint16(QUrl(liveConfiguration().serverUrl).port()); }

    // Every field the app's records require of a round, a favourite player
    // and a favourite club at once (each reader passes over the others').
    static QJsonObject requiredFields()
    {
        return { { "title", "Round" }, { "subtitle", "Course" }, { "info", "Monday" },
            { "player_name", "Anna" }, { "playingHCP_UserPref", 999 }, { "handicapIndex1", 12 },
            { "handicapIndex2", 4 }, { "deductionIndex", 1 }, { "handicap", 12.4 },
            { "playingHCP_Calculated", 13.9 }, { "club_id", SyncObjects::pointer("golf_clubs", "c1") } };
    }

    // Answers to a find of the user's objects that cannot be read whole,
    // around the ids of objects that do exist (all but the last listed
    // properly, so a reader that drops the broken entries takes the last
    // for deleted).
    static std::vector<std::pair<const char *, QByteArray>> unreadableLists(const QStringList &ids)
    {
        const QString when = QStringLiteral("2026-05-04T09:00:00.000Z");
        const auto list = [&](const QJsonValue &last) {
            QJsonArray results;
            for (const QString &id : ids.mid(0, ids.size() - 1)) {
                QJsonObject entry = requiredFields();
                entry.insert("objectId", id);
                entry.insert("updatedAt", when);
                results.append(entry);
            }
            results.append(last);
            return QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact);
        };
        return {
            { "no list", R"({"results":{"objectId":"x"}})" },
            { "no results at all", "{}" },
            { "an entry without an update time", list(QJsonObject { { "objectId", ids.last() } }) },
            { "an update time of the wrong type",
                list(QJsonObject { { "objectId", ids.last() }, { "updatedAt", 12 } }) },
            { "an entry that is no object", list(QStringLiteral("text")) },
            { "an entry without an id", list(QJsonObject { { "updatedAt", when } }) },
            { "an id of the wrong type", list(QJsonObject { { "objectId", 5 }, { "updatedAt", when } }) },
            // Good ids, newer than anything here, fields that are not what
            // they say (for rounds, players and clubs alike): read as blanks,
            // they would overwrite every name, title and handicap.
            { "texts of the wrong type",
                everyEntry(ids,
                    { { "player_name", 42 }, { "title", true }, { "subtitle", 3 }, { "club_id", "c1" } }) },
            { "numbers and dates of the wrong type",
                everyEntry(ids,
                    { { "handicap", "12.4" }, { "handicapIndex1", QJsonArray { 3 } },
                        { "addedDate", 20260504 }, { "club_id", QJsonObject { { "objectId", 7 } } } }) },
            // The same with fields left out or null: a name, title or
            // handicap read as empty would blank them just the same.
            { "names, titles and clubs missing", everyEntry(ids, {}, { "player_name", "title", "club_id" }) },
            { "numbers, texts and clubs null",
                everyEntry(ids,
                    { { "handicap", QJsonValue::Null }, { "handicapIndex1", QJsonValue::Null },
                        { "subtitle", QJsonValue::Null }, { "info", QJsonValue::Null },
                        { "club_id", QJsonValue::Null } }) },
        };
    }

    // An answer listing every id as updated after anything here, each
    // entry with the required fields changed by `fields`, less `leftOut`.
    static QByteArray everyEntry(
        const QStringList &ids, const QJsonObject &fields, const QStringList &leftOut = {})
    {
        QJsonArray results;
        for (const QString &id : ids) {
            QJsonObject entry = requiredFields();
            for (auto it = fields.begin(); it != fields.end(); ++it)
                entry.insert(it.key(), it.value());
            for (const QString &key : leftOut)
                entry.remove(key);
            entry.insert("objectId", id);
            entry.insert("updatedAt", QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs));
            results.append(entry);
        }
        return QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact);
    }

    // Makes the proxy answer every find of `className` with `body`.
    static void answerFinds(DelayingProxy &proxy, const QString &className, const QByteArray &body)
    {
        proxy.setAnswer([path = ("classes/" + className).toUtf8(), body](
                            const QByteArray &line) -> std::optional<QByteArray> {
            if (line.startsWith("GET") && line.contains(path))
                return body;
            return std::nullopt;
        });
    }

    static QString sampleDirectory()
    {
        return TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory");
    }

    // Puts the loopback directory's sample clubs into the backend, as the
    // run command's backend has them.
    static void seedSampleDirectory()
    {
        // Under the backend's seeding lock, as the run command seeds: test
        // programs share one backend, and two seedings at once could both
        // add a club.
        const QString config = ParseBackend::shared().configPath();
        QProcess seed;
        seed.start("flock",
            { QStringLiteral("-w"), QStringLiteral("120"),
                QFileInfo(config).dir().filePath(QStringLiteral(".seed.lock")), QStringLiteral("node"),
                TestPaths::toolsDir() + QStringLiteral("/parse-server/seed-directory.js"), config,
                sampleDirectory() });
        ASSERT_TRUE(seed.waitForFinished(180000));
        ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
    }

    // The app's own account service talks to the backend through the proxy,
    // with the launch's synchronisation on, logged in as the account.
    static void useAppThroughProxy(const DelayingProxy &proxy, const Account &account)
    {
        AppConfig::shared().setOverride(SyncSettings::kOnLaunch, "1");
        AppConfig::shared().setOverride(ParseSettings::kServerUrl,
            QStringLiteral("http://127.0.0.1:%1%2")
                .arg(proxy.port())
                .arg(QUrl(liveConfiguration().serverUrl).path()));
        ASSERT_TRUE(logIn(account.address, account.password).success);
    }

    // Runs the work on a worker thread while this (main) thread serves the
    // main queue, as the app's executor does.
    static void onWorker(const std::function<void()> &work)
    {
        std::atomic<bool> done { false };
        std::thread worker([&] {
            work();
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done.load(); }, 120000));
        worker.join();
        QCoreApplication::processEvents();
    }

    // The club of the loopback directory with that web-service id, as the
    // club screen downloads it: its logo (kept in the record, as the screen
    // does once it showed it), the club, then the course choice that fetches
    // each course's files. The club's courses, or none.
    static ZRDataItem::Ptr downloadFromDirectory(const LoopbackServer &directory, const QString &webId)
    {
        AppConfig::shared().setOverride(DirectorySettings::kBaseUrl, directory.baseUrl() + "/directory/");
        ZRDataItem::Ptr courses;
        onWorker([&] {
            const ZRDataItem::Ptr found = ServerRequest::sharedInstanceOf().getListOfClubsByID(webId, 1);
            ASSERT_TRUE(found && found->numberOfChilds() == 1);
            const ZRDataItem::Ptr club = found->childrenAtIndex(0);
            const QString logo = club->stringProperty("thumbnail");
            const QByteArray picture = ClubPictures::fetch(logo, StopToken());
            if (!picture.isEmpty()) {
                club->addStringProperty("thumbnailURL", logo);
                club->addObjectProperty("thumbnail", picture);
            }
            courses = ClubDownloader::download(club, 1, StopToken());
            ASSERT_TRUE(courses);
            EXPECT_TRUE(CourseFilesService::downloadPlaces(courses, StopToken()).complete);
        });
        return courses;
    }

    // A run of the helper program (pinlore_sync_helper): the launch's
    // synchronisation in a process of its own, which a test can kill.
    struct Run
    {
        bool killed = false;
        QByteArray said;
    };

    // One launch of the helper: the home it runs in, the proxy it talks
    // through and the session it uses; with `killAt`, killed as the first
    // request it holds true for arrives (`killAt` sees every request the
    // helper sends, in turn, numbered from 1 for this launch).
    struct Launch
    {
        QString root;
        DelayingProxy *proxy;
        ParseUser user;
        std::function<bool(const QByteArray &line, int number)> killAt = {};
    };

    // The launches' synchronisations at the same moment, each in a helper
    // process of its own; each run once the server acted on all it sent.
    static std::vector<Run> runAtOnce(const std::vector<Launch> &launches)
    {
        std::vector<std::unique_ptr<QProcess>> helpers;
        std::vector<std::unique_ptr<std::atomic<qint64>>> pids;
        std::vector<std::unique_ptr<std::atomic<bool>>> killed;
        for (const Launch &launch : launches) {
            auto helper = std::make_unique<QProcess>();
            helper->setProgram(TestPaths::syncHelperProgram());
            helper->setArguments({ launch.root });
            helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            const ParseBackend &backend = ParseBackend::shared();
            environment.insert("PINLORE_BACKEND_APPLICATION_ID", backend.applicationId());
            environment.insert("PINLORE_BACKEND_CLIENT_KEY", backend.clientKey());
            environment.insert("PINLORE_BACKEND_SERVER_URL",
                QStringLiteral("http://127.0.0.1:%1%2")
                    .arg(launch.proxy->port())
                    .arg(QUrl(backend.serverUrl()).path()));
            environment.insert("PINLORE_SYNC_USER_ID", launch.user.objectId);
            environment.insert("PINLORE_SYNC_SESSION_TOKEN", launch.user.sessionToken);
            environment.insert("XDG_RUNTIME_DIR", launch.root);
            helper->setProcessEnvironment(environment);
            pids.push_back(std::make_unique<std::atomic<qint64>>(0));
            killed.push_back(std::make_unique<std::atomic<bool>>(false));
            const int before = launch.proxy->arrived();
            launch.proxy->setOnArrival([killAt = launch.killAt, before, pid = pids.back().get(),
                                           done = killed.back().get()](const QByteArray &line, int number) {
                const bool killNow = killAt && killAt(line, number - before);
                if (killNow && *pid > 0 && !*done && ::kill(pid_t(pid->load()), SIGKILL) == 0)
                    *done = true;
            });
            helpers.push_back(std::move(helper));
        }
        for (size_t n = 0; n < helpers.size(); ++n) {
            helpers[n]->start();
            EXPECT_TRUE(helpers[n]->waitForStarted(10000));
            *pids[n] = helpers[n]->processId();
        }
        std::vector<Run> runs;
        for (size_t n = 0; n < helpers.size(); ++n) {
            EXPECT_TRUE(helpers[n]->waitForFinished(240000)) << "a synchronisation did not end";
            // The next launch comes after the server acted on all the child sent.
            EXPECT_TRUE(launches[n].proxy->waitUntilServed(std::chrono::seconds(60)));
            launches[n].proxy->setOnArrival({});
            runs.push_back({ killed[n]->load(), helpers[n]->readAllStandardOutput() });
        }
        return runs;
    }

    // One launch's synchronisation in the helper in this test's home.
    Run runHelper(DelayingProxy &proxy, const ParseUser &user,
        const std::function<bool(const QByteArray &line, int number)> &killAt = {})
    {
        return runAtOnce({ { root(), &proxy, user, killAt } }).front();
    }

    // A club of the backend's directory, as an administrator seeds it: a
    // web-service id (random unless given), a picture, one course with one
    // active tee of two holes (stored out of order) and the GPS points of
    // one hole.
    struct Club
    {
        QString webtoolId;
        QString id;
        QString courseId;
        QByteArray picture;
    };
    static Club seedClub(const QString &name, const QString &webtoolId = QString())
    {
        ParseClient &admin = administrator();
        const auto create = [&](const QString &className, const QJsonObject &fields) {
            const ParseReply reply = admin.request("POST", "classes/" + className, {}, fields, false);
            EXPECT_TRUE(reply.ok()) << className.toStdString() << ": " << reply.error.message.toStdString();
            return reply.object.value("objectId").toString();
        };
        Club club;
        club.webtoolId = webtoolId.isEmpty()
            ? QString::number(QRandomGenerator::global()->bounded(100000, 999999))
            : webtoolId;
        club.picture = QByteArray("\xff\xd8\xff\xe0 picture of ") + name.toUtf8();
        const ParseReply picture = admin.uploadFile("logo.jpg", club.picture, "image/jpeg");
        EXPECT_TRUE(picture.ok()) << picture.error.message.toStdString();
        club.id = create("golf_clubs",
            { { "full_official_name", name }, { "webtool_club_id", club.webtoolId },
                { "city_town", "Brighton" },
                { "club_location", QJsonObject { { "latitude", 50.8 }, { "longitude", -0.1 } } },
                { "thumbnail",
                    QJsonObject {
                        { "__type", "File" }, { "name", picture.object.value("name").toString() } } } });
        club.courseId = create("golf_courses",
            { { "golf_clubs_id", SyncObjects::pointer("golf_clubs", club.id) }, { "name", name + " Links" },
                { "long_name", name + " Links Course" }, { "scorecard_active", true }, { "gps_active", true },
                { "measured_in", "meter" } });
        const QString colour = create("golf_courses_properties_colours", { { "colour", "yellow" } });
        const QString property = create("golf_courses_properties",
            { { "property", "Men" },
                { "golf_courses_properties_colour_id",
                    SyncObjects::pointer("golf_courses_properties_colours", colour) } });
        const QString tee = create("golf_courses_data",
            { { "golf_courses_id", SyncObjects::pointer("golf_courses", club.courseId) }, { "active", 1 },
                { "slope_rating", 125 }, { "course_rating", 71.2 },
                { "golf_courses_properties_id",
                    SyncObjects::pointer("golf_courses_properties", property) } });
        for (int number : { 2, 1 })
            create("golf_courses_holes",
                { { "golf_courses_data_id", SyncObjects::pointer("golf_courses_data", tee) },
                    { "number", number }, { "meter", 300 + number }, { "par", 4 }, { "hcp", number } });
        create("golf_courses_holes_gps",
            { { "golf_courses_id", SyncObjects::pointer("golf_courses", club.courseId) }, { "number", 1 },
                { "gps_front", QJsonObject { { "latitude", 50.81 }, { "longitude", -0.11 } } },
                { "gps_center", QJsonObject { { "latitude", 50.82 }, { "longitude", -0.12 } } },
                { "gps_back", QJsonObject { { "latitude", 50.83 }, { "longitude", -0.13 } } } });
        return club;
    }

    // The archive record of a round archived at `added` and not synchronised
    // yet, as archiving makes it.
    static ZRDataItem::Ptr newArchiveRecord(
        const QString &title, const QString &archiveId, const QDateTime &added)
    {
        auto record = ZRDataItem::create();
        record->addStringProperty("title", title);
        record->addStringProperty("subtitle", "Championship");
        record->addStringProperty("info", added.toString(Qt::ISODate));
        record->addStringProperty("$scorecardImageId$", archiveId);
        record->addDateProperty("$addedDate$", added);
        record->addStringProperty("ObjectId", "0");
        record->addDateProperty("UpdateDate", added);
        return record;
    }

    static ZRDataItem::Ptr stored(const QString &list)
    {
        const ZRDataItem::Ptr item = ZRDataItem::load(list, QStringLiteral("data"));
        return item ? item : ZRDataItem::create();
    }

    QTemporaryDir m_deviceA;
    QTemporaryDir m_deviceB;
};
