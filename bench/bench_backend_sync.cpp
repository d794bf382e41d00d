// Synchronising 10, 100, 500 and 1,000 rounds (and 0.4 favourites per round) with a loopback backend of its
// own, first (cold) and with nothing changed (warm); a goal per size: first < 1 s + 60 ms per round, nothing
// changed < 100 ms + 1.8 ms per round; and the client's CPU time grows in step with the rounds.
//
// Synchronising a round archive of 10, 100, 500 and 1,000 rounds (four
// files each, the round file a real one: four players, every score of 18
// holes) and favourites in proportion (at 1,000 rounds: 360 players and 40
// clubs of the backend's directory, downloaded from the directory and named
// by the archived rounds) with an account backend on loopback that this
// program starts for itself (parse-server on PostgreSQL; never a test run's,
// which the tests keep busy): the first synchronisation, which uploads
// everything, then a synchronisation with nothing changed. Each first
// synchronisation is a golfer of its own: an account and a device folder,
// three of them for each size. Each size has its goal: a fixed part (the
// account's look-up, one query per list) and a part per round. The first
// synchronisation under 1 s + 60 ms per round, one with nothing changed
// under 100 ms + 1.8 ms per round. The client's CPU time (this process's;
// the backend runs in others) is judged linear: per round added, the step
// from 500 to 1,000 rounds costs at most twice what the step from 10 to 100
// does (medians). Each round's files go up once: a benchmark reports an
// error when the first synchronisation did not upload exactly four files
// per round, or a later one moved anything.
//
// A third case is a home carried to another computer before its first
// synchronisation, whose rounds the backend already holds (the first
// computer sent them): the round archive's synchronisation there reads the
// user's rounds, adopts each (no round made, no file sent again) and brings
// nothing down. Its goal is the first synchronisation's; its client CPU time
// is judged linear the same way. It reports an error when a round was made,
// a file sent or a round not adopted.

#include "AppConfig.h"
#include "ArchiveSync.h"
#include "BackendSync.h"
#include "BenchRound.h"
#include "BenchSummary.h"
#include "ParseBackend.h"
#include "ParseConfiguration.h"
#include "SCArchiveFiles.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SyncAccount.h"
#include "SyncObjects.h"
#include "UserDefaults.h"
#include "ZRDataItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = { 10, 100, 500, 1000 };
// First synchronisations of each size, each a golfer of its own.
constexpr int kFirstSamples = 3;
// Goals: a fixed part and a part per round.
constexpr double kFirstFixedMs = 1000;
constexpr double kFirstMsPerRound = 60;
constexpr double kNoChangeFixedMs = 100;
constexpr double kNoChangeMsPerRound = 1.8;
// Linear: a round added to a large archive costs at most this many times
// what one added to a small archive does.
constexpr double kMaxStepRatio = 2;

// Favourites in proportion to the rounds: 360 players and 40 clubs at 1,000.
int playersFor(int rounds)
{
    return rounds * 9 / 25;
}
int clubsFor(int rounds)
{
    return std::max(1, rounds / 25);
}

// This process's CPU time: the client's, the backend runs in processes of
// its own.
double processCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The client's CPU time of every synchronisation, by pass and size.
std::map<std::string, std::map<int, std::vector<double>>> g_cpuMs;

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

// The round file of a round played to the end: four players, every score
// of 18 holes. Made once, in a sandbox of its own, before the backend's
// settings are set (the round's sandbox drops the shared instances).
ZRDataItem::Ptr playedRound()
{
    static const ZRDataItem::Ptr round = [] {
        BenchRound bench;
        SCRoundDC &game = SCRoundDC::sharedInstanceOf();
        game.startRound();
        for (int hole = 0; hole < 18; ++hole) {
            for (int player = 0; player < BenchRound::kPlayers; ++player)
                game.changeBruttoValue(3 + (hole + player) % 4, player, hole);
        }
        game.flush();
        return ZRDataItem::load(SCRoundDC::kGameFile, QStringLiteral("data"));
    }();
    return round;
}

// Web-service ids of this run's clubs alone: the backend keeps the clubs
// of earlier runs.
QString nextWebtoolId()
{
    static int next = int(QDateTime::currentSecsSinceEpoch() % 100000) * 1000;
    return QString::number(100000000 + next++);
}

// The archive, the favourite players and clubs of a golfer who has played
// for years: every list saved once, as the stores would have left it. The
// clubs were downloaded from the directory (their club files are here) and
// each archived round names one of them.
bool seedDevice(int rounds)
{
    const int playerCount = playersFor(rounds);
    const int clubCount = clubsFor(rounds);
    const QDateTime start = QDateTime::fromString("2020-03-01T10:00:00Z", Qt::ISODate);

    // The clubs as the directory downloaded them, each known to the
    // backend's directory by its web-service id.
    ParseClient admin;
    configureAdministrator(admin);
    auto clubs = ZRDataItem::create();
    QStringList webtoolIds;
    for (int i = 0; i < clubCount; ++i) {
        const QString webtoolId = nextWebtoolId();
        const QString name = QString("Bench Club %1").arg(webtoolId);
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
        auto clubFile = ZRDataItem::create();
        clubFile->addStringProperty("id", webtoolId);
        clubFile->addStringProperty("full_official_name", name);
        if (!clubFile->save("club-" + webtoolId))
            return false;
        webtoolIds << webtoolId;
    }

    const ZRDataItem::Ptr round = playedRound();
    const ZRDataItem::Ptr course
        = round && round->numberOfChilds() > 0 && round->childrenAtIndex(0)->numberOfChilds() > 0
        ? round->childrenAtIndex(0)->childrenAtIndex(0)
        : nullptr;
    if (!course)
        return false;
    round->setFolder(SCArchiveFiles::kFolder);
    auto archive = ZRDataItem::create();
    const QByteArray picture(30000, 'p');
    for (int i = 0; i < rounds; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        course->addStringProperty("$clubid$", webtoolIds.at(i % clubCount));
        if (!round->save(id))
            return false;
        for (const QString &type : SyncObjects::archiveFileTypes()) {
            if (type == "data")
                continue;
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
// Every golfer made, and the last one of each size (the one the
// synchronisations with nothing changed use).
std::vector<std::unique_ptr<Golfer>> g_golfers;
std::map<int, Golfer *> g_lastOfSize;

void moveInto(Golfer &golfer)
{
    Sandbox::setRoot(golfer.home.path());
    // The app's defaults stay those of the first folder; the lists now at
    // hand belong to this golfer (the next synchronisation claims them).
    UserDefaults::standard().removeObjectForKey(SyncAccount::kOwnerKey);
}

// A new golfer with `rounds` rounds; its folder becomes the device's.
Golfer &newGolfer(int rounds)
{
    g_golfers.push_back(std::make_unique<Golfer>());
    Golfer &golfer = *g_golfers.back();
    g_lastOfSize[rounds] = &golfer;
    moveInto(golfer);
    Sandbox::createStandardFolders();
    golfer.client->configure(ParseConfiguration::liveAccount());
    const QString address = ParseBackend::uniqueAddress("bench");
    const ParseReply signUp = golfer.client->signUp(
        { { "username", address }, { "email", address }, { "password", "fairway-42" } });
    if (!signUp.ok())
        golfer.error = "could not sign up: " + signUp.error.message;
    else if (!seedDevice(rounds))
        golfer.error = "could not prepare the device";
    return golfer;
}

// A synchronisation, with its CPU time noted for the pass.
bool timedRun(BackendSync &sync, const std::string &pass, int rounds, benchmark::State &state)
{
    const double before = processCpuMs();
    const bool done = sync.run();
    const double cpuMs = processCpuMs() - before;
    g_cpuMs[pass][rounds].push_back(cpuMs);
    state.counters["client_cpu_ms"] = cpuMs;
    return done;
}

void BM_FirstSync(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Golfer &golfer = newGolfer(rounds);
        if (!golfer.error.isEmpty()) {
            state.SkipWithError(qPrintable(golfer.error));
            break;
        }
        state.ResumeTiming();
        BackendSync sync(*golfer.client);
        golfer.synchronised = timedRun(sync, "first", rounds, state);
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
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kFirstSamples);

// The last golfer of that many rounds, moved into, whose first
// synchronisation has run: run alone (filtered), the first synchronisation
// comes first, untimed. Nullptr, with the benchmark stopped, without one.
Golfer *synchronisedGolfer(int rounds, benchmark::State &state)
{
    Golfer *golfer = g_lastOfSize.count(rounds) ? g_lastOfSize[rounds] : &newGolfer(rounds);
    moveInto(*golfer);
    if (golfer->error.isEmpty() && !golfer->synchronised)
        golfer->synchronised = BackendSync(*golfer->client).run();
    if (!golfer->error.isEmpty() || !golfer->synchronised) {
        state.SkipWithError("no first synchronisation to start from");
        for (auto _ : state) { }
        return nullptr;
    }
    return golfer;
}

void BM_NoChangeSync(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    Golfer *golfer = synchronisedGolfer(rounds, state);
    if (!golfer)
        return;
    int uploaded = 0;
    int downloaded = 0;
    for (auto _ : state) {
        BackendSync sync(*golfer->client);
        if (!timedRun(sync, "nothing changed", rounds, state))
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
BENCHMARK(BM_NoChangeSync)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// A copy of the golfer's home as it was before its first synchronisation:
// every round still to go up.
bool copyHomeBeforeSync(const Golfer &golfer, QTemporaryDir &copy)
{
    if (QProcess::execute("cp", { "-a", golfer.home.path() + "/.", copy.path() }) != 0)
        return false;
    Sandbox::setRoot(copy.path());
    UserDefaults::standard().removeObjectForKey(SyncAccount::kOwnerKey);
    const ZRDataItem::Ptr archive = ZRDataItem::load("gameArchive", "data");
    if (!archive)
        return false;
    for (const ZRDataItem::Ptr &record : archive->children())
        record->addStringProperty("ObjectId", "0");
    return archive->save("gameArchive");
}

void BM_HomeWhoseRoundsAreThere(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    Golfer *golfer = synchronisedGolfer(rounds, state);
    if (!golfer)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir copy;
        if (!copyHomeBeforeSync(*golfer, copy)) {
            state.SkipWithError("could not copy the home");
            break;
        }
        state.ResumeTiming();
        ArchiveSync sync(*golfer->client);
        const double before = processCpuMs();
        const bool done = sync.uploadPass() && sync.downloadPass();
        const double cpuMs = processCpuMs() - before;
        g_cpuMs["home whose rounds are there"][rounds].push_back(cpuMs);
        state.counters["client_cpu_ms"] = cpuMs;
        if (!done)
            state.SkipWithError("the synchronisation failed");
        const ArchiveSync::Tally &tally = sync.tally();
        state.counters["rounds_adopted"] = tally.roundsAdopted.load();
        if (tally.roundsCreated != 0 || tally.filesUploaded != 0 || tally.roundsAdopted != rounds
            || tally.roundsDownloaded != 0)
            state.SkipWithError("a round was made, sent or taken again, or not adopted");
        state.PauseTiming();
        moveInto(*golfer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HomeWhoseRoundsAreThere)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kFirstSamples);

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
        goals.push_back(
            { "first synchronisation, " + size + " (" + budget(kFirstFixedMs, kFirstMsPerRound) + ")",
                { "BM_FirstSync" + arg }, {}, {}, kFirstFixedMs + kFirstMsPerRound * rounds });
        goals.push_back({ "synchronisation with nothing changed, " + size + " ("
                + budget(kNoChangeFixedMs, kNoChangeMsPerRound) + ")",
            { "BM_NoChangeSync" + arg }, {}, {}, kNoChangeFixedMs + kNoChangeMsPerRound * rounds });
        goals.push_back({ "round archive of a home whose rounds the backend holds, " + std::to_string(rounds)
                + " rounds (" + budget(kFirstFixedMs, kFirstMsPerRound) + ")",
            { "BM_HomeWhoseRoundsAreThere" + arg }, {}, {}, kFirstFixedMs + kFirstMsPerRound * rounds });
    }
    return goals;
}

// The client's CPU time per round added, from 500 to 1,000 rounds against
// from 10 to 100: one line per pass, after the goals of the wall time.
void judgeCpuAsLinear()
{
    for (const auto &[pass, bySize] : g_cpuMs) {
        const auto cpu = [&](int rounds) {
            const auto found = bySize.find(rounds);
            return found == bySize.end() || found->second.empty() ? -1.0
                                                                  : benchsummary::median(found->second);
        };
        const double small = (cpu(100) - cpu(10)) / 90;
        const double large = (cpu(1000) - cpu(500)) / 500;
        if (cpu(10) < 0 || cpu(100) < 0 || cpu(500) < 0 || cpu(1000) < 0)
            continue; // filtered out
        char goal[64];
        std::snprintf(goal, sizeof goal, "ratio <= %g", kMaxStepRatio);
        benchsummary::printSummaryLine(
            "client CPU ms per round of a synchronisation, " + pass + ", from 500 to 1,000 rounds (linear)",
            large, "from 10 to 100 rounds", small, goal, large <= kMaxStepRatio * std::max(small, 0.0));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir sandbox;
    // Before the backend's settings: its sandbox drops the shared instances.
    playedRound();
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
    judgeCpuAsLinear();
    g_lastOfSize.clear();
    g_golfers.clear();
    return result;
}
