// Saving on a full disk: every kind of file the app writes keeps its old
// content, and each failure is reported with the file. The disk is a small
// tmpfs filled to the brim, mounted in a private mount namespace: the test
// runs itself again under `unshare -m` and mounts the tmpfs there, so
// nothing of it is seen outside and nothing stays behind.

#include "AtomicFile.h"
#include "FileFailure.h"
#include "Keychain.h"
#include "PngWriter.h"
#include "Sandbox.h"
#include "SCArchiveFiles.h"
#include "TestSandbox.h"
#include "UserDefaults.h"
#include "ZRDataItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char *kInsideVariable = "PINLORE_FULL_DISK_INSIDE";

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes until the file system refuses one more byte. tmpfs hands out whole
// pages, so the last page is filled byte by byte.
void fillToTheBrim(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    while (::write(fd, "f", 1) == 1) { }
    ::close(fd);
}

struct Kind
{
    const char *name;
    QString path;
    // Saves the given version (0 the old one, 1 the new); true when saved.
    std::function<bool(int version)> save;
};

QImage pictureOf(int version)
{
    const int side = version == 0 ? 4 : 300;
    QImage image(side, side, QImage::Format_RGB32);
    // A pattern, so that the new picture does not compress into a few bytes.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x + y * y) % 256));
    return image;
}

// `sources` holds "old" and "new", the originals of the copied store.
std::vector<Kind> kinds(const QString &sources)
{
    const QString bulk = QString(20000, u'x');
    std::vector<Kind> list;
    list.push_back({ "record", Sandbox::documents() + QStringLiteral("/data/favourites.data"), [bulk](int v) {
                        const ZRDataItem::Ptr record = ZRDataItem::create();
                        record->addStringProperty(QStringLiteral("name"), v == 0 ? QStringLiteral("old") : bulk);
                        record->setFolder(QStringLiteral("data"));
                        return record->save(QStringLiteral("favourites"));
                    } });
    list.push_back({ "archived round", SCArchiveFiles::path(QStringLiteral("round-1"), QStringLiteral(".data")),
        [bulk](int v) {
            const ZRDataItem::Ptr round = ZRDataItem::create();
            round->addStringProperty(QStringLiteral("course"), v == 0 ? QStringLiteral("old") : bulk);
            round->setFolder(SCArchiveFiles::kFolder);
            return round->save(QStringLiteral("round-1"));
        } });
    list.push_back({ "user defaults", Sandbox::preferences() + QStringLiteral("/defaults.plist"), [bulk](int v) {
                        UserDefaults::standard().setObject(v == 0 ? QStringLiteral("old") : bulk, QStringLiteral("k"));
                        return UserDefaults::standard().synchronize();
                    } });
    list.push_back({ "keychain", Keychain::path(), [bulk](int v) {
                        return Keychain::setPassword(
                            QStringLiteral("app"), QStringLiteral("token"), v == 0 ? QStringLiteral("old") : bulk);
                    } });
    list.push_back({ "picture", SCArchiveFiles::picturePath(QStringLiteral("round-1")), [](int v) {
                        return PngWriter::save(pictureOf(v), SCArchiveFiles::picturePath(QStringLiteral("round-1")));
                    } });
    list.push_back({ "document", SCArchiveFiles::path(QStringLiteral("round-1"), QStringLiteral(".csv")),
        [bulk](int v) {
            return AtomicFile::write(SCArchiveFiles::path(QStringLiteral("round-1"), QStringLiteral(".csv")),
                v == 0 ? QByteArray("old") : bulk.toUtf8());
        } });
    list.push_back({ "log", Sandbox::library() + QStringLiteral("/Logs/services.jsonl"), [bulk](int v) {
                        return AtomicFile::append(Sandbox::library() + QStringLiteral("/Logs/services.jsonl"),
                            v == 0 ? QByteArray("old line\n") : bulk.toUtf8() + '\n');
                    } });
    list.push_back({ "copied store", Sandbox::library() + QStringLiteral("/rules.sqlite"), [sources](int v) {
                        return AtomicFile::copy(sources + (v == 0 ? QStringLiteral("/old") : QStringLiteral("/new")),
                            Sandbox::library() + QStringLiteral("/rules.sqlite"));
                    } });
    return list;
}

class FullDiskTest : public TestSandbox
{
};

} // namespace

TEST_F(FullDiskTest, EveryKindOfFileKeepsItsOldContent)
{
    if (!qEnvironmentVariableIsSet(kInsideVariable)) {
        // Outside: run this test again in a mount namespace of its own.
        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the keychain's file, not a keyring
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(QStringLiteral("unshare"),
            { QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=FullDiskTest.EveryKindOfFileKeepsItsOldContent") });
        if (!inside.waitForStarted())
            GTEST_SKIP() << "unshare (util-linux) cannot start, so no private tmpfs can be mounted";
        inside.waitForFinished(120000);
        const QString output = QString::fromLocal8Bit(inside.readAll());
        if (output.contains(QStringLiteral("unshare failed")) || output.contains(QStringLiteral("Operation not permitted")))
            GTEST_SKIP() << "no private mount namespace here (needs root or user namespaces): "
                         << output.toStdString();
        if (output.contains(QStringLiteral("[  SKIPPED ]")))
            GTEST_SKIP() << output.toStdString();
        EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
        // The figure for the record.
        for (const QString &line : output.split(u'\n')) {
            if (line.startsWith(QStringLiteral("Full disk:")))
                std::printf("%s\n", qPrintable(line));
        }
        return;
    }

    // Inside: the sandbox root becomes a 512 KB tmpfs.
    if (::mount("tmpfs", QFile::encodeName(root()).constData(), "tmpfs", 0, "size=512k,mode=0700") != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    ASSERT_TRUE(Sandbox::createStandardFolders());
    ASSERT_TRUE(QDir().mkpath(Sandbox::library() + QStringLiteral("/Logs")));

    std::mutex mutex;
    QStringList reports;
    FileFailure::setDiagnosticSink([&](const QString &text) {
        std::lock_guard lock(mutex);
        reports.append(text);
    });

    // The copy's originals live outside the tmpfs.
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    ASSERT_TRUE(AtomicFile::write(sources.filePath(QStringLiteral("old")), "old store"));
    ASSERT_TRUE(AtomicFile::write(sources.filePath(QStringLiteral("new")), QByteArray(100000, 's')));
    std::vector<Kind> list = kinds(sources.path());
    std::vector<QByteArray> old;
    for (const Kind &kind : list) {
        ASSERT_TRUE(kind.save(0)) << kind.name;
        old.push_back(contentOf(kind.path));
        ASSERT_FALSE(old.back().isEmpty()) << kind.name;
    }
    fillToTheBrim(root() + QStringLiteral("/filler"));

    int kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Kind &kind = list[i];
        EXPECT_FALSE(kind.save(1)) << kind.name << " reports a save on a full disk";
        const QByteArray now = contentOf(kind.path);
        EXPECT_EQ(now, old[i]) << kind.name << " lost its old content";
        kept += now == old[i] ? 1 : 0;
        std::lock_guard lock(mutex);
        EXPECT_TRUE(reports.filter(QStringLiteral("Not saved: ") + kind.path).size() >= 1)
            << kind.name << ": " << reports.join(u'\n').toStdString();
    }
    // No temporary file of a failed save stays behind: the folders hold
    // the saved files and nothing else.
    QStringList saved;
    for (const Kind &kind : list)
        saved << kind.path;
    for (const QString &folder : { Sandbox::documents() + QStringLiteral("/data"), SCArchiveFiles::folderPath(),
             Sandbox::library(), Sandbox::library() + QStringLiteral("/Logs"), Sandbox::preferences() }) {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(saved.contains(QDir(folder).filePath(name)))
                << "left behind: " << folder.toStdString() << "/" << name.toStdString();
    }
    FileFailure::setDiagnosticSink({});
    std::printf("Full disk: %d of %d kinds of file kept their old content\n", kept, int(list.size()));
    ::umount2(QFile::encodeName(root()).constData(), MNT_DETACH);
}
