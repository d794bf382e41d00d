// Something other than a plain file where a rule book's database files
// should be (the store, the search index, their journals): a start of the
// rules module and a search answer at once, never wait on it, name what
// they refused, and search whatever they can still read.

#include "TestSandbox.h"

#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "PlainFile.h"
#include "PlantedFile.h"
#include "RuleSearchIndex.h"
#include "RulesStore.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using PlantedFile::Kind;

namespace {

const DatabaseDAO::SearchFields kAll
    = DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke | DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch;
const QString kText = QStringLiteral("ball");

class PlantedStoreFilesTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        m_resources = Sandbox::resources();
    }

    // A home of its own for each case: every refusal is named once per
    // file and run.
    void freshHome(const QString &name, int edition)
    {
        SingletonRegistry::resetAll();
        Sandbox::setRoot(root() + QLatin1Char('/') + name);
        ASSERT_TRUE(Sandbox::createStandardFolders());
        Sandbox::setResources(m_resources);
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(edition);
        DatabaseFactory::sharedInstance().setLegacyImportStarter(
            [](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
    }

    static QString store2019()
    {
        return Sandbox::documents() + QStringLiteral("/QuarnSuite_0_1_2019.sqlite");
    }

    struct Searched
    {
        bool answered = false;
        size_t atStart = 0; // before the index was prepared, or while it was
        size_t afterwards = 0; // once the preparation ended
    };

    // The start of the rules module and a search, on a thread of its own
    // (the module's store belongs to the thread that opened it); again once
    // the search index was prepared. The bound only turns a hang into a
    // failure: a reader held in a pipe's open is then let go.
    static Searched startAndSearch(const QString &pipe)
    {
        Searched searched;
        std::atomic<bool> done { false };
        std::thread worker([&] {
            DatabaseFactory &factory = DatabaseFactory::sharedInstance();
            factory.clearDatabaseData();
            factory.changeDBForModule(0, nullptr);
            const auto dao = factory.getDaoForModule(0);
            searched.atStart = dao->searchBookItems(kText, kAll).size();
            Executor::shared().waitForIdle(std::chrono::minutes(1));
            searched.afterwards = dao->searchBookItems(kText, kAll).size();
            done = true;
        });
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        searched.answered = done;
        while (!done || Executor::shared().activeCount() > 0) {
            PlantedFile::releaseReader(pipe);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        worker.join();
        return searched;
    }

    QString m_resources;
};

} // namespace

TEST_F(PlantedStoreFilesTest, OnlyPlainFilesAreOpenedAndTheSearchAnswers)
{
    size_t everyHit = 0;
    {
        auto pristine = RulesStore::open(m_resources + QStringLiteral("/QuarnSuite_0_1_2019.sqlite"));
        everyHit = DatabaseDAO(pristine).scanBookItems(kText, kAll).size();
    }
    ASSERT_GT(everyHit, 0u);
    enum class Where { Store, StoreJournal, Index, IndexJournal };
    enum class Then {
        Refused, // named, and the module is empty
        Replaced, // the package's copy takes its place
        Searched, // named, and the search reads the store or a new index
    };
    const struct
    {
        Where where;
        Kind kind;
        Then then;
    } cases[] = {
        { Where::Store, Kind::Pipe, Then::Refused },
        { Where::Store, Kind::Socket, Then::Refused },
        { Where::Store, Kind::Folder, Then::Refused },
        { Where::Store, Kind::LinkToNowhere, Then::Replaced },
        { Where::StoreJournal, Kind::Pipe, Then::Refused },
        { Where::StoreJournal, Kind::Socket, Then::Refused },
        { Where::StoreJournal, Kind::Folder, Then::Refused },
        { Where::StoreJournal, Kind::LinkToNowhere, Then::Searched },
        { Where::Index, Kind::Pipe, Then::Searched },
        { Where::Index, Kind::Socket, Then::Searched },
        { Where::Index, Kind::Folder, Then::Searched },
        { Where::Index, Kind::LinkToNowhere, Then::Searched },
        { Where::IndexJournal, Kind::Pipe, Then::Searched },
        { Where::IndexJournal, Kind::Socket, Then::Searched },
        { Where::IndexJournal, Kind::Folder, Then::Searched },
        { Where::IndexJournal, Kind::LinkToNowhere, Then::Searched },
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("case-%1").arg(++number);
        freshHome(name, RulesYearManager::kEdition2019);
        const QString store = store2019();
        const QString index = RuleSearchIndex::pathForStore(store);
        const QString path = c.where == Where::Store ? store
            : c.where == Where::StoreJournal         ? store + QStringLiteral("-journal")
            : c.where == Where::Index                ? index
                                                     : index + QStringLiteral("-journal");
        SCOPED_TRACE(
            QStringLiteral("%1: %2 at %3").arg(name, PlantedFile::nameOf(c.kind), path).toStdString());
        const QString linkTarget = root() + QStringLiteral("/elsewhere-") + name;
        ASSERT_TRUE(PlantedFile::plant(path, c.kind, linkTarget));

        ConsoleCapture console;
        const Searched searched = startAndSearch(path);
        EXPECT_TRUE(searched.answered) << "the start or the search waited on it";
        const QString named = path + QStringLiteral(" is ") + PlantedFile::nameOf(c.kind);
        switch (c.then) {
        case Then::Refused:
            EXPECT_EQ(searched.atStart, 0u);
            EXPECT_EQ(searched.afterwards, 0u);
            EXPECT_TRUE(console.contains(named)) << console.lines().join('\n').toStdString();
            break;
        case Then::Replaced:
            EXPECT_EQ(searched.atStart, everyHit);
            EXPECT_EQ(searched.afterwards, everyHit);
            EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
            break;
        case Then::Searched:
            EXPECT_EQ(searched.atStart, everyHit);
            EXPECT_EQ(searched.afterwards, everyHit);
            // A link to nowhere is as good as nothing where nothing is created.
            if (c.kind != Kind::LinkToNowhere) {
                EXPECT_TRUE(console.contains(named)) << console.lines().join('\n').toStdString();
            }
            break;
        }
        // Nothing was made through a link, wherever it points.
        EXPECT_FALSE(QFileInfo::exists(linkTarget));
    }
}

// The 2023 store is made by the app, empty, on the first start: never
// through a link, which would make it wherever the link points; the link
// gives way to the app's own file.
TEST_F(PlantedStoreFilesTest, NoStoreIsCreatedThroughALink)
{
    freshHome(QStringLiteral("link"), RulesYearManager::kEdition2023);
    const QString store = Sandbox::documents() + QStringLiteral("/QuarnSuite_0_1_2023.sqlite");
    const QString linkTarget = root() + QStringLiteral("/elsewhere.sqlite");
    ASSERT_TRUE(PlantedFile::plant(store, Kind::LinkToNowhere, linkTarget));
    ConsoleCapture console;
    const Searched searched = startAndSearch(store);
    EXPECT_TRUE(searched.answered);
    EXPECT_FALSE(QFileInfo::exists(linkTarget));
    EXPECT_TRUE(QFileInfo(store).isFile() && !QFileInfo(store).isSymLink());
    EXPECT_TRUE(console.contains(store + QStringLiteral(": a symbolic link")))
        << console.lines().join('\n').toStdString();
}

// Rule book files moved out of the home and replaced by symbolic links to
// where they went: the app opens its files by the names it gave them, so
// each link gives way to a file of the app's own (the package's copy of
// the store, a new search index), the rule book still answers and takes a
// write, and the files outside stay exactly as they were. Before, the app
// opened the store outside and wrote to it.
TEST_F(PlantedStoreFilesTest, ALinkToAFileOutsideGivesWayAndTheFileStaysAsItWas)
{
    const QString package = m_resources + QStringLiteral("/QuarnSuite_0_1_2019.sqlite");
    size_t everyHit = 0;
    {
        auto pristine = RulesStore::open(package);
        everyHit = DatabaseDAO(pristine).scanBookItems(kText, kAll).size();
    }
    ASSERT_GT(everyHit, 0u);
    enum class Where { Store, StoreJournal, Index };
    int number = 0;
    for (const Where where : { Where::Store, Where::StoreJournal, Where::Index }) {
        const QString name = QStringLiteral("outside-%1").arg(++number);
        freshHome(name, RulesYearManager::kEdition2019);
        const QString store = store2019();
        const QString path = where == Where::Store ? store
            : where == Where::StoreJournal         ? store + QStringLiteral("-journal")
                                                   : RuleSearchIndex::pathForStore(store);
        SCOPED_TRACE(path.toStdString());
        // The store as it was moved out (a copy of the package's); a journal
        // or an index with other bytes.
        const QString outside = root() + QLatin1Char('/') + name + QStringLiteral("-moved-out");
        if (where == Where::Store) {
            ASSERT_TRUE(QFile::copy(package, outside));
        } else {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x5a'));
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(QFile::link(outside, path));
        const QByteArray before = PlainFile::read(outside).bytes;
        ASSERT_FALSE(before.isEmpty());

        ConsoleCapture console;
        size_t hits = 0;
        bool wrote = false;
        std::atomic<bool> done { false };
        std::thread worker([&] {
            DatabaseFactory &factory = DatabaseFactory::sharedInstance();
            factory.clearDatabaseData();
            factory.changeDBForModule(0, nullptr);
            const auto dao = factory.getDaoForModule(0);
            hits = dao->searchBookItems(kText, kAll).size();
            wrote = dao->managedObjectContext()->setContentVersion(20230101);
            Executor::shared().waitForIdle(std::chrono::minutes(1));
            hits = std::min(hits, dao->searchBookItems(kText, kAll).size());
            done = true;
        });
        while (!done || Executor::shared().activeCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        worker.join();
        EXPECT_EQ(hits, everyHit);
        EXPECT_TRUE(wrote);
        EXPECT_EQ(PlainFile::read(outside).bytes, before) << "the file outside was changed";
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_TRUE(QFileInfo(store).isFile() && !QFileInfo(store).isSymLink());
        EXPECT_TRUE(console.contains(path)) << console.lines().join('\n').toStdString();
    }
}
