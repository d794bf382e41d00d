// Downloading and unpacking the rule-picture archives from the loopback store, warm process; reported beside a plain copy, no goal.
//
// The rule-picture archives from the loopback file store: downloading and
// unpacking both (as the picture queue does after the content arrived),
// beside a plain copy of the same bytes on the same disk.
#include "AppConfig.h"
#include "FirebaseManager.h"
#include "NetworkState.h"
#include "ResourceManager.h"
#include "Sandbox.h"
#include "ShellConfig.h"
#include "ShellServices.h"
#include "SingletonRegistry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString s_baseUrl;

// The plain copy takes the archives from here, a Resources folder beside the benchmark binary's
// own directory, so the baseline reads bytes from the same disk the sandbox writes to.
QString buildResources()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

// Resets every registered singleton before moving the sandbox root, then sets the file store URL
// override before FirebaseManager::configure is called.
void freshSandbox(QTemporaryDir &root)
{
    SingletonRegistry::resetAll();
    Sandbox::setRoot(root.path());
    Sandbox::createStandardFolders();
    NetworkState::setForcedLevel(NetworkState::WiFi);
    AppConfig::shared().setOverride(ShellConfig::kFileStoreUrl, s_baseUrl + QStringLiteral("/storage/"));
    FirebaseManager::shared().configure();
}

void BM_DownloadAndUnpackArchives(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        // Each iteration starts from a new, empty temporary root, which is made and set up outside
        // the measured time.
        state.PauseTiming();
        QTemporaryDir root;
        freshSandbox(root);
        state.ResumeTiming();
        // Both archives, normal then retina, each downloaded and then unpacked before the next one
        // starts.
        for (const QString &name : { ResourceManager::kNormalArchive, ResourceManager::kRetinaArchive }) {
            const std::optional<QString> file = FirebaseManager::shared().downloadRulesImagesNow(name);
            // An archive that did not arrive marks the whole benchmark as failed and skips the
            // other archive of this iteration; the state loop then ends at its next check.
            if (!file) {
                state.SkipWithError("archive not downloaded");
                break;
            }
            // The size is read before unzipAndDeleteFile is called, so the bytes counted are those
            // of the archive that was downloaded.
            bytes += QFileInfo(*file).size();
            ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(*file));
        }
        // The singletons are reset outside the measured time; the temporary root itself is removed
        // when it leaves scope, which is after ResumeTiming.
        state.PauseTiming();
        SingletonRegistry::resetAll();
        state.ResumeTiming();
    }
    // The total over all iterations; the library divides it by the measured time to report a
    // throughput.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DownloadAndUnpackArchives)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh temporary root each iteration matters because QFile::copy does not overwrite a target
// that already exists.
void BM_PlainCopyOfTheSameBytes(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        state.ResumeTiming();
        for (const QString &name : { ResourceManager::kNormalArchive, ResourceManager::kRetinaArchive }) {
            const QString target = root.path() + QLatin1Char('/') + name;
            QFile::copy(buildResources() + QLatin1Char('/') + name, target);
            bytes += QFileInfo(target).size();
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Starts the loopback services, learns their port, runs every benchmark and stops the services
// again; exits with 1 if the services never start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The loopback services over plain HTTP on a free port of 127.0.0.1.
    QProcess server;
    // Port 0 leaves the choice of a free port to the server; the port is read back from the
    // server's first line, taking the text after its first '='.
    server.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/loopback/pinlore-loopback"),
        { QStringLiteral("--port"), QStringLiteral("0") });
    // Both waits are needed: the process must have started and must have written its first line,
    // each within 10 s.
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the loopback services did not start\n");
        return 1;
    }
    const QByteArray line = server.readLine();
    s_baseUrl = QStringLiteral("http://127.0.0.1:%1")
                    .arg(QString::fromLatin1(line.mid(line.indexOf('=') + 1)).trimmed());

    // Runs the benchmarks directly rather than through benchsummary, so there is no goal and no
    // summary line, only the library's own report.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server is stopped only after every benchmark has finished, with up to 5 s for it to
    // exit.
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
