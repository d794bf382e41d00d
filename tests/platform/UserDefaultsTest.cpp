/*
 * Tests a key-value store kept in a property-list file, whose path is given to each instance.
 * Values set through it are written to that file, and a later instance on the same path reads them
 * back. Values given to registerDefaults are seen only beneath stored ones and never reach the
 * file. The tests cover reads that coerce one type to another, files that cannot be read or
 * written, writes skipped when nothing changed, writers on several threads, and the standard
 * instance that SingletonRegistry::resetAll drops and builds again.
 */
#include "TestSandbox.h"

#include "HostilePlists.h"
#include "PropertyList.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <thread>

#include <sys/stat.h>
#include <vector>

class UserDefaultsTest : public TestSandbox
{
protected:
    // Each test's file lies under the sandbox root, so a second UserDefaults made on this path
    // plays a restart of the app.
    QString file() const { return root() + QStringLiteral("/prefs.plist"); }
};

TEST_F(UserDefaultsTest, CoercionsFollowThePlatform)
{
    UserDefaults defaults(file());
    struct Case
    {
        const char *name;
        QVariant stored;
        qint64 integer;
        bool flag;
        double real;
        QString text;
    };
    // Each row is one stored value and what the four typed reads return for it. Reals go toward
    // zero (2.75 gives 2, -2.75 gives -2), a text's leading number counts and its tail does not
    // ("12abc" gives 12), and "YES" is true while its integer is 0.
    const Case cases[] = {
        { "int", 42, 42, true, 42.0, "42" },
        { "zero", 0, 0, false, 0.0, "0" },
        { "negative", -3, -3, true, -3.0, "-3" },
        { "real", 2.75, 2, true, 2.75, "2.75" },
        { "negative real", -2.75, -2, true, -2.75, "-2.75" },
        { "small real", 0.25, 0, true, 0.25, "0.25" },
        { "true", true, 1, true, 1.0, "1" },
        { "false", false, 0, false, 0.0, "0" },
        { "numeric text", " 3", 3, true, 3.0, " 3" },
        { "text with tail", "12abc", 12, true, 12.0, "12abc" },
        { "signed text", "-7.9", -7, true, -7.9, "-7.9" },
        { "zero-padded", "007", 7, true, 7.0, "007" },
        { "yes text", "YES", 0, true, 0.0, "YES" },
        { "true text", "true", 0, true, 0.0, "true" },
        { "no text", "no", 0, false, 0.0, "no" },
        { "empty text", "", 0, false, 0.0, "" },
        { "list", QVariantList { 1 }, 0, false, 0.0, QString() },
        { "dict", QVariantMap { { "a", 1 } }, 0, false, 0.0, QString() },
        { "data", QByteArray("12"), 0, false, 0.0, QString() },
        { "date", QDateTime::fromSecsSinceEpoch(5, Qt::UTC), 0, false, 0.0, QString() },
    };
    for (const Case &c : cases) {
        // Every row writes the same key, so each row replaces the one before and the reads see
        // only that row's value.
        defaults.setObject(c.stored, "key");
        EXPECT_EQ(defaults.integerForKey("key"), c.integer) << c.name;
        EXPECT_EQ(defaults.boolForKey("key"), c.flag) << c.name;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.real) << c.name;
        EXPECT_EQ(defaults.stringForKey("key"), c.text) << c.name;
        // QString() and "" compare equal, so nullness is checked on its own: empty text reads as
        // an empty string, a list or date as a null one.
        EXPECT_EQ(defaults.stringForKey("key").isNull(), c.text.isNull()) << c.name;
    }
    // Missing keys read as nothing.
    EXPECT_FALSE(defaults.objectForKey("missing").isValid());
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_TRUE(defaults.stringForKey("missing").isNull());
}

TEST_F(UserDefaultsTest, ContainerReadsCheckTheType)
{
    UserDefaults defaults(file());
    const QVariantMap dates { { "a.zip", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC) } };
    defaults.setObject(dates, "kFilesDate");
    defaults.setObject(QStringList { "de" }, "AppleLanguages");
    defaults.setObject(QByteArray("raw"), "blob");
    defaults.setObject("text", "string");

    // The typed container reads return the stored value only when it already has that type, and
    // otherwise an empty one.
    EXPECT_EQ(defaults.dictionaryForKey("kFilesDate"), dates);
    EXPECT_EQ(defaults.arrayForKey("AppleLanguages"), QVariantList { "de" });
    EXPECT_EQ(defaults.dataForKey("blob"), QByteArray("raw"));
    // A text is neither data nor a list, even though QVariant would convert it.
    EXPECT_TRUE(defaults.dataForKey("string").isEmpty());
    EXPECT_TRUE(defaults.arrayForKey("string").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("AppleLanguages").isEmpty());
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartButRegisteredOnesDoNot)
{
    {
        UserDefaults defaults(file());
        defaults.registerDefaults({ { "isRule2023", true }, { "language_preference", 0 } });
        defaults.setInteger(2, "unit_preference");
        defaults.setBool(true, "unitchange");
        defaults.setDouble(0.5, "ratio");
        defaults.setObject(QStringList { "fr" }, "AppleLanguages");
        defaults.setObject("gone", "temporary");
        // A key set and then removed must be missing after the restart, and not come back from an
        // older write.
        defaults.removeObjectForKey("temporary");
        EXPECT_TRUE(defaults.synchronize());
        // Registered values are seen, also by presence tests.
        EXPECT_TRUE(defaults.objectForKey("language_preference").isValid());
        EXPECT_TRUE(defaults.boolForKey("isRule2023"));
    }
    UserDefaults restarted(file());
    EXPECT_EQ(restarted.integerForKey("unit_preference"), 2);
    EXPECT_TRUE(restarted.boolForKey("unitchange"));
    EXPECT_DOUBLE_EQ(restarted.doubleForKey("ratio"), 0.5);
    EXPECT_EQ(restarted.arrayForKey("AppleLanguages"), QVariantList { "fr" });
    EXPECT_FALSE(restarted.objectForKey("temporary").isValid());
    // Registered values stay in memory, so the fresh instance, which registered nothing, has no
    // such key.
    EXPECT_FALSE(restarted.objectForKey("isRule2023").isValid());
    EXPECT_FALSE(restarted.objectForKey("language_preference").isValid());
    // The file itself holds only stored values.
    const QVariantMap onDisk = PropertyList::read(file()).toMap();
    EXPECT_FALSE(onDisk.contains("isRule2023"));
    EXPECT_TRUE(onDisk.contains("unit_preference"));
}

TEST_F(UserDefaultsTest, StoredValuesHideRegisteredOnesUntilRemoved)
{
    UserDefaults defaults(file());
    defaults.registerDefaults({ { "language_preference", 1 } });
    defaults.setObject("3", "language_preference");
    EXPECT_EQ(defaults.integerForKey("language_preference"), 3);
    defaults.removeObjectForKey("language_preference");
    EXPECT_EQ(defaults.integerForKey("language_preference"), 1);
    // Registering again replaces the registered value, from 1 to 4, while no stored value hides
    // it.
    defaults.registerDefaults({ { "language_preference", 4 } });
    EXPECT_EQ(defaults.integerForKey("language_preference"), 4);
    // Setting an invalid value removes the key, as a nil object does.
    defaults.setInteger(9, "language_preference");
    defaults.setObject(QVariant(), "language_preference");
    EXPECT_EQ(defaults.integerForKey("language_preference"), 4);
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptBesideAndTheDefaultsUsed)
{
    struct Case
    {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        { "garbage", QByteArray("garbage") },
        { "a list, not a dictionary", PropertyList::toBinary(QVariantList { 1 }) },
        { "NUL key", HostilePlists::nulKey() },
        { "deep nesting", HostilePlists::deepBinary(50000) },
        { "deep XML nesting", HostilePlists::deepXml(50000) },
        { "fan-out", HostilePlists::fanOut(24) },
    };
    for (const Case &c : cases) {
        // The copy from the previous row is removed first, so opening it below proves this row's
        // broken file was kept.
        QFile::remove(file() + ".damaged");
        {
            QFile broken(file());
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write(c.data);
        }
        // The console is caught so the test can check that the load logged the broken file's path.
        ConsoleCapture console;
        UserDefaults defaults(file());
        defaults.registerDefaults({ { "unit_preference", 2 } });
        EXPECT_EQ(defaults.integerForKey("unit_preference"), 2) << c.name;
        EXPECT_TRUE(console.contains(file())) << c.name;

        QFile kept(file() + ".damaged");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(kept.readAll(), c.data) << c.name;

        // The broken file has been moved aside, so a new value can be written and a fresh instance
        // reads it back.
        defaults.setInteger(1, "unit_preference");
        EXPECT_EQ(UserDefaults(file()).integerForKey("unit_preference"), 1) << c.name;
    }
}

TEST_F(UserDefaultsTest, FailedWriteIsLoggedAndReportedBySynchronize)
{
    // The target path is a folder, so the write cannot succeed.
    const QString blocked = root() + QStringLiteral("/blocked.plist");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inner"));
    ConsoleCapture console;
    UserDefaults defaults(blocked);
    defaults.setInteger(1, "a");
    // The value stays readable in memory even though it never reached the file.
    EXPECT_EQ(defaults.integerForKey("a"), 1);
    EXPECT_FALSE(defaults.synchronize());
    ASSERT_FALSE(console.lines().isEmpty());
    // The file and a reason, not just that something failed.
    const QString line = console.lines().constLast();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Not saved: ") + blocked + QStringLiteral(": ")))
        << line.toStdString();
    // The line must be longer than the prefix, the path and the two characters ": ", which proves
    // that a reason follows.
    EXPECT_GT(line.size(), QStringLiteral("Not saved: ").size() + blocked.size() + 2);
}

// Setting a key to the value the file holds writes nothing; a new value, or
// the same value after a failed write, does.
TEST_F(UserDefaultsTest, AnUnchangedValueIsNotWrittenAgain)
{
    // Each write puts a new file in place of the old, so its inode tells a
    // write.
    const auto identity = [](const QString &path) {
        struct stat status
        {
        };
        // A failed stat gives inode 0, so a nonzero first identity also shows the file exists.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    UserDefaults defaults(file());
    defaults.setObject(QStringLiteral("de"), "language");
    const auto first = identity(file());
    ASSERT_NE(first, ino_t(0));
    defaults.setObject(QStringLiteral("de"), "language");
    // The value was the same, so the file's inode did not change and nothing was written.
    EXPECT_EQ(identity(file()), first);
    defaults.setObject(QStringLiteral("sv"), "language");
    EXPECT_NE(identity(file()), first);

    const QString blocked = root() + QStringLiteral("/blocked-again.plist");
    ASSERT_TRUE(QDir().mkpath(blocked));
    UserDefaults failing(blocked);
    failing.setInteger(1, "a");
    ASSERT_FALSE(failing.synchronize());
    // The folder is gone, so the path is free. The same value 1 is set again and must now be
    // written, because the failed write left it only in memory.
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    failing.setInteger(1, "a");
    EXPECT_TRUE(failing.synchronize());
    // The integer is stored as a qint64, and that is the type the file returns.
    EXPECT_EQ(PropertyList::read(blocked).toMap().value("a"), QVariant(qint64(1)));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing)
{
    UserDefaults defaults(file());
    std::vector<std::thread> threads;
    // Four threads each set 25 keys of their own, 100 in all. A write that took a stale copy of
    // the map would drop keys another thread had set.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i)
                defaults.setInteger(i, QStringLiteral("k%1_%2").arg(t).arg(i));
        });
    }
    for (auto &thread : threads)
        thread.join();
    // A fresh instance reads only the file, so all 100 values must have reached it.
    const UserDefaults restarted(file());
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(restarted.integerForKey(QStringLiteral("k%1_%2").arg(t).arg(i)), i);
    }
}

TEST_F(UserDefaultsTest, StandardLivesInThePreferencesFolderAndResets)
{
    UserDefaults::standard().setInteger(5, "unit_preference");
    // The standard instance uses defaults.plist in the sandbox's preferences folder, and its first
    // set creates the file.
    EXPECT_EQ(UserDefaults::standard().path(), Sandbox::preferences() + "/defaults.plist");
    EXPECT_TRUE(QFile::exists(Sandbox::preferences() + "/defaults.plist"));
    UserDefaults::standard().registerDefaults({ { "isRule2023", true } });
    // resetAll drops the standard instance, so the next standard() reads the file again: the
    // stored 5 is kept, but the registered isRule2023 is gone.
    SingletonRegistry::resetAll();
    EXPECT_EQ(UserDefaults::standard().integerForKey("unit_preference"), 5);
    EXPECT_FALSE(UserDefaults::standard().objectForKey("isRule2023").isValid());
}
