#include "TestSandbox.h"

#include "DatabaseDAO.h"
#include "FileFailure.h"
#include "RuleSearchIndex.h"
#include "RulesStore.h"
#include "RulesTestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using namespace rulestest;

class RulesStoreTest : public TestSandbox
{
protected:
    QString path() const { return documents() + "/QuarnSuite_3_1.sqlite"; }

    // Runs SQL on the file outside the store class.
    void rawExec(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << sql;
    }

    // A refused file: logged, storeless, reads find nothing, writes fail
    // with an error report, and the file is left exactly as it was.
    void expectRefused(const QString &reason)
    {
        const QByteArray before = fileBytes(path());
        ConsoleCapture console;
        auto store = RulesStore::open(path());
        EXPECT_FALSE(store->isOpen());
        ASSERT_FALSE(console.lines().isEmpty());
        EXPECT_TRUE(console.lines().first().startsWith("Core Data Error: "))
            << console.lines().first().toStdString();
        EXPECT_TRUE(console.contains(reason)) << console.lines().join("\n").toStdString();

        DatabaseDAO dao(store);
        EXPECT_FALSE(dao.allLocations().has_value());
        EXPECT_FALSE(dao.bookItemForId(1).has_value());
        EXPECT_TRUE(dao.searchBookItems("a", DatabaseDAO::TitleStroke).empty());
        EXPECT_TRUE(dao.allImages().isEmpty());
        EXPECT_FALSE(dao.createLocation(object(R"({"name": "x"})")));
        EXPECT_FALSE(dao.createCombination(object(R"({"result": 1})")).has_value());
        dao.clearLocations();
        EXPECT_TRUE(console.contains("ERROR: "));
        store.reset();
        EXPECT_EQ(fileBytes(path()), before);
        EXPECT_FALSE(QFileInfo::exists(path() + "-journal"));
    }
};

TEST_F(RulesStoreTest, MissingOrEmptyFileIsCreatedWithTheSchema)
{
    {
        auto store = RulesStore::open(path());
        ASSERT_TRUE(store->isOpen());
        EXPECT_EQ(store->contentVersion(), 0);
    }
    writeFile(documents() + "/empty.sqlite", QByteArray());
    auto empty = RulesStore::open(documents() + "/empty.sqlite");
    EXPECT_TRUE(empty->isOpen());
    // Reopening finds the same schema version.
    auto again = RulesStore::open(path());
    ASSERT_TRUE(again->isOpen());
    EXPECT_TRUE(again->setContentVersion(4));
    EXPECT_EQ(RulesStore::contentVersionOfFile(path()), 4);
}

TEST_F(RulesStoreTest, CorruptFileIsRefused)
{
    writeFile(path(), QByteArray("this is not a database, just some bytes of text").repeated(100));
    expectRefused("file is not a database");
    EXPECT_FALSE(RulesStore::contentVersionOfFile(path()).has_value());
}

TEST_F(RulesStoreTest, NewerSchemaIsRefused)
{
    buildStore(path(), QJsonArray { object(R"({"name": "A", "bookitems": [{"id": 1}]})") }, 3);
    rawExec("PRAGMA user_version = 2");
    expectRefused("schema version 2");
}

TEST_F(RulesStoreTest, ForeignDatabaseIsRefused)
{
    rawExec(
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('mine')");
    expectRefused("unknown tables");
}

TEST_F(RulesStoreTest, StoreWithMissingTableIsRefused)
{
    buildStore(path(), QJsonArray {}, 1);
    rawExec("DROP TABLE combination");
    expectRefused("missing table combination");
}

TEST_F(RulesStoreTest, FailedSaveRollsBackTheWholeLocation)
{
    auto store = RulesStore::open(path());
    ASSERT_TRUE(store->isOpen());
    DatabaseDAO dao(store);
    // A second connection holds the write lock, so the save cannot finish.
    sqlite3 *blocker = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(blocker, 0);
    {
        ConsoleCapture console;
        EXPECT_FALSE(dao.createLocation(object(R"({"name": "A", "bookitems": [{"id": 1}]})")));
        EXPECT_TRUE(console.contains("ERROR: "));
        // The failed save names the store's file and the reason.
        EXPECT_TRUE(console.contains(QStringLiteral("Not saved: ") + path() + QStringLiteral(": ")))
            << console.lines().join(u'\n').toStdString();
    }
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    EXPECT_FALSE(dao.allLocations().has_value());
    EXPECT_FALSE(dao.allBookItems().has_value());
    EXPECT_TRUE(dao.createLocation(object(R"({"name": "A", "bookitems": [{"id": 1}]})")));
    EXPECT_EQ(dao.allBookItems()->size(), 1u);
}

// Two copies of the app on one home: while one writes the store, a write of
// the other waits a moment, then fails as a busy file (the other program's
// doing, not the disk's: the notice then asks to close the other copy, not
// to make room), and once the first is done the second writes, with
// nothing lost in either. Before, the failure read as the disk's.
TEST_F(RulesStoreTest, AStoreAnotherCopyIsWritingIsReportedBusy)
{
    auto first = RulesStore::open(path());
    auto second = RulesStore::open(path());
    ASSERT_TRUE(first->isOpen());
    ASSERT_TRUE(second->isOpen());
    QStringList reasons;
    FileFailure::setNoticeSink([&](const QString &file, const QString &reason) {
        EXPECT_EQ(file, path());
        reasons << reason;
    });
    {
        RulesStore::Transaction writing(*first);
        ASSERT_TRUE(DatabaseDAO(first).createLocation(object(R"({"name": "First"})")));
        ConsoleCapture console;
        EXPECT_FALSE(DatabaseDAO(second).createLocation(object(R"({"name": "Second"})")));
        ASSERT_TRUE(writing.commit());
    }
    FileFailure::setNoticeSink({});
    ASSERT_FALSE(reasons.isEmpty());
    for (const QString &reason : std::as_const(reasons))
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EBUSY)));

    EXPECT_TRUE(DatabaseDAO(second).createLocation(object(R"({"name": "Second"})")));
    for (const auto &store : { first, second }) {
        const auto locations = DatabaseDAO(store).allLocations();
        ASSERT_TRUE(locations.has_value());
        EXPECT_EQ(locations->size(), 2u);
        RulesStore::Statement check = store->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.text(0), QStringLiteral("ok"));
    }
}

// Another copy of the app (a process of its own, here Python's SQLite) reads
// the store while this one writes it (more than fits the cache, so that the
// write reaches the file before its commit), and the search index of this
// one looks at the store meanwhile: the other waits, and the write lands
// whole. Before, the index read the store's file through a handle of its
// own, whose close let go of this process's locks on the file; the other
// process then took the unfinished write for one left by a crash, rolled it
// back and deleted its journal, and this one's commit failed with a disk
// I/O error.
TEST_F(RulesStoreTest, AnotherProcessNeverRollsBackAWriteInProgress)
{
    constexpr int kLocations = 200;
    auto writer = RulesStore::open(path());
    ASSERT_TRUE(writer->isOpen());
    ASSERT_TRUE(writer->exec("PRAGMA cache_size = 10"));
    // The search index's own connection, as a worker of the app holds it.
    auto reader = RulesStore::open(path());
    ASSERT_TRUE(reader->isOpen());
    {
        RulesStore::Transaction writing(*writer);
        DatabaseDAO dao(writer);
        for (int i = 0; i < kLocations; ++i) {
            const QByteArray name = QByteArray::number(i) + QByteArray(2000, 'x');
            const QByteArray json = R"({"name": ")" + name + "\"}";
            ASSERT_TRUE(dao.createLocation(object(json.constData())));
        }
        RuleSearchIndex::open(*reader, RuleSearchIndex::pathForStore(path()), [] { return false; });

        QProcess other;
        other.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sqlite3, sys\n"
                               "db = sqlite3.connect(sys.argv[1], timeout=0)\n"
                               "try:\n"
                               "    print(db.execute('SELECT count(*) FROM location').fetchone()[0])\n"
                               "except sqlite3.OperationalError as error:\n"
                               "    print(error)\n"),
                path() });
        ASSERT_TRUE(other.waitForFinished(60000)) << other.errorString().toStdString();
        // It finds the store busy, and leaves the journal be.
        EXPECT_EQ(other.readAllStandardOutput().trimmed(), "database is locked")
            << other.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path() + "-journal"));
        ConsoleCapture console;
        EXPECT_TRUE(writing.commit()) << console.lines().join(u'\n').toStdString();
    }
    const auto locations = DatabaseDAO(reader).allLocations();
    ASSERT_TRUE(locations.has_value());
    EXPECT_EQ(locations->size(), size_t(kLocations));
}
