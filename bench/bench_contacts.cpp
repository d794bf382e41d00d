// Reading a hostile contacts folder: 2,000 vCard files (the folder's cap),
// each a 3.85 MB quoted-printable name; goal < 15 s and <= 20x a plain read
// of the same files (3.6 s and 10x here, 20 MB at most).
//
// Each file holds one contact whose name is 3.85 MB long (1.25 million
// characters once decoded), just under the reader's 4 MB limit a file. Such
// names were kept whole: 300 files took 218 s and 1.26 GB, the whole folder
// about 24 minutes and 8 GB. The files are hard links to one file, so the
// folder costs 3.85 MB of disk; every file is still opened and read on its
// own. The baseline reads the same files' bytes and nothing else. The peak
// memory of the process is shown as a counter (max_rss_mb).

#include "BenchSummary.h"
#include "SCContactsFolder.h"
#include "VCardReader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

QTemporaryDir *s_folder = nullptr;

QByteArray hostileCard()
{
    // 50,000 raw lines of 25 encoded "A"s, each ending in a soft line break.
    QByteArray card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:";
    const QByteArray encodedLine = QByteArray("=41").repeated(25) + "=\r\n";
    for (int i = 0; i < 50000; ++i)
        card += encodedLine;
    return card + ";Bo\r\nEND:VCARD\r\n";
}

bool makeFolder(const QString &path)
{
    const QString first = path + QStringLiteral("/contact-0.vcf");
    QFile file(first);
    if (!file.open(QIODevice::WriteOnly) || file.write(hostileCard()) < 0)
        return false;
    file.close();
    for (int i = 1; i < SCContactsFolder::kMaxFiles; ++i) {
        const QByteArray link = QFile::encodeName(path + QStringLiteral("/contact-%1.vcf").arg(i));
        if (::link(QFile::encodeName(first).constData(), link.constData()) != 0)
            return false;
    }
    return true;
}

double maxRssMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_HostileContactsFolder(benchmark::State &state)
{
    qsizetype contacts = 0;
    for (auto _ : state) {
        const QList<SCContactsFolder::Contact> list = SCContactsFolder::contactsIn(s_folder->path());
        contacts = list.size();
        benchmark::DoNotOptimize(list);
    }
    if (contacts != SCContactsFolder::kMaxFiles)
        state.SkipWithError("not every file's contact was read");
    state.counters["max_rss_mb"] = maxRssMegabytes();
}
BENCHMARK(BM_HostileContactsFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PlainReadOfTheSameFiles(benchmark::State &state)
{
    const QStringList names = QDir(s_folder->path()).entryList(QDir::Files);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString &name : names) {
            QFile file(s_folder->path() + u'/' + name);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.read(VCardReader::kMaxBytes).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !makeFolder(folder.path())) {
        std::fprintf(stderr, "the contacts folder could not be made\n");
        return 1;
    }
    s_folder = &folder;
    // Goal: the whole capped folder in bounded time: seconds, where names
    // kept whole took about 24 minutes; every line of the files is still
    // looked at, so more than the bare read.
    return benchsummary::run(argc, argv,
        { { "2,000 hostile contact files (3.85 MB names)", { "BM_HostileContactsFolder" },
            { "BM_PlainReadOfTheSameFiles" }, "a plain read of the same files", 15000, 20.0 } },
        3, true);
}
