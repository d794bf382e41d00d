// Synchronising 10, 100 and 500 rounds (and 0.4 favourites per round) with a loopback backend of its own, first (cold) and with nothing changed (warm); a goal per size: first < 1 s + 60 ms per round, nothing changed < 100 ms + 1.8 ms per round (500 rounds: < 1 s).
//
// Synchronising a round archive of 10, 100 and 500 rounds (four files
// each) and favourites in proportion (at 500 rounds: 180 players and 20
// clubs of the backend's directory) with an account backend on loopback
// that this program starts for itself (parse-server on PostgreSQL; never a
// test run's, which the tests keep busy): the first synchronisation, which
// uploads everything, then a synchronisation with nothing changed. Each size is a
// golfer of its own: an account and a device folder. Each size has its
// goal: a fixed part (the account's look-up, one query per list) and a
// part per round. The first synchronisation under 1 s + 60 ms per round,
// one with nothing changed under 100 ms + 1.8 ms per round (at 500 rounds,
// under a second, as before). Each
// round's files go up once: a benchmark reports an error when the first
// synchronisation did not upload exactly four files per round, or a later
// one moved anything.

#include "AppConfig.h"
#include "BackendSync.h"
#include "BenchSummary.h"
#include "ParseBackend.h"
#include "ParseConfiguration.h"
#include "SCArchiveFiles.h"
#include "Sandbox.h"
#include "SyncAccount.h"
#include "SyncObjects.h"
#include "UserDefaults.h"
#include "ZRDataItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = { 10, 100, 500 };
// Goals: a fixed part and a part per round.
constexpr double kFirstFixedMs = 1000;
constexpr double kFirstMsPerRound = 60;
constexpr double kNoChangeFixedMs = 100;
constexpr double kNoChangeMsPerRound = 1.8;

// Favourites in proportion to the rounds: 180 players and 20 clubs at 500.
int playersFor(int rounds)
{
    return rounds * 9 / 25;
}
int clubsFor(int rounds)
{
    return std::max(1, rounds / 25);
}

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
bool seedDevice(int rounds)
{
    const int playerCount = playersFor(rounds);
    const int clubCount = clubsFor(rounds);
    const QDateTime start = QDateTime::fromString("2020-03-01T10:00:00Z", Qt::ISODate);
    auto archive = ZRDataItem::create();
    const QByteArray picture(30000, 'p');
    for (int i = 0; i < rounds; ++i) {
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
    for (int i = 0; i < playerCount; ++i) {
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
    for (int i = 0; i < clubCount; ++i) {
        // Web-service ids of this size's golfer alone.
        const QString webtoolId = QString::number(900000 + rounds * 100 + i);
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

// A golfer: an account of its own and the device folder it synchronises.
struct Golfer
{
    QTemporaryDir home;
    std::unique_ptr<ParseClient> client = std::make_unique<ParseClient>();
    bool synchronised = false;
    QString error;
};
std::map<int, std::unique_ptr<Golfer>> g_golfers;

// The golfer with `rounds` rounds, made on first use; its folder becomes
// the device's.
Golfer &golferWith(int rounds)
{
    std::unique_ptr<Golfer> &golfer = g_golfers[rounds];
    const bool made = !golfer;
    if (made)
        golfer = std::make_unique<Golfer>();
    Sandbox::setRoot(golfer->home.path());
    // The app's defaults stay those of the first folder; the lists now at
    // hand belong to this golfer (the next synchronisation claims them).
    UserDefaults::standard().removeObjectForKey(SyncAccount::kOwnerKey);
    if (!made)
        return *golfer;
    Sandbox::createStandardFolders();
    golfer->client->configure(ParseConfiguration::liveAccount());
    const QString address = ParseBackend::uniqueAddress("bench");
    const ParseReply signUp = golfer->client->signUp(
        { { "username", address }, { "email", address }, { "password", "fairway-42" } });
    if (!signUp.ok())
        golfer->error = "could not sign up: " + signUp.error.message;
    else if (!seedDevice(rounds))
        golfer->error = "could not prepare the device";
    return *golfer;
}

void BM_FirstSync(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Golfer &golfer = golferWith(rounds);
        if (!golfer.error.isEmpty()) {
            state.SkipWithError(qPrintable(golfer.error));
            break;
        }
        state.ResumeTiming();
        BackendSync sync(*golfer.client);
        golfer.synchronised = sync.run();
        if (!golfer.synchronised)
            state.SkipWithError("the first synchronisation failed");
        state.counters["files_uploaded"] = sync.archive().tally().filesUploaded.load();
        state.counters["rounds_created"] = sync.archive().tally().roundsCreated.load();
        if (sync.archive().tally().filesUploaded != 4 * rounds)
            state.SkipWithError("not every round's four files went up once");
    }
}
BENCHMARK(BM_FirstSync)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

void BM_NoChangeSync(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    Golfer &golfer = golferWith(rounds);
    // Run alone (filtered), the first synchronisation comes first, untimed.
    if (golfer.error.isEmpty() && !golfer.synchronised)
        golfer.synchronised = BackendSync(*golfer.client).run();
    if (!golfer.error.isEmpty() || !golfer.synchronised) {
        state.SkipWithError("no first synchronisation to start from");
        for (auto _ : state) { }
        return;
    }
    int uploaded = 0;
    int downloaded = 0;
    for (auto _ : state) {
        BackendSync sync(*golfer.client);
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
BENCHMARK(BM_NoChangeSync)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

std::string budget(double fixedMs, double perRoundMs)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g ms + %g ms per round", fixedMs, perRoundMs);
    return text;
}

// One goal per size and pass.
std::vector<benchsummary::Goal> goals()
{
    std::vector<benchsummary::Goal> goals;
    for (const int rounds : kSizes) {
        const std::string size = std::to_string(rounds) + " rounds + " + std::to_string(playersFor(rounds))
            + " players + " + std::to_string(clubsFor(rounds)) + " clubs";
        const std::string arg = "/" + std::to_string(rounds);
        goals.push_back({ "first synchronisation, " + size + " (" + budget(kFirstFixedMs, kFirstMsPerRound) + ")",
            { "BM_FirstSync" + arg }, {}, {}, kFirstFixedMs + kFirstMsPerRound * rounds });
        goals.push_back({ "synchronisation with nothing changed, " + size + " ("
                + budget(kNoChangeFixedMs, kNoChangeMsPerRound) + ")",
            { "BM_NoChangeSync" + arg }, {}, {}, kNoChangeFixedMs + kNoChangeMsPerRound * rounds });
    }
    return goals;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir sandbox;
    Sandbox::setRoot(sandbox.path());
    Sandbox::createStandardFolders();

    // A backend of its own: a test run's backend is busy with the tests,
    // and the accounts made here have no business there.
    ParseBackend::useOwn();
    ParseBackend &backend = ParseBackend::shared();
    if (!backend.isRunning()) {
        std::fprintf(stderr, "No account backend: %s\n", qPrintable(backend.error()));
        return 1;
    }
    AppConfig::shared().setOverride(ParseSettings::kApplicationId, backend.applicationId());
    AppConfig::shared().setOverride(ParseSettings::kClientKey, backend.clientKey());
    AppConfig::shared().setOverride(ParseSettings::kServerUrl, backend.serverUrl());
    const int result = benchsummary::run(argc, argv, goals());
    g_golfers.clear();
    return result;
}
