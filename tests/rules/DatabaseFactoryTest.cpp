/*
 * Exercises the shared DatabaseFactory against a package folder made fresh for each test under the
 * sandbox root. Each test fixes the language and the rules year, writes packaged stores with a
 * chosen content version, opens a module, and checks which file in Documents was opened, what
 * locations it holds, and whether an import was started. SetUp points the resources folder at the
 * package and swaps the import starter for a recorder, so imports are only listed in m_imports and
 * never run. open() clears the factory's data before changing a module's database, because a
 * cleared factory keeps its old contexts until the module is reopened.
 */
#include "TestSandbox.h"

#include "DatabaseFactory.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <chrono>
#include <future>
#include <thread>

using namespace rulestest;

// Runs against a package folder of the test's own, so each test decides
// which stores the package brings.
class DatabaseFactoryTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Sandbox paths are process-wide, so the previous resources folder is saved for TearDown
        // to restore; later tests would otherwise look in this test's package folder.
        m_savedResources = Sandbox::resources();
        m_package = root() + "/Package";
        ASSERT_TRUE(QDir().mkpath(m_package));
        // The package starts empty, so the factory can only copy stores that package() writes.
        Sandbox::setResources(m_package);
        // Registering defaults resets the rules-year settings, so each test begins with no year
        // selected.
        RulesYearManager::registerDefaults();
        // The recorder notes "module/language filename" instead of importing: module 3, language 5
        // and store QuarnSuite_3_5.sqlite give "3/5 QuarnSuite_3_5.sqlite". The protocol pointer
        // is ignored.
        factory().setLegacyImportStarter(
            [this](int module, int language, const QString &path, DatabaseFactoryMessageProtocol *) {
                m_imports.append(
                    QStringLiteral("%1/%2 %3").arg(module).arg(language).arg(QFileInfo(path).fileName()));
            });
    }

    void TearDown() override
    {
        Sandbox::setResources(m_savedResources);
        TestSandbox::TearDown();
    }

    static DatabaseFactory &factory() { return DatabaseFactory::sharedInstance(); }

    void package(const QString &name, const char *locationName, qint64 version)
    {
        // Removing the old file first leaves exactly one location at the given content version, so
        // later tests can repackage under the same name.
        QFile::remove(m_package + "/" + name);
        buildStore(m_package + "/" + name, QJsonArray { locationObject(locationName) }, version);
    }

    static QJsonObject locationObject(const char *name)
    {
        // One location holding one book item with id 1.
        return QJsonObject { { "name", name }, { "bookitems", QJsonArray { QJsonObject { { "id", 1 } } } } };
    }

    QStringList locationNames(int module)
    {
        QStringList names;
        // When allLocations yields nothing, as for a store that failed to open, the list stays
        // empty.
        if (const auto locations = factory().getDaoForModule(module)->allLocations()) {
            for (const rules::Location &location : *locations)
                names << location.name;
        }
        return names;
    }

    void open(int module)
    {
        // Without the clear, the module keeps its old context (see
        // ClearKeepsContextsUntilTheModuleIsReopened), so a changed year or language would not
        // take effect.
        factory().clearDatabaseData();
        factory().changeDBForModule(module, nullptr);
    }

    QString m_savedResources;
    QString m_package;
    QStringList m_imports;
};

TEST_F(DatabaseFactoryTest, StoreNamesAndSourceFolders)
{
    factory().setLanguageProvider([](int) { return 3; });
    // Names follow QuarnSuite_<module>_<language>; the rules module 0 adds the edition year.
    EXPECT_EQ(factory().getDbNameForModule(3), "QuarnSuite_3_3.sqlite");
    EXPECT_EQ(factory().getDbNameForModule(0), "QuarnSuite_0_3_2023.sqlite"); // nothing selected yet
    // Year 1 selects the 2019 edition and year 2 the 2023 edition.
    RulesYearManager::setSelectedRulesYear(1);
    EXPECT_EQ(factory().getDbNameForModule(0), "QuarnSuite_0_3_2019.sqlite");
    RulesYearManager::setSelectedRulesYear(2);
    EXPECT_EQ(factory().getDbNameForModule(0), "QuarnSuite_0_3_2023.sqlite");

    // The tips store is looked up in the package, while the 2023 rules store lives in Documents.
    EXPECT_EQ(factory().getDbStoreUrlForModule(3), m_package + "/QuarnSuite_3_3.sqlite");
    EXPECT_EQ(factory().getDbStoreUrlForModule(0), Sandbox::documents() + "/QuarnSuite_0_3_2023.sqlite");
    // With the 2023 rules inactive, module 0's documents directory becomes the package folder
    // itself.
    RulesYearManager::change2023RuleActiveState(false);
    EXPECT_EQ(factory().applicationDocumentsDirectoryForModule(0), m_package);
    // The key is "XMLForModuleParsed_<module>_<language>".
    EXPECT_EQ(DatabaseFactory::importKey(0, 3), "XMLForModuleParsed_0_3");
}

TEST_F(DatabaseFactoryTest, TipsAreCopiedIntoDocumentsOnceAndTheCopyIsKept)
{
    factory().setLanguageProvider([](int) { return 3; });
    package("QuarnSuite_3_3.sqlite", "Etiquette", 1);
    ConsoleCapture console;
    // The first open copies the packaged tips into Documents and opens the copy; "File Present" is
    // logged.
    open(3);
    EXPECT_TRUE(QFileInfo(documents() + "/QuarnSuite_3_3.sqlite").isFile());
    EXPECT_EQ(factory().managedObjectContextForModule(3)->path(), documents() + "/QuarnSuite_3_3.sqlite");
    EXPECT_EQ(locationNames(3), QStringList { "Etiquette" });
    EXPECT_TRUE(console.contains("File Present"));

    // The working copy is what is opened and kept.
    ASSERT_TRUE(factory().getDaoForModule(3)->createLocation(locationObject("Local")));
    open(3);
    EXPECT_EQ(locationNames(3), (QStringList { "Etiquette", "Local" }));
    EXPECT_TRUE(m_imports.isEmpty());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("XMLForModuleParsed_3_3"));
}

TEST_F(DatabaseFactoryTest, OlderWorkingCopyIsReplacedByNewerPackagedContent)
{
    package("QuarnSuite_3_1.sqlite", "Old", 1);
    open(3);
    EXPECT_EQ(locationNames(3), QStringList { "Old" });

    package("QuarnSuite_3_1.sqlite", "Same version", 1);
    open(3);
    EXPECT_EQ(locationNames(3), QStringList { "Old" });

    package("QuarnSuite_3_1.sqlite", "New", 2);
    ConsoleCapture console;
    open(3);
    EXPECT_EQ(locationNames(3), QStringList { "New" });
    EXPECT_TRUE(console.contains("Updated QuarnSuite_3_1.sqlite to content version 2"));
}

TEST_F(DatabaseFactoryTest, CorruptWorkingCopyLeavesTheModuleEmptyAndTouchesNothing)
{
    package("QuarnSuite_3_1.sqlite", "Packaged", 5);
    // 2400 bytes of plain text, repeated so the file is clearly not an empty one.
    const QByteArray garbage = QByteArray("not a store ").repeated(200);
    writeFile(documents() + "/QuarnSuite_3_1.sqlite", garbage);
    writeFile(documents() + "/notes.txt", "the user's own file");

    ConsoleCapture console;
    // Opening fails: the module has no locations and no items, a Core Data error is logged, and
    // neither the corrupt copy nor the user's own file is touched, even though a packaged version
    // 5 exists.
    open(3);
    EXPECT_TRUE(locationNames(3).isEmpty());
    EXPECT_TRUE(factory().getDaoForModule(3)->bookItemsForLocation(rules::Location {}).empty());
    EXPECT_TRUE(console.contains("Core Data Error: "));
    EXPECT_EQ(fileBytes(documents() + "/QuarnSuite_3_1.sqlite"), garbage);
    EXPECT_EQ(fileBytes(documents() + "/notes.txt"), "the user's own file");
}

TEST_F(DatabaseFactoryTest, Edition2019IsCopiedFromThePackageWhile2023IsAvailable)
{
    package("QuarnSuite_0_1_2019.sqlite", "Rules2019", 1);
    // The 2019 edition is still copied from the package while the 2023 rules are active.
    RulesYearManager::setSelectedRulesYear(1);
    ASSERT_TRUE(RulesYearManager::rule2023IsActive());
    open(0);
    EXPECT_EQ(
        factory().managedObjectContextForModule(0)->path(), documents() + "/QuarnSuite_0_1_2019.sqlite");
    EXPECT_EQ(locationNames(0), QStringList { "Rules2019" });
    EXPECT_TRUE(m_imports.isEmpty());
}

TEST_F(DatabaseFactoryTest, Edition2023StartsEmptyAndStartsTheImportOnce)
{
    RulesYearManager::setSelectedRulesYear(2);
    // No 2023 store is packaged, so opening creates an empty file in Documents and starts the
    // import with that file's path.
    open(0);
    EXPECT_TRUE(QFileInfo(documents() + "/QuarnSuite_0_1_2023.sqlite").isFile());
    EXPECT_TRUE(locationNames(0).isEmpty());
    EXPECT_EQ(m_imports, QStringList { "0/1 QuarnSuite_0_1_2023.sqlite" });
    // The import marks itself done when it committed; this one only noted.
    EXPECT_FALSE(UserDefaults::standard().boolForKey("XMLForModuleParsed_0_1"));

    // The feed fills the store; later openings find it and import nothing.
    ASSERT_TRUE(factory().getDaoForModule(0)->createLocation(locationObject("Feed")));
    open(0);
    EXPECT_EQ(locationNames(0), QStringList { "Feed" });
    // Still one recorded import, although the recorder never set the key.
    EXPECT_EQ(m_imports.size(), 1);

    // The other edition is another file.
    RulesYearManager::setSelectedRulesYear(1);
    // No 2019 store is packaged in this test; the switch opens a separate, empty 2019 file.
    open(0);
    EXPECT_EQ(
        factory().managedObjectContextForModule(0)->path(), documents() + "/QuarnSuite_0_1_2019.sqlite");
    EXPECT_TRUE(locationNames(0).isEmpty());
    EXPECT_EQ(m_imports.size(), 1); // the key is per module and language
}

TEST_F(DatabaseFactoryTest, TipsMissingFromThePackageStartTheImport)
{
    factory().setLanguageProvider([](int) { return 5; });
    // Tips in language 5 have no packaged store, so the import starts, and a second open does not
    // start it again.
    open(3);
    EXPECT_EQ(m_imports, QStringList { "3/5 QuarnSuite_3_5.sqlite" });
    open(3);
    EXPECT_EQ(m_imports.size(), 1);
}

TEST_F(DatabaseFactoryTest, ClearKeepsContextsUntilTheModuleIsReopened)
{
    RulesYearManager::setSelectedRulesYear(2);
    open(0);
    const auto firstDao = factory().getDaoForModule(0);
    const auto firstContext = factory().managedObjectContextForModule(0);
    // Repeated calls on one thread return the cached DAO.
    EXPECT_EQ(factory().getDaoForModule(0), firstDao);

    factory().clearDatabaseData();
    RulesYearManager::setSelectedRulesYear(1);
    // After a clear, a new DAO is made, yet it stays on the old 2023 context until the module is
    // reopened.
    const auto dao = factory().getDaoForModule(0);
    EXPECT_NE(dao, firstDao);
    EXPECT_EQ(dao->managedObjectContext(), firstContext); // still the 2023 store

    // Reopening moves even the DAO fetched earlier onto the 2019 store, so holders of a DAO follow
    // the factory's current context.
    factory().changeDBForModule(0, nullptr);
    EXPECT_EQ(factory().getDaoForModule(0)->managedObjectContext()->path(),
        documents() + "/QuarnSuite_0_1_2019.sqlite");
    EXPECT_EQ(dao->managedObjectContext()->path(), documents() + "/QuarnSuite_0_1_2019.sqlite");
}

TEST_F(DatabaseFactoryTest, EachThreadGetsItsOwnConnectionToTheModulesFile)
{
    factory().setLanguageProvider([](int) { return 3; });
    package("QuarnSuite_3_3.sqlite", "Tips", 1);
    open(3);
    const auto mainDao = factory().getDaoForModule(3);
    std::shared_ptr<DatabaseDAO> workerDao;
    QStringList workerNames;
    // A worker thread gets its own DAO and context on the same file and reads the same content.
    std::thread worker([&] {
        workerDao = factory().getDaoForModule(3);
        workerNames = locationNames(3);
    });
    worker.join();
    ASSERT_NE(workerDao, nullptr);
    EXPECT_NE(workerDao, mainDao);
    EXPECT_NE(workerDao->managedObjectContext(), mainDao->managedObjectContext());
    EXPECT_EQ(workerDao->managedObjectContext()->path(), mainDao->managedObjectContext()->path());
    EXPECT_EQ(workerNames, QStringList { "Tips" });
    EXPECT_EQ(factory().getDaoForModule(3), mainDao) << "the main thread keeps its own";

    // Ended threads leave no connections behind, however many came and went.
    for (int round = 0; round < 20; ++round)
        std::thread([&] { (void)factory().getDaoForModule(3); }).join();
    EXPECT_EQ(factory().threadsWithStores(), 1);
    EXPECT_EQ(factory().getDaoForModule(3), mainDao);
}

TEST_F(DatabaseFactoryTest, CallbacksRunWithoutTheFactorysLock)
{
    // A provider that needs the factory on another thread: with the lock
    // held while it runs, that thread could never get in.
    factory().setLanguageProvider([](int) {
        auto other = std::async(std::launch::async, [] { return factory().delegate(); });
        return other.wait_for(std::chrono::seconds(20)) == std::future_status::ready ? 4 : -1;
    });
    EXPECT_EQ(factory().languageForModule(3), 4);
    factory().changeDBForModule(3, nullptr);
    // The language the provider returned (4) reaches the import request.
    EXPECT_EQ(m_imports, QStringList { "3/4 QuarnSuite_3_4.sqlite" });
}

// A packaged store's working copy: copied into Documents when absent, left
// as it is when it exists (the user's store survives a newer package), and
// named all the same when the package has no such file.
TEST_F(DatabaseFactoryTest, WorkingCopyIsCopiedOnceIntoDocuments)
{
    // write fails unless every byte was written; read returns empty bytes for a file that cannot
    // be opened.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString source = m_package + "/Extra.sqlite";
    const QString target = Sandbox::documents() + "/Extra.sqlite";
    ASSERT_TRUE(write(source, "first"));
    // The first call copies the source into Documents and returns the copy's path.
    EXPECT_EQ(factory().getNewDataBaseLocation(source), target);
    EXPECT_EQ(read(target), "first");
    // A changed source does not overwrite an existing copy; "first" remains.
    ASSERT_TRUE(write(source, "second"));
    EXPECT_EQ(factory().getNewDataBaseLocation(source), target);
    EXPECT_EQ(read(target), "first");
    // A missing source still yields its Documents path, and no file is created there.
    EXPECT_EQ(factory().getNewDataBaseLocation(m_package + "/Missing.sqlite"),
        Sandbox::documents() + "/Missing.sqlite");
    EXPECT_FALSE(QFileInfo::exists(Sandbox::documents() + "/Missing.sqlite"));
}
