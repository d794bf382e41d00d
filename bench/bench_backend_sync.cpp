// Synchronising 500 rounds and 200 favourites with the loopback backend, first (cold) and with nothing changed (warm); goal: nothing changed < 1 s.
//
// Synchronising a round archive of 500 rounds (four files each) and 200
// favourites (180 players, 20 clubs of the backend's directory) with the
// account backend on loopback (parse-server on PostgreSQL): the first
// synchronisation, which uploads everything, then a synchronisation with
// nothing changed, which must stay under a second. Each round's files go
// up once: a benchmark reports an error when the first synchronisation did
// not upload exactly four files per round, or a later one moved anything.

#include "AppConfig.h"
#include "BackendSync.h"
#include "BenchSummary.h"
#include "ParseBackend.h"
#include "ParseConfiguration.h"
#include "SCArchiveFiles.h"
#include "Sandbox.h"
#include "SyncObjects.h"
#include "ZRDataItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRounds = 500;
constexpr int kPlayers = 180;
constexpr int kClubs = 20;

std::unique_ptr<ParseClient> g_client;

void configureAdministrator(ParseClient &client)
{
    const ParseBackend &backend = ParseBackend::shared();
    client.configure({ backend.applicationId(), backend.clientKey(), backend.serverUrl() });
    client.setAdministrativeKey(backend.masterKey());
}

QString create(ParseClient &client, const QString &className, const QJsonObject &fields)
{
    return client.request("POST", "classes/" + className, {}, fields, false)
        .object.value("objectId")
        .toString();
}

// The archive, the favourite players and clubs of a golfer who has played
// for years: every list saved once, as the stores would have left it.
bool seedDevice()
{
    const QDateTime start = QDateTime::fromString("2020-03-01T10:00:00Z", Qt::ISODate);
    auto archive = ZRDataItem::create();
    const QByteArray picture(30000, 'p');
    for (int i = 0; i < kRounds; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        for (const QString &type : SyncObjects::archiveFileTypes()) {
            QFile file(SCArchiveFiles::path(id, "." + type));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(type == "png" ? picture : QByteArray(3000, type.at(0).toLatin1()));
        }
        auto record = ZRDataItem::create();
        const QDateTime added = start.addDays(i);
        record->addStringProperty("title", QString("Club %1").arg(i % 40));
        record->addStringProperty("subtitle", "Championship Course");
        record->addStringProperty("info", added.toString(Qt::ISODate));
        record->addStringProperty("$scorecardImageId$", id);
        record->addDateProperty("$addedDate$", added);
        record->addStringProperty("ObjectId", "0");
        record->addDateProperty("UpdateDate", added);
        archive->addChild(record, 0);
    }
    auto players = ZRDataItem::create();
    for (int i = 0; i < kPlayers; ++i) {
        auto player = ZRDataItem::create();
        player->addStringProperty("name", QString("Player %1").arg(i, 3, 10, QChar('0')));
        player->addDoubleProperty("$handicap$", 5 + i % 30 + 0.4);
        player->addIntegerProperty("$handicapIndex1$", i % 5);
        player->addIntegerProperty("$playingHCP_UserPref$", 999);
        players->addChild(player);
    }
    // The clubs as the directory downloaded them, each known to the
    // backend's directory by its web-service id.
    ParseClient admin;
    configureAdministrator(admin);
    auto clubs = ZRDataItem::create();
    for (int i = 0; i < kClubs; ++i) {
        const QString webtoolId = QString::number(900000 + i);
        const QString name = QString("Bench Club %1").arg(i);
        const QString clubId = create(
            admin, "golf_clubs", { { "full_official_name", name }, { "webtool_club_id", webtoolId } });
        const QString courseId = create(admin, "golf_courses",
            { { "golf_clubs_id", SyncObjects::pointer("golf_clubs", clubId) }, { "name", name + " Course" },
                { "scorecard_active", true }, { "gps_active", true } });
        if (clubId.isEmpty() || courseId.isEmpty())
            return false;
        auto club = ZRDataItem::create();
        club->addStringProperty("id", webtoolId);
        club->addStringProperty("full_official_name", name);
        clubs->addChild(club);
    }
    return archive->save("gameArchive") && players->save("favoredPeoples") && clubs->save("favoredClubs");
}

void BM_FirstSync(benchmark::State &state)
{
    for (auto _ : state) {
        BackendSync sync(*g_client);
        if (!sync.run())
            state.SkipWithError("the first synchronisation failed");
        state.counters["files_uploaded"] = sync.archive().tally().filesUploaded.load();
        state.counters["rounds_created"] = sync.archive().tally().roundsCreated.load();
        if (sync.archive().tally().filesUploaded != 4 * kRounds)
            state.SkipWithError("not every round's four files went up once");
    }
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

void BM_NoChangeSync(benchmark::State &state)
{
    int uploaded = 0;
    int downloaded = 0;
    for (auto _ : state) {
        BackendSync sync(*g_client);
        if (!sync.run())
            state.SkipWithError("the synchronisation failed");
        uploaded += sync.archive().tally().filesUploaded + sync.archive().tally().roundsCreated
            + sync.favourites().tally().playersCreated + sync.favourites().tally().clubsLinked;
        downloaded += sync.archive().tally().roundsDownloaded + sync.favourites().tally().playersDownloaded
            + sync.favourites().tally().clubsDownloaded;
    }
    state.counters["uploads"] = uploaded;
    if (uploaded != 0 || downloaded != 0)
        state.SkipWithError("a synchronisation with nothing changed moved data");
}
BENCHMARK(BM_NoChangeSync)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir sandbox;
    Sandbox::setRoot(sandbox.path());
    Sandbox::createStandardFolders();

    ParseBackend &backend = ParseBackend::shared();
    if (!backend.isRunning()) {
        std::fprintf(stderr, "No account backend: %s\n", qPrintable(backend.error()));
        return 1;
    }
    AppConfig::shared().setOverride(ParseSettings::kApplicationId, backend.applicationId());
    AppConfig::shared().setOverride(ParseSettings::kClientKey, backend.clientKey());
    AppConfig::shared().setOverride(ParseSettings::kServerUrl, backend.serverUrl());
    g_client = std::make_unique<ParseClient>();
    g_client->configure(ParseConfiguration::liveAccount());
    const QString address = ParseBackend::uniqueAddress("bench");
    const ParseReply signUp
        = g_client->signUp({ { "username", address }, { "email", address }, { "password", "fairway-42" } });
    if (!signUp.ok() || !seedDevice()) {
        std::fprintf(
            stderr, "Could not prepare the account and the device: %s\n", qPrintable(signUp.error.message));
        return 1;
    }
    const int result = benchsummary::run(argc, argv,
        { { "first synchronisation, 500 rounds + 200 favourites", { "BM_FirstSync" } },
            { "synchronisation with nothing changed", { "BM_NoChangeSync" }, {}, {}, 1000 } });
    g_client.reset();
    return result;
}
