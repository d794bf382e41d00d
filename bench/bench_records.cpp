// Keyed-archive encode, decode and save+load of ~2,000 records, warm; goal <= 1.0x libplist each, in time and in instructions.
//
// Saving and loading a record tree of about 2,000 records (a big club with
// its courses, tees and holes) as a keyed archive, next to libplist's own
// binary encode and decode of the same tree as a plain property list (numbers
// as numbers). Save and load on both sides write and read a file the same
// way (atomic replacement, then a whole-file read). The ratios are ours over
// libplist's, from the medians of the repetitions, which run in a random
// interleaved order, so load on the machine falls on both sides alike.
//
// Instructions: each side again in a process of this program of its own
// under callgrind (valgrind), which counts the instructions executed inside
// the measured calls alone (five of each, after two to warm up), whatever
// else the machine runs; the same goals on those counts. Without valgrind
// those goals are missed with a note.

#include "BenchSummary.h"
#include "KeyedArchive.h"
#include "NumberText.h"
#include "Sandbox.h"
#include "ZRDataItem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// The tree has 1 club, 20 courses, 20 × 5 = 100 tees and 100 × 18 = 1,800 holes: 1,921 records,
// the "about 2,000".
constexpr int kCourses = 20;
constexpr int kTeesPerCourse = 5;
constexpr int kHoles = 18;

// Builds the whole tree from fixed values, so every call yields equal contents. The hole formulas
// spread their values: hcp (h * 7) % 18 + 1 gives each of 1 to 18 exactly once, because 7 and 18
// share no factor; length for h = 2, t = 1 is 150 + (74 + 11) % 400 = 235.
ZRDataItem::Ptr makeClub()
{
    // Indexed by the tee number t, so it needs at least kTeesPerCourse entries; there are five.
    static const char *colors[] = { "white", "yellow", "blue", "red", "orange" };
    auto club = ZRDataItem::create();
    club->addStringProperty(QStringLiteral("type"), QStringLiteral("club"));
    club->addIntegerProperty(QStringLiteral("id"), 4711);
    club->addStringProperty(QStringLiteral("name"), QStringLiteral("Søndervig Golfklub"));
    club->addStringProperty(QStringLiteral("street"), QStringLiteral("Klitvejen 12"));
    club->addStringProperty(QStringLiteral("city"), QStringLiteral("Ringkøbing"));
    club->addStringProperty(QStringLiteral("zip"), QStringLiteral("6950"));
    club->addStringProperty(QStringLiteral("country"), QStringLiteral("DK"));
    club->addStringProperty(QStringLiteral("phone"), QStringLiteral("+45 97 33 00 00"));
    club->addStringProperty(QStringLiteral("email"), QStringLiteral("info@example.org"));
    club->addStringProperty(QStringLiteral("www"), QStringLiteral("https://example.org/golf"));
    club->addDoubleProperty(QStringLiteral("latitude"), 56.0512345);
    club->addDoubleProperty(QStringLiteral("longitude"), 8.1234567);
    club->addBooleanProperty(QStringLiteral("$favorite$"), true);
    // A fixed instant rather than the current time, so the encoded bytes are the same on every
    // run.
    club->addDateProperty(QStringLiteral("$lastUpdate$"), QDateTime::fromSecsSinceEpoch(1715934615, Qt::UTC));
    // 4,096 bytes that become a data value, both in the archive and in the plain property list.
    club->addObjectProperty(QStringLiteral("logo"), QByteArray(4096, '\x5A'));
    for (int c = 0; c < kCourses; ++c) {
        auto course = ZRDataItem::create();
        course->addStringProperty(QStringLiteral("type"), QStringLiteral("course"));
        course->addIntegerProperty(QStringLiteral("id"), 10000 + c);
        course->addIntegerProperty(QStringLiteral("$clubid$"), 4711);
        course->addStringProperty(QStringLiteral("name"), QStringLiteral("Course %1").arg(c));
        course->addIntegerProperty(QStringLiteral("holes"), kHoles);
        course->addIntegerProperty(QStringLiteral("par"), 72);
        course->addStringProperty(
            QStringLiteral("description"), QStringLiteral("A links course along the dunes, open all year."));
        course->addBooleanProperty(QStringLiteral("isNine"), false);
        for (int t = 0; t < kTeesPerCourse; ++t) {
            auto tee = ZRDataItem::create();
            tee->addStringProperty(QStringLiteral("type"), QStringLiteral("tee"));
            // Stays unique while t stays below 10; for example, c = 3 and t = 2 gives 100032.
            tee->addIntegerProperty(QStringLiteral("id"), 100000 + c * 10 + t);
            tee->addStringProperty(QStringLiteral("color"), QString::fromLatin1(colors[t]));
            // The first three tees are "M" and the last two are "F".
            tee->addStringProperty(
                QStringLiteral("gender"), t < 3 ? QStringLiteral("M") : QStringLiteral("F"));
            tee->addDoubleProperty(QStringLiteral("courseRating"), 71.2 + t * 0.4);
            tee->addIntegerProperty(QStringLiteral("slope"), 120 + t * 3);
            tee->addIntegerProperty(QStringLiteral("par"), 72);
            tee->addIntegerProperty(QStringLiteral("length"), 6100 - t * 250);
            for (int h = 0; h < kHoles; ++h) {
                auto hole = ZRDataItem::create();
                hole->addStringProperty(QStringLiteral("type"), QStringLiteral("hole"));
                hole->addIntegerProperty(QStringLiteral("number"), h + 1);
                hole->addIntegerProperty(QStringLiteral("par"), 3 + (h % 3));
                hole->addIntegerProperty(QStringLiteral("hcp"), (h * 7) % 18 + 1);
                hole->addIntegerProperty(QStringLiteral("length"), 150 + (h * 37 + t * 11) % 400);
                hole->addDoubleProperty(QStringLiteral("greenLat"), 56.05 + h * 0.0013);
                hole->addDoubleProperty(QStringLiteral("greenLon"), 8.12 + h * 0.0017);
                hole->addStringProperty(QStringLiteral("$tee$"), QString::fromLatin1(colors[t]));
                tee->addChild(hole);
            }
            course->addChild(tee);
        }
        club->addChild(course);
    }
    return club;
}

// The same tree as a plain property list: each record a dictionary of its
// properties and its children.
plist_t plainValue(const QVariant &value)
{
    // Maps each property's QVariant type to a libplist node; any type not listed here falls
    // through to a UTF-8 string.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // All four integer types go through toLongLong into an unsigned node; every integer in
        // this tree is non-negative.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        // Dates become reals: whole Unix seconds, since toSecsSinceEpoch drops the milliseconds,
        // shifted by the fixed offset to the reference time that property-list dates count from.
        return plist_new_real(double(value.toDateTime().toSecsSinceEpoch()) - 978307200.0);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

// Builds a new dictionary for each record, holding "ItemElements" and "ItemChildrens", and
// recurses into each child; the tree is four levels deep. The caller owns the result and must
// release it with plist_free.
plist_t plainTree(const ZRDataItem::Ptr &item)
{
    plist_t elements = plist_new_dict();
    // A QVariantMap is sorted by key, so the dictionary's entries are inserted in key order.
    const QVariantMap map = item->getElements();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        plist_dict_set_item(elements, it.key().toUtf8().constData(), plainValue(it.value()));
    plist_t children = plist_new_array();
    for (const auto &child : item->children())
        plist_array_append_item(children, plainTree(child));
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "ItemElements", elements);
    plist_dict_set_item(dict, "ItemChildrens", children);
    return dict;
}

// One for the record itself, plus the counts of its children; for this tree the total is 1,921.
int countRecords(const ZRDataItem::Ptr &item)
{
    int count = 1;
    for (const auto &child : item->children())
        count += countRecords(child);
    return count;
}

// A function-local static, so the tree is built on the first call only and then shared by every
// benchmark and every counted operation.
const ZRDataItem::Ptr &club()
{
    static const ZRDataItem::Ptr tree = makeClub();
    return tree;
}

// A new archiver on each call. The root key must match the one that decodeRootObject is given
// below.
QByteArray archiveBytes()
{
    KeyedArchiver archiver;
    archiver.encodeRootObject("211067", club().get());
    return archiver.finish();
}

void BM_ArchiveEncode(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes = archiveBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Both counters are filled after the loop, which costs one extra encode outside the measured
    // iterations.
    state.counters["records"] = countRecords(club());
    state.counters["bytes"] = double(archiveBytes().size());
}
BENCHMARK(BM_ArchiveEncode)->Unit(benchmark::kMillisecond);

void BM_LibplistToBin(benchmark::State &state)
{
    // The plain tree is built once before the loop, so only the binary encode is timed.
    plist_t tree = plainTree(club());
    uint32_t size = 0;
    for (auto _ : state) {
        char *bytes = nullptr;
        plist_to_bin(tree, &bytes, &size);
        benchmark::DoNotOptimize(bytes);
        // Each buffer is freed inside the loop, so memory does not grow across iterations; size
        // keeps the last encode's length for the counter.
        free(bytes);
    }
    state.counters["bytes"] = double(size);
    plist_free(tree);
}
BENCHMARK(BM_LibplistToBin)->Unit(benchmark::kMillisecond);

void BM_ArchiveDecode(benchmark::State &state)
{
    // Encoded once, before the loop; each iteration decodes the same bytes.
    const QByteArray bytes = archiveBytes();
    for (auto _ : state) {
        KeyedUnarchiver unarchiver(bytes);
        auto root = unarchiver.decodeRootObject("211067");
        if (!root)
            state.SkipWithError("the archive did not decode");
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_ArchiveDecode)->Unit(benchmark::kMillisecond);

void BM_LibplistFromBin(benchmark::State &state)
{
    // The tree is encoded once and freed before the loop starts, so only plist_from_bin and
    // plist_free are timed; raw is freed after the loop.
    plist_t tree = plainTree(club());
    char *raw = nullptr;
    uint32_t size = 0;
    plist_to_bin(tree, &raw, &size);
    plist_free(tree);
    for (auto _ : state) {
        plist_t parsed = nullptr;
        plist_from_bin(raw, size, &parsed);
        benchmark::DoNotOptimize(parsed);
        plist_free(parsed);
    }
    free(raw);
}
BENCHMARK(BM_LibplistFromBin)->Unit(benchmark::kMillisecond);

// The whole path a store takes: encode and write atomically, read and decode.
void BM_RecordSave(benchmark::State &state)
{
    for (auto _ : state) {
        // Every iteration overwrites the same record name, which lies under the sandbox root that
        // main sets.
        if (!club()->save(QStringLiteral("club-bench")))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_RecordSave)->Unit(benchmark::kMillisecond);

void BM_RecordLoad(benchmark::State &state)
{
    // One save before the loop, so that the timed loads find a file.
    club()->save(QStringLiteral("club-bench"));
    for (auto _ : state) {
        auto loaded = ZRDataItem::load(QStringLiteral("club-bench"));
        if (!loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.get());
    }
}
BENCHMARK(BM_RecordLoad)->Unit(benchmark::kMillisecond);

// The baseline of save and load: libplist's bytes written and read the way
// a record file is.
void BM_LibplistSave(benchmark::State &state)
{
    plist_t tree = plainTree(club());
    const QString path = Sandbox::documents() + QStringLiteral("/data/club-libplist.plist");
    for (auto _ : state) {
        char *bytes = nullptr;
        uint32_t size = 0;
        plist_to_bin(tree, &bytes, &size);
        // QSaveFile writes to a temporary file and replaces the target only on commit, the atomic
        // replacement the record path uses. A failed open, a short write or a failed commit each
        // mark the benchmark as failed.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes, size) != qint64(size) || !file.commit())
            state.SkipWithError("save failed");
        free(bytes);
    }
    plist_free(tree);
}
BENCHMARK(BM_LibplistSave)->Unit(benchmark::kMillisecond);

void BM_LibplistLoad(benchmark::State &state)
{
    const QString path = Sandbox::documents() + QStringLiteral("/data/club-libplist.plist");
    {
        plist_t tree = plainTree(club());
        char *bytes = nullptr;
        uint32_t size = 0;
        plist_to_bin(tree, &bytes, &size);
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes, size);
        file.commit();
        free(bytes);
        plist_free(tree);
    }
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("load failed");
        const QByteArray bytes = file.readAll();
        plist_t parsed = nullptr;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
        benchmark::DoNotOptimize(parsed);
        plist_free(parsed);
    }
}
BENCHMARK(BM_LibplistLoad)->Unit(benchmark::kMillisecond);

// ---- instructions ----

// Each side's work once, as the benchmarks above time it.
const std::map<std::string, std::function<void()>> &operations()
{
    // Keyed by the names passed as --count-instructions=. The static locals inside the lambdas do
    // their setup (tree or bytes) on the first call, which runCountChild makes as a warm-up,
    // outside the counted region.
    static const std::map<std::string, std::function<void()>> ops {
        { "archive-encode", [] { benchmark::DoNotOptimize(archiveBytes().size()); } },
        { "libplist-encode",
            [] {
                static plist_t tree = plainTree(club());
                char *bytes = nullptr;
                uint32_t size = 0;
                plist_to_bin(tree, &bytes, &size);
                free(bytes);
            } },
        { "archive-decode",
            [] {
                static const QByteArray bytes = archiveBytes();
                KeyedUnarchiver unarchiver(bytes);
                benchmark::DoNotOptimize(unarchiver.decodeRootObject("211067").get());
            } },
        { "libplist-decode",
            [] {
                // The bytes are made once, by the same steps as the libplist encode, then copied
                // into a QByteArray so the malloc'd buffer can be freed at once.
                static const QByteArray bytes = [] {
                    // The bytes the libplist encode above makes.
                    plist_t tree = plainTree(club());
                    char *raw = nullptr;
                    uint32_t size = 0;
                    plist_to_bin(tree, &raw, &size);
                    QByteArray copy(raw, qsizetype(size));
                    free(raw);
                    plist_free(tree);
                    return copy;
                }();
                plist_t parsed = nullptr;
                plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
                plist_free(parsed);
            } },
        { "archive-save-load",
            [] {
                // Save and load in one operation, matching BM_RecordSave plus BM_RecordLoad, which
                // the summary judges as one pair.
                club()->save(QStringLiteral("club-bench"));
                benchmark::DoNotOptimize(ZRDataItem::load(QStringLiteral("club-bench")).get());
            } },
        { "libplist-save-load",
            [] {
                // The file is written atomically and read back whole, the same way BM_LibplistSave
                // and BM_LibplistLoad handle it.
                static plist_t tree = plainTree(club());
                const QString path = Sandbox::documents() + QStringLiteral("/data/club-libplist.plist");
                char *bytes = nullptr;
                uint32_t size = 0;
                plist_to_bin(tree, &bytes, &size);
                QSaveFile out(path);
                if (out.open(QIODevice::WriteOnly))
                    out.write(bytes, size);
                out.commit();
                free(bytes);
                QFile in(path);
                in.open(QIODevice::ReadOnly);
                const QByteArray read = in.readAll();
                plist_t parsed = nullptr;
                plist_from_bin(read.constData(), uint32_t(read.size()), &parsed);
                plist_free(parsed);
            } },
    };
    return ops;
}

// The number of counted runs, and so the divisor that turns callgrind's total into the cost of one
// run.
constexpr int kCountedRuns = 5;

// What callgrind counts (--toggle-collect): the runs of one operation.
[[gnu::noinline]] void countedRuns(const std::function<void()> &operation)
{
    // noinline keeps this a function of its own that --toggle-collect can match by name; only the
    // instructions executed inside it are counted.
    for (int n = 0; n < kCountedRuns; ++n)
        operation();
}

// The child's path: an unknown name exits with 1, which the parent reports as a failed count. Two
// uncounted runs fill the statics and warm the caches before the counted runs.
int runCountChild(const std::string &name)
{
    const auto found = operations().find(name);
    if (found == operations().end())
        return 1;
    found->second();
    found->second();
    countedRuns(found->second);
    return 0;
}

// The instructions of one run of the operation, from a child under
// callgrind; negative when that could not be counted (and why in *why).
double instructionsOf(const std::string &name, std::string *why)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs this program again through /proc/<pid>/exe with the count option as its only argument,
    // so the child's main takes the counting path. Callgrind's output file goes to /dev/null; its
    // total is read from standard error.
    child.start(QStringLiteral("valgrind"),
        { QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
            QStringLiteral("--toggle-collect=*countedRuns*"), QStringLiteral("/proc/%1/exe").arg(QCoreApplication::applicationPid()),
            QStringLiteral("--count-instructions=%1").arg(QString::fromStdString(name)) });
    if (!child.waitForStarted(10000)) {
        *why = "valgrind could not be started (install valgrind)";
        return -1;
    }
    // Up to ten minutes; a non-zero exit code from the child or from valgrind also counts as a
    // failure.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        *why = "the counting process failed";
        return -1;
    }
    const QRegularExpression collected(QStringLiteral("Collected : (\\d+)"));
    const auto match = collected.match(QString::fromLocal8Bit(child.readAllStandardError()));
    if (!match.hasMatch()) {
        *why = "callgrind gave no count";
        return -1;
    }
    // The total divided by the number of counted runs; for example, "Collected : 250000000" gives
    // 50,000,000 a run, printed as 50.0 millions.
    return match.captured(1).toDouble() / kCountedRuns;
}

// Our side is counted first; the baseline is counted only if ours succeeded, so why holds the
// first failure.
void judgeInstructions(const std::string &what, const std::string &ours, const std::string &theirs)
{
    std::string why;
    const double project = instructionsOf(ours, &why);
    const double baseline = project < 0 ? -1 : instructionsOf(theirs, &why);
    if (project < 0 || baseline < 0) {
        // A failure still prints a summary line, with dashes in the number columns and "no" for
        // the goal.
        std::printf("BENCH_SUMMARY\t%s\terror: %s\t-\t-\t-\t-\tno\n", what.c_str(), why.c_str());
        std::fflush(stdout);
        return;
    }
    // Millions of instructions, in the table's number column.
    benchsummary::printSummaryLine(what, project / 1e6, "libplist (millions of instructions)", baseline / 1e6,
        "ratio <= 1.000", project <= baseline);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The sandbox is set up before the count check, because the child's save-and-load operations
    // write under it as well.
    QTemporaryDir sandbox;
    Sandbox::setRoot(sandbox.path());
    Sandbox::createStandardFolders();
    const std::string countOption = "--count-instructions=";
    // rfind(option, 0) == 0 is a prefix test; only a process started with exactly this one
    // argument counts instructions instead of running the benchmarks.
    if (argc == 2 && std::string(argv[1]).rfind(countOption, 0) == 0)
        return runCountChild(std::string(argv[1]).substr(countOption.size()));

    const std::string libplist = "libplist binary plist of the same tree";
    // Goal: no slower than libplist, each way.
    const int result = benchsummary::run(argc, argv,
        { { "keyed archive encode", { "BM_ArchiveEncode" }, { "BM_LibplistToBin" }, libplist, 0, 1.0 },
            { "keyed archive decode", { "BM_ArchiveDecode" }, { "BM_LibplistFromBin" }, libplist, 0, 1.0 },
            { "record save+load (file I/O on both sides)", { "BM_RecordSave", "BM_RecordLoad" },
                { "BM_LibplistSave", "BM_LibplistLoad" }, libplist + ", written and read alike", 0, 1.0 } },
        9, true);
    // A run that chose some benchmarks is not judged on the rest.
    for (int n = 1; n < argc; ++n) {
        // Any argument that starts with --benchmark_filter skips the instruction counts and
        // returns the timing result alone.
        if (std::string(argv[n]).rfind("--benchmark_filter", 0) == 0)
            return result;
    }
    // Each count starts its own child processes one after the other, so these three calls run
    // after all timed benchmarks have finished.
    judgeInstructions("keyed archive encode, instructions (millions)", "archive-encode", "libplist-encode");
    judgeInstructions("keyed archive decode, instructions (millions)", "archive-decode", "libplist-decode");
    judgeInstructions(
        "record save+load, instructions (millions)", "archive-save-load", "libplist-save-load");
    return result;
}
