/*
 * Checks ZRSettings, the shared settings record kept in the sandbox documents. First use writes an
 * empty file that Python's plistlib reads as a keyed archive. Untyped changes wait for save, while
 * typed and child changes are written at once. Damaged files are set aside and plain records
 * adopted, and concurrent first use yields one instance. settingsOfANewRun drops every singleton,
 * so the next sharedInstanceOf is rebuilt from the file alone.
 */
#include "ZRSettings.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <thread>

namespace {

QString settingsPath()
{
    return Sandbox::documents() + QStringLiteral("/data/settings.data");
}

// SHA-256 of the file's bytes, or empty when it can't be opened. Comparing digests shows whether a
// change reached the disk.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A new process would start from the file alone.
std::shared_ptr<ZRSettings> settingsOfANewRun()
{
    // After the reset, sharedInstanceOf has no cached instance and must load the file.
    SingletonRegistry::resetAll();
    return ZRSettings::sharedInstanceOf();
}

} // namespace

class ZRSettingsTest : public TestSandbox
{
};

TEST_F(ZRSettingsTest, FirstStartWritesAnEmptySettingsFileThatPlistlibReads)
{
    ASSERT_FALSE(QFileInfo::exists(settingsPath()));
    auto settings = ZRSettings::sharedInstanceOf();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->numberofElements(), 0);
    EXPECT_EQ(settings->numberOfChilds(), 0);
    ASSERT_TRUE(QFileInfo::exists(settingsPath()));
    // A second call hands back the same instance.
    EXPECT_EQ(ZRSettings::sharedInstanceOf(), settings);

    // Another reader of the same format sees a keyed archive of a settings
    // record.
    const char *script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
assert data.startswith(b'bplist00')
a = plistlib.loads(data)
objs = a['$objects']
top = objs[a['$top']['211067'].data]
cls = objs[top['$class'].data]
elements = objs[top['ItemElements'].data]
print(a['$archiver'], a['$version'], objs[0], cls['$classname'], ','.join(cls['$classes']),
      objs[elements['$class'].data]['$classname'], len(elements['NS.keys']), top['ItemChildrens'].data)
)";
    // Runs python3, which must be on the PATH, with the script and the file path. The script
    // checks the binary plist magic and follows the $top entry to the record. It prints the
    // archiver, version, null object, class chain, dictionary class, key count and child count.
    QProcess python;
    python.start(
        QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(script), settingsPath() });
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
        QStringLiteral("NSKeyedArchiver 100000 $null ZRSettings ZRSettings,ZRDataItem,NSObject "
                       "NSMutableDictionary 0 0"));
}

TEST_F(ZRSettingsTest, UntypedChangesWaitForASaveTypedChangesPersistAtOnce)
{
    auto settings = ZRSettings::sharedInstanceOf();
    // Digest of the freshly written empty file, to show that the untyped change below leaves it
    // untouched.
    const QByteArray emptyFile = fileDigest(settingsPath());

    settings->addObjectProperty(QStringLiteral("unitSetting"), QStringLiteral("Yard"));
    EXPECT_EQ(fileDigest(settingsPath()), emptyFile);
    EXPECT_FALSE(settingsOfANewRun()->hasProperty(QStringLiteral("unitSetting")));

    // The reset dropped the instance held above, so the handle is fetched again and the change
    // made once more.
    settings = ZRSettings::sharedInstanceOf();
    settings->addObjectProperty(QStringLiteral("unitSetting"), QStringLiteral("Yard"));
    ASSERT_TRUE(settings->save(QStringLiteral("settings")));
    EXPECT_EQ(
        settingsOfANewRun()->objectProperty(QStringLiteral("unitSetting")), QVariant(QStringLiteral("Yard")));

    const QDateTime synced(QDate(2024, 3, 1), QTime(6, 0, 0, 125), Qt::UTC);
    // A typed setter writes at once, milliseconds included. That write also carries the untyped
    // value saved earlier.
    ZRSettings::sharedInstanceOf()->addDateProperty(QStringLiteral("lastServerSync"), synced);
    auto next = settingsOfANewRun();
    EXPECT_EQ(next->dateProperty(QStringLiteral("lastServerSync")), synced);
    EXPECT_EQ(next->objectProperty(QStringLiteral("unitSetting")), QVariant(QStringLiteral("Yard")));

    // Child changes save too; a removal waits for the next save.
    next->addChild(ZRDataItem::create());
    EXPECT_EQ(settingsOfANewRun()->numberOfChilds(), 1);
    ZRSettings::sharedInstanceOf()->removeProperty(QStringLiteral("unitSetting"));
    EXPECT_TRUE(settingsOfANewRun()->hasProperty(QStringLiteral("unitSetting")));
}

TEST_F(ZRSettingsTest, LoadedSettingsFileGivesASettingsRecord)
{
    // The boolean write persists without save, and loading the file by name gives the ZRSettings
    // type.
    ZRSettings::sharedInstanceOf()->addBooleanProperty(QStringLiteral("flag"), true);
    auto loaded = ZRDataItem::load(QStringLiteral("settings"));
    ASSERT_NE(std::dynamic_pointer_cast<ZRSettings>(loaded), nullptr);
    EXPECT_TRUE(loaded->booleanProperty(QStringLiteral("flag")));
}

// A file of "garbage" yields an empty record and a replacement file that loads as ZRSettings. The
// original bytes survive under ".damaged".
TEST_F(ZRSettingsTest, DamagedOrPlainFilesAreReplaced)
{
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("garbage");
    }
    auto settings = ZRSettings::sharedInstanceOf();
    EXPECT_EQ(settings->numberofElements(), 0);
    EXPECT_NE(std::dynamic_pointer_cast<ZRSettings>(ZRDataItem::load(QStringLiteral("settings"))), nullptr);
    // The damaged file is kept beside its replacement.
    QFile kept(settingsPath() + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("garbage"));

    // A settings file written as a plain record keeps its values.
    auto plain = ZRDataItem::create();
    plain->addStringProperty(QStringLiteral("unitSetting"), QStringLiteral("Meter"));
    ASSERT_TRUE(plain->save(QStringLiteral("settings")));
    auto adopted = settingsOfANewRun();
    EXPECT_EQ(adopted->stringProperty(QStringLiteral("unitSetting")), QStringLiteral("Meter"));
    EXPECT_NE(std::dynamic_pointer_cast<ZRSettings>(ZRDataItem::load(QStringLiteral("settings"))), nullptr);
}

// Eight threads call sharedInstanceOf at the same moment, and all must get the same pointer.
TEST_F(ZRSettingsTest, ConcurrentFirstUseCreatesOneInstance)
{
    std::vector<std::shared_ptr<ZRSettings>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = ZRSettings::sharedInstanceOf(); });
    for (auto &thread : threads)
        thread.join();
    for (const auto &instance : seen)
        EXPECT_EQ(instance, seen.front());

    // A background writer and a main-thread reader share the record.
    auto settings = seen.front();
    settings->addObjectProperty(QStringLiteral("unitSetting"), QStringLiteral("Meter"));
    // 50 date writes from a background thread while the main thread reads 200 times. The last
    // write, 1700000000 + 49, must be the one on disk.
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i)
            settings->addDateProperty(
                QStringLiteral("lastServerSync"), QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC));
    });
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(settings->objectProperty(QStringLiteral("unitSetting")), QVariant(QStringLiteral("Meter")));
    writer.join();
    EXPECT_EQ(settingsOfANewRun()->dateProperty(QStringLiteral("lastServerSync")),
        QDateTime::fromSecsSinceEpoch(1700000049, Qt::UTC));
}
