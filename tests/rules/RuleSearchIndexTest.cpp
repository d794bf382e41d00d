#include "TestSandbox.h"

#include "BookItemTextIndex.h"
#include "DatabaseDAO.h"
#include "Executor.h"
#include "FileFailure.h"
#include "Localization.h"
#include "MainQueue.h"
#include "RuleSearchIndex.h"
#include "RuleSearchIndexBuilder.h"
#include "RuleSearchRunner.h"
#include "RulesStore.h"
#include "RulesTestSupport.h"
#include "Sandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace rulestest;

namespace {

const unsigned kStroke = DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke;
const unsigned kAll = kStroke | DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch;

std::vector<qint64> pksOf(const std::vector<rules::BookItemSummary> &items)
{
    std::vector<qint64> pks;
    for (const auto &item : items)
        pks.push_back(item.pk);
    return pks;
}

// Everything a list row shows, null texts told from empty ones.
QString rowText(const rules::BookItemSummary &item)
{
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("<null>") : value; };
    QStringList parts { QString::number(item.pk), QString::number(item.id.value_or(-999)),
        QString::number(item.ordering_id.value_or(-999)), text(item.iconfile), text(item.title_stroke),
        text(item.title_match) };
    if (item.location)
        parts << QString::number(item.location->pk) << text(item.location->name) << text(item.location->label)
              << text(item.location->backgroundcolor) << text(item.location->iconfile);
    if (item.subtitle)
        parts << QString::number(item.subtitle->pk) << text(item.subtitle->id) << text(item.subtitle->label);
    return parts.join('|');
}

// Search texts cut from the store's own texts at many places and lengths
// (one and two characters use the index's short grams, three and more its
// trigrams), in other case too, plus texts that match nothing or everything.
// A cut may split a character outside the BMP, as no typed text does.
QStringList needlesFrom(const QStringList &texts)
{
    QStringList needles { "", "zzzq", "\"", "\"\"a", " ", "ss", "ß", "SS", "ball", "BALL", "Ball", "{ f0 }",
        "a*", "NEAR(a b)", "ü", "Ü" };
    QRandomGenerator random(17);
    for (int i = 0; i < 60 && !texts.isEmpty(); ++i) {
        const QString &text = texts[random.bounded(int(texts.size()))];
        if (text.isEmpty())
            continue;
        for (int length : { 1, 2, 3, 4, 7, 12 }) {
            const int from = random.bounded(int(text.size()));
            const QString cut = text.mid(from, length);
            needles << cut << cut.toUpper() << cut.toLower();
        }
    }
    needles.removeDuplicates();
    return needles;
}

QStringList storedTexts(RulesStore &store)
{
    QStringList texts;
    RulesStore::Statement st
        = store.prepare("SELECT title_stroke, text_stroke, title_match, text_match FROM bookitem");
    while (st.next()) {
        for (int column = 0; column < 4; ++column)
            texts << st.text(column);
    }
    return texts;
}

// The builder's worker is done.
void waitForBuilder()
{
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::minutes(2)));
}

// Turns the event loop, which brings the workers' answers, until the
// runner has answered its newest search.
bool answered(const RuleSearchRunner &runner)
{
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (runner.isSearching() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !runner.isSearching();
}

} // namespace

class RuleSearchIndexTest : public TestSandbox
{
protected:
    // Every search text gives the same rules from the index as from reading
    // every rule, for each field set.
    void expectSameAsScan(const QString &storePath, const QString &what)
    {
        RuleSearchIndexBuilder::prepare(storePath);
        waitForBuilder();
        auto store = RulesStore::open(storePath);
        ASSERT_TRUE(store->isOpen()) << what.toStdString();
        DatabaseDAO dao(store);
        auto scan = BookItemTextIndex::build(*store);
        ASSERT_TRUE(scan);
        const QStringList needles = needlesFrom(storedTexts(*store));
        size_t found = 0;
        for (const QString &needle : needles) {
            for (unsigned fields :
                { unsigned(DatabaseDAO::TitleStroke), kStroke, kAll, unsigned(DatabaseDAO::TextMatch) }) {
                QStringList expected;
                const auto scanned = scan->search(*store, needle, fields);
                ASSERT_TRUE(scanned.has_value());
                for (size_t position : *scanned)
                    expected << rowText(scan->entries()[position].summary);
                QStringList hits;
                for (const auto &row : dao.searchBookItems(needle, DatabaseDAO::SearchFields(int(fields))))
                    hits << rowText(row);
                EXPECT_EQ(hits, expected)
                    << what.toStdString() << " \"" << needle.toStdString() << "\" " << fields;
                found += hits.size();
            }
        }
        EXPECT_GT(found, needles.size()); // the texts were cut from the store, so most find something
        // ... and the answers came from the index, not from the scan it falls back to.
        const auto index = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(storePath));
        ASSERT_TRUE(index) << what.toStdString();
        EXPECT_TRUE(index->search("e", kAll).has_value());
        EXPECT_TRUE(index->search("the", kAll).has_value());
    }

    // The same for the translated search, with the translations of a
    // language's tables.
    void expectSameTranslatedAsScan(const QString &storePath, const QString &language)
    {
        Localization texts(language);
        const auto translate = [&](const QString &key) { return texts.localizedString(key); };
        RuleSearchIndexBuilder::prepare(storePath, translate, texts.fingerprint());
        waitForBuilder();
        auto store = RulesStore::open(storePath);
        DatabaseDAO dao(store);
        QStringList translated;
        for (const QString &key : storedTexts(*store))
            translated << translate(key);
        size_t found = 0;
        for (const QString &needle : needlesFrom(translated)) {
            for (const auto &order :
                { std::vector<DatabaseDAO::SearchField> { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke },
                    std::vector<DatabaseDAO::SearchField> { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke,
                        DatabaseDAO::TitleMatch, DatabaseDAO::TextMatch } }) {
                const auto expected = pksOf(dao.searchTranslatedBookItems(needle, order, translate));
                const auto hits
                    = pksOf(dao.searchTranslatedBookItems(needle, order, translate, texts.fingerprint()));
                EXPECT_EQ(hits, expected) << language.toStdString() << " \"" << needle.toStdString() << "\"";
                found += hits.size();
            }
        }
        EXPECT_GT(found, 0u);
        const auto index = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(storePath));
        ASSERT_TRUE(index);
        EXPECT_TRUE(index->searchTranslated("e", kAll, texts.fingerprint()).has_value());
    }

    QString generatedStore(int rules)
    {
        static const char *const words[] = { "ball", "Ball", "STROKE", "Grün", "grün", "ÜBUNG", "Straße",
            "STRASSE", "σίσυφος", "ΣΊΣΥΦΟΣ", "\U00010400x", "penalty", "re-drop", "50%", "a_b", "\"quoted\"",
            "ﬁne", "İstanbul", "", "  ", "tee" };
        QRandomGenerator random(2023);
        auto sentence = [&](int count) {
            QStringList parts;
            for (int i = 0; i < count; ++i)
                parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
            return parts.join(random.bounded(4) ? " " : "");
        };
        QJsonArray items;
        for (int id = 0; id < rules; ++id) {
            QJsonObject item { { "id", rules - id }, { "title_stroke", sentence(3) },
                { "text_stroke", sentence(25) } };
            // Some rules leave the match fields out (NULL), some leave them empty.
            if (id % 3)
                item.insert("title_match", id % 5 ? sentence(2) : QString());
            if (id % 4)
                item.insert("text_match", sentence(20));
            items.append(item);
        }
        const QString path = documents() + "/generated.sqlite";
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        EXPECT_TRUE(
            dao.createLocation(QJsonObject { { "name", "G" }, { "label", "G" }, { "bookitems", items } }));
        return path;
    }
};

TEST_F(RuleSearchIndexTest, AnswersLikeAScanOfEveryRule)
{
    expectSameAsScan(Sandbox::resources() + "/QuarnSuite_0_1_2019.sqlite", "2019 en");
    expectSameAsScan(Sandbox::resources() + "/QuarnSuite_0_3_2019.sqlite", "2019 de");
    expectSameAsScan(Sandbox::resources() + "/QuarnSuite_3_1.sqlite", "tips");
    expectSameAsScan(generatedStore(400), "generated");

    const QString path2023 = documents() + "/rules2023.sqlite";
    {
        auto store = RulesStore::open(path2023);
        DatabaseDAO dao(store);
        ASSERT_TRUE(fillFrom2023Feed(dao, Sandbox::resources()));
    }
    expectSameAsScan(path2023, "2023 keys");
    expectSameTranslatedAsScan(path2023, "en");
    expectSameTranslatedAsScan(path2023, "de");
    expectSameTranslatedAsScan(generatedStore(200), "en"); // keys without a translation stand for themselves
}

// A large index is searched in parts at once, each thread over a connection
// of its own: the parts together give what one search over every rule
// gives, in order, for texts long and short, found in many rules or few,
// in some fields or in all of them.
TEST_F(RuleSearchIndexTest, ALargeIndexSearchedInPartsAnswersLikeAScan)
{
    const QString path = generatedStore(4500);
    RuleSearchIndexBuilder::prepare(path);
    waitForBuilder();
    auto store = RulesStore::open(path);
    DatabaseDAO dao(store);
    auto scan = BookItemTextIndex::build(*store);
    ASSERT_TRUE(scan);
    const auto index = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(path));
    ASSERT_TRUE(index);
    // The parts' connections opened ahead, as the list does before anyone
    // types.
    index->openParts();
    ASSERT_TRUE(index->isOpen());
    for (const QString needle :
        { "ball", "BALL stroke", "penalty", "straße", "σίσυφος", "re-drop 50%", "zzzq" }) {
        for (unsigned fields : { unsigned(DatabaseDAO::TitleStroke), kStroke, kAll }) {
            const auto scanned = scan->search(*store, needle, fields);
            ASSERT_TRUE(scanned.has_value());
            const auto hits = index->search(needle, fields);
            ASSERT_TRUE(hits.has_value()) << needle.toStdString();
            std::vector<qint64> expected;
            for (size_t position : *scanned)
                expected.push_back(qint64(position));
            EXPECT_EQ(*hits, expected) << needle.toStdString() << " " << fields;
        }
    }
}

TEST_F(RuleSearchIndexTest, IsBuiltOnceAndRebuiltWhenTheStoreChanges)
{
    const QString path = generatedStore(50);
    const QString indexPath = RuleSearchIndex::pathForStore(path);
    EXPECT_TRUE(indexPath.startsWith(Sandbox::caches()));
    auto count = [&](const QString &text) {
        auto store = RulesStore::open(path);
        return DatabaseDAO(store).searchBookItems(text, DatabaseDAO::TitleStroke).size();
    };
    const auto ready = [&] {
        auto store = RulesStore::open(path);
        return RuleSearchIndex::openExisting(*store, indexPath) != nullptr;
    };
    // The first search reads the store and has the index built on a worker.
    const size_t balls = count("ball");
    ASSERT_GT(balls, 0u);
    waitForBuilder();
    ASSERT_TRUE(ready());
    const auto modified = [](const QString &file) { return QFileInfo(file).lastModified(); };
    const QDateTime first = modified(indexPath);

    // A store opened again uses the file as it is.
    EXPECT_EQ(count("ball"), balls);
    waitForBuilder();
    EXPECT_EQ(modified(indexPath), first);

    // Another write to the store: the index follows it, the search at once.
    {
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        ASSERT_TRUE(dao.createLocation(
            object(R"({"name": "N", "bookitems": [{"id": 999, "title_stroke": "one more BALL"}]})")));
    }
    EXPECT_FALSE(ready());
    EXPECT_EQ(count("ball"), balls + 1);
    waitForBuilder();
    EXPECT_TRUE(ready());
    EXPECT_EQ(count("ball"), balls + 1);

    // A damaged index file is replaced.
    writeFile(indexPath, QByteArray(4096, 'x'));
    EXPECT_EQ(count("ball"), balls + 1);
    waitForBuilder();
    EXPECT_TRUE(ready());
    EXPECT_EQ(count("ba"), count("bal"));
}

TEST_F(RuleSearchIndexTest, TranslationsAreIndexedAgainWhenTheyChange)
{
    auto store = RulesStore::open(documents() + "/keys.sqlite");
    DatabaseDAO dao(store);
    ASSERT_TRUE(dao.createLocation(object(R"({"name": "A", "bookitems": [
        {"id": 1, "title_stroke": "K1", "text_stroke": "K2"}, {"id": 2, "title_stroke": "K3", "text_stroke": ""}]})")));
    QHash<QString, QString> table { { "K1", "Ball at rest" }, { "K3", "Club" } };
    const auto translate = [&](const QString &key) { return table.value(key, key); };
    const std::vector<DatabaseDAO::SearchField> order { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke };
    const auto stampOfIndex = [&] {
        const auto index
            = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(store->path()));
        return index ? index->translationStamp() : QByteArray("none");
    };
    EXPECT_EQ(pksOf(dao.searchTranslatedBookItems("Ball", order, translate, "one")).size(), 1u);
    waitForBuilder();
    EXPECT_EQ(stampOfIndex(), "one");
    EXPECT_TRUE(dao.searchTranslatedBookItems("Club", order, translate, "one").size() == 1u);
    table["K3"] = "Ball marker";
    // The same stamp keeps what was indexed; a new one reads the texts
    // again at once and has them indexed on a worker.
    EXPECT_EQ(dao.searchTranslatedBookItems("Ball", order, translate, "one").size(), 1u);
    EXPECT_EQ(dao.searchTranslatedBookItems("Ball", order, translate, "two").size(), 2u);
    waitForBuilder();
    EXPECT_EQ(stampOfIndex(), "two");
    EXPECT_EQ(dao.searchTranslatedBookItems("Ba", order, translate, "two").size(), 2u);
    EXPECT_EQ(dao.searchTranslatedBookItems("Ball", order, translate, "two").size(), 2u);
    EXPECT_TRUE(dao.searchTranslatedBookItems("Club", order, translate, "two").empty());

    // Localization's fingerprint moves with the language and the overlay.
    Localization texts("en");
    const QByteArray english = texts.fingerprint();
    EXPECT_EQ(Localization("en").fingerprint(), english);
    texts.setLanguage("de");
    EXPECT_NE(texts.fingerprint(), english);
    texts.setLanguage("en");
    texts.setOverlay({ { "K1", "x" } });
    EXPECT_NE(texts.fingerprint(), english);
    texts.clearOverlay();
    EXPECT_EQ(texts.fingerprint(), english);
}

TEST_F(RuleSearchIndexTest, SearchStillAnswersWhenTheIndexCannotBeWritten)
{
    const QString path = generatedStore(30);
    auto store = RulesStore::open(path);
    const size_t expected = BookItemTextIndex::build(*store)->search(*store, "ball", kStroke)->size();
    ASSERT_GT(expected, 0u);
    // A file where the index folder should be.
    QDir().mkpath(Sandbox::caches());
    writeFile(Sandbox::caches() + "/RuleSearch", "not a folder");
    ConsoleCapture console;
    QStringList notices;
    std::mutex noticeMutex;
    FileFailure::setNoticeSink([&](const QString &file, const QString &reason) {
        std::lock_guard lock(noticeMutex);
        notices << file + ": " + reason;
    });
    EXPECT_EQ(
        DatabaseDAO(store).searchBookItems("ball", DatabaseDAO::SearchFields(int(kStroke))).size(), expected);
    waitForBuilder();
    FileFailure::setNoticeSink({});
    EXPECT_TRUE(console.contains(RuleSearchIndex::pathForStore(path)));
    // The report names the real cause, as the system gave it.
    EXPECT_EQ(notices,
        QStringList {
            RuleSearchIndex::pathForStore(path) + ": " + QString::fromLocal8Bit(std::strerror(ENOTDIR)) });
    // Not tried again on every key press while nothing changed.
    EXPECT_EQ(
        DatabaseDAO(store).searchBookItems("bal", DatabaseDAO::SearchFields(int(kStroke))).size(), expected);
    EXPECT_FALSE(RuleSearchIndexBuilder::isPreparing(path));
}

// A first start: the content of the 2023 edition is imported while the
// index of the same store is built, by the app's builder and by builds of
// other connections (two processes, or one still ending) at the same time.
// None of that is a failed save: no notice. Once the writes end, the index
// answers for all that the store holds.
TEST_F(RuleSearchIndexTest, BuildsRacingEachOtherAndAWriterRaiseNoAlarm)
{
    const QString path = generatedStore(300);
    const QString indexPath = RuleSearchIndex::pathForStore(path);
    QStringList notices;
    std::mutex noticeMutex;
    FileFailure::setNoticeSink([&](const QString &file, const QString &reason) {
        std::lock_guard lock(noticeMutex);
        notices << file + ": " + reason;
    });
    const auto translate = [](const QString &key) { return key + " (translated)"; };
    const QByteArray stamp = "racing";
    constexpr int kWrites = 40;
    std::atomic<bool> writing { true };
    std::atomic<int> written { 0 };
    std::thread importer([&] {
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        for (int i = 0; i < kWrites; ++i) {
            const QString rule = QStringLiteral(R"({"name": "W%1", "label": "W%1", "bookitems": [
                {"id": %2, "title_stroke": "written ball %1", "text_stroke": "K%1"}]})")
                                     .arg(i)
                                     .arg(10000 + i);
            written += dao.createLocation(object(rule.toUtf8().constData())) ? 1 : 0;
        }
        writing = false;
    });
    const auto buildAgainAndAgain = [&] {
        int builds = 0;
        while (writing || builds < 2) {
            auto store = RulesStore::open(path);
            if (RuleSearchIndex::open(*store, indexPath))
                RuleSearchIndex::indexTranslations(*store, indexPath, translate, stamp);
            ++builds;
        }
    };
    std::thread other(buildAgainAndAgain), third(buildAgainAndAgain);
    while (writing) {
        RuleSearchIndexBuilder::prepare(path, translate, stamp);
        QThread::yieldCurrentThread();
    }
    importer.join();
    other.join();
    third.join();
    RuleSearchIndexBuilder::prepare(path, translate, stamp);
    waitForBuilder();
    FileFailure::setNoticeSink({});
    EXPECT_EQ(written, kWrites);
    EXPECT_EQ(notices, QStringList {});
    // No file of a build is left behind.
    EXPECT_EQ(QDir(QFileInfo(indexPath).absolutePath()).entryList(QDir::Files),
        QStringList { QFileInfo(indexPath).fileName() });

    auto store = RulesStore::open(path);
    auto index = RuleSearchIndex::openExisting(*store, indexPath);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->translationStamp(), stamp);
    auto scan = BookItemTextIndex::build(*store);
    for (const QString &needle :
        { QStringLiteral("written ball"), QStringLiteral("ball"), QStringLiteral("b") }) {
        const auto hits = index->search(needle, kStroke);
        ASSERT_TRUE(hits);
        EXPECT_EQ(hits->size(), scan->search(*store, needle, kStroke)->size()) << needle.toStdString();
    }
    const auto translated = index->searchTranslated("K39 (translated)", kStroke, stamp);
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->size(), 1u);
}

// A large store: the index is built on a worker (the translations it
// indexes are asked for there, never on this thread), the search answers
// from the store meanwhile, and those answers are the rows the finished
// index gives.
TEST_F(RuleSearchIndexTest, IsBuiltOnAWorkerWhileSearchesGiveTheSameRows)
{
    QHash<QString, QString> table;
    QJsonArray locations;
    QRandomGenerator random(15000);
    static const char *const words[]
        = { "ball", "Ball", "stroke", "Grün", "penalty", "drop", "tee", "Straße" };
    const auto sentence = [&](int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
        return parts.join(' ');
    };
    const QString path = documents() + "/large.sqlite";
    {
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        int id = 0;
        for (int l = 0; l < 30; ++l) {
            QJsonArray items;
            for (int r = 0; r < 500; ++r, ++id) {
                const QString title = QStringLiteral("T%1").arg(id), text = QStringLiteral("X%1").arg(id);
                table.insert(title, sentence(3));
                table.insert(text, sentence(12));
                items.append(
                    QJsonObject { { "id", id }, { "title_stroke", title }, { "text_stroke", text } });
            }
            ASSERT_TRUE(
                dao.createLocation(QJsonObject { { "name", QString::number(l) }, { "bookitems", items } }));
        }
    }
    const QByteArray stamp = "large";
    std::atomic<int> onMain { 0 }, onWorker { 0 };
    QThread *const main = QThread::currentThread();
    // The worker waits at its first translation until the searches below
    // are done, so they surely run before the translations are indexed.
    std::promise<void> searched;
    std::shared_future<void> searchesDone = searched.get_future().share();
    RuleSearchIndexBuilder::prepare(
        path,
        [&, searchesDone](const QString &key) {
            if ((QThread::currentThread() == main ? onMain : onWorker)++ == 0)
                searchesDone.wait_for(std::chrono::minutes(1));
            return table.value(key, key);
        },
        stamp);
    ASSERT_TRUE(RuleSearchIndexBuilder::isPreparing(path));

    auto store = RulesStore::open(path);
    DatabaseDAO dao(store);
    const auto translate = [&](const QString &key) { return table.value(key, key); };
    const std::vector<DatabaseDAO::SearchField> order { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke };
    const QStringList needles { "b", "Ba", "ball", "Grün", "Straße drop", "zzz" };
    const auto searchAll = [&] {
        QStringList rows;
        for (const QString &needle : needles) {
            QStringList translated, folded;
            for (const auto &row : dao.searchTranslatedBookItems(needle, order, translate, stamp))
                translated << rowText(row);
            for (const auto &row : dao.searchBookItems(needle, DatabaseDAO::SearchFields(int(kStroke))))
                folded << rowText(row);
            rows << needle + ": " + translated.join(',') + " / " + folded.join(',');
        }
        return rows;
    };
    // Searches while the worker builds: the index is not there yet.
    ASSERT_FALSE(RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(path)));
    const QStringList meanwhile = searchAll();

    // The screen's runner meanwhile: the key presses below return at once,
    // the rules are read on a worker, and only the newest search is
    // answered.
    constexpr int kEdition2023 = 2, kStrokePlay = 2;
    std::atomic<int> runnerOnMain { 0 }, runnerOnWorker { 0 };
    const auto runnerTranslate = [&](const QString &key) {
        ++(QThread::currentThread() == main ? runnerOnMain : runnerOnWorker);
        return table.value(key, key);
    };
    std::vector<QStringList> answers;
    RuleSearchRunner runner([&](RuleHits hits) {
        // Each row as a shown row reads it, and all of them at once as the
        // rule page takes them.
        QStringList texts;
        for (size_t hit = 0; hit < hits.size(); ++hit)
            texts << rowText(hits.summary(hit).value_or(rules::BookItemSummary {}));
        QStringList all;
        for (const auto &row : hits.summaries())
            all << rowText(row);
        EXPECT_EQ(all, texts);
        answers.push_back(texts);
    });
    for (const char *typed : { "b", "ba", "ball", "Ball" })
        runner.search(dao, kEdition2023, kStrokePlay, typed, runnerTranslate, stamp);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(answered(runner));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_GT(answers[0].size(), 100);
    EXPECT_EQ(runnerOnMain.load(), 0);
    EXPECT_GE(runnerOnWorker.load(), 15000);
    // A runner that goes while its worker reads never answers.
    int lateAnswers = 0;
    auto gone = std::make_unique<RuleSearchRunner>([&](RuleHits) { ++lateAnswers; });
    gone->search(dao, kEdition2023, kStrokePlay, "drop", runnerTranslate, stamp);
    EXPECT_TRUE(gone->isSearching());
    gone.reset();
    // No search indexed the translations itself.
    if (const auto early = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(path))) {
        EXPECT_NE(early->translationStamp(), stamp);
    }
    searched.set_value();
    waitForBuilder();
    const auto index = RuleSearchIndex::openExisting(*store, RuleSearchIndex::pathForStore(path));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->ruleCount(), 15000);
    EXPECT_EQ(index->translationStamp(), stamp);
    EXPECT_EQ(searchAll(), meanwhile);
    EXPECT_GE(onWorker.load(), 30000);
    EXPECT_EQ(onMain.load(), 0);

    // The worker's rows are the finished index's, which now answers before
    // the key press returns.
    runner.search(dao, kEdition2023, kStrokePlay, "Ball", runnerTranslate, stamp);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(runner.isSearching());
    EXPECT_EQ(answers[1], answers[0]);
    MainQueue::drain();
    EXPECT_EQ(lateAnswers, 0);
}

namespace {

// The index file's bytes moved into place as another file (a new inode),
// as a copy or a restore would.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    const QString beside = path + ".damaged";
    writeFile(beside, bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
}

// Rows of the index changed in place through SQLite itself, as a tool
// would change them.
void changeThroughSqlite(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close_v2(db);
}

QByteArray changedThroughSqlite(const QString &scratch, const QByteArray &good, const char *sql)
{
    writeFile(scratch, good);
    changeThroughSqlite(scratch, sql);
    return fileBytes(scratch);
}

// The same, with the file's modification time given back: to the app it
// is still the file it checked.
void changeUnnoticed(const QString &path, const char *sql)
{
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    changeThroughSqlite(path, sql);
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
}

} // namespace

// However the file was damaged, the index's own check finds it before a
// search reads it, says so, and the index is built again: every search
// gives what a read of every rule gives, before the new index and after.
// A file damaged while the app believes it checked fails the read of the
// damaged page instead, and is built again as well.
TEST_F(RuleSearchIndexTest, ADamagedIndexIsFoundAndBuiltAgain)
{
    const QString path = generatedStore(400);
    const QString indexPath = RuleSearchIndex::pathForStore(path);
    RuleSearchIndexBuilder::prepare(path);
    waitForBuilder();
    const QByteArray good = fileBytes(indexPath);
    const qint64 page = 65536;
    const qint64 pages = good.size() / page;
    ASSERT_EQ(good.size() % page, 0);
    ASSERT_GE(pages, 4);

    auto pristine = RulesStore::open(path);
    QStringList needles = needlesFrom(storedTexts(*pristine)).mid(0, 80);
    QHash<QString, QStringList> expected;
    for (const QString &needle : needles) {
        for (const auto &row :
            DatabaseDAO(pristine).scanBookItems(needle, DatabaseDAO::SearchFields(int(kAll))))
            expected[needle] << rowText(row);
    }
    pristine.reset();
    const auto searchesAsAScan = [&](const char *when) {
        auto store = RulesStore::open(path);
        DatabaseDAO dao(store);
        for (const QString &needle : needles) {
            QStringList hits;
            for (const auto &row : dao.searchBookItems(needle, DatabaseDAO::SearchFields(int(kAll))))
                hits << rowText(row);
            EXPECT_EQ(hits.join('\n').toStdString(), expected.value(needle).join('\n').toStdString())
                << when << " \"" << needle.toStdString() << "\"";
        }
    };

    const auto changed = [&](qint64 at) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    std::vector<std::pair<std::string, QByteArray>> damages {
        { "cut to its header", good.left(100) },
        { "cut to one page", good.left(page) },
        { "cut in half", good.left(good.size() / 2) },
        { "one page short", good.left(good.size() - page) },
        { "cut in its last page", good.left(good.size() - page / 2) },
        { "one byte short", good.left(good.size() - 1) },
        { "a page too long", good + QByteArray(page, '\0') },
        { "page size changed", changed(16) },
        { "reserved bytes changed", changed(20) },
        { "change counter changed", changed(24) },
        { "page count changed", changed(31) },
        { "schema cookie changed", changed(43) },
        { "checksum of page 2 changed", changed(2 * page - 3) },
        { "page 2 written over page 3", good.left(2 * page) + good.mid(page, page) + good.mid(3 * page) },
        { "list rows changed through SQLite",
            changedThroughSqlite(root() + "/scratch.sqlite", good,
                "UPDATE summary SET title_stroke = 'changed' WHERE ordinal % 3 = 0") },
        { "short texts removed through SQLite",
            changedThroughSqlite(
                root() + "/scratch.sqlite", good, "DELETE FROM folded_short WHERE field = 1") },
        { "rule keys changed through SQLite",
            changedThroughSqlite(root() + "/scratch.sqlite", good,
                "UPDATE meta SET value = substr(value, 9) || substr(value, 1, 8) WHERE name = 'pks'") },
    };
    for (qint64 n = 1; n <= pages; ++n)
        damages.push_back(
            { "a byte of page " + std::to_string(n) + " changed", changed((n - 1) * page + page / 2) });

    for (const auto &[what, damaged] : damages) {
        SCOPED_TRACE(what);
        ASSERT_NE(damaged, good);
        replaceFile(indexPath, damaged);
        ConsoleCapture console;
        // A key press before anything checked the file reads every rule.
        searchesAsAScan("before the check");
        // The check at the start, on a worker, and the index built again.
        RuleSearchIndexBuilder::prepare(path);
        waitForBuilder();
        EXPECT_TRUE(console.contains("The rule search index " + indexPath + " is damaged"))
            << console.lines().join('\n').toStdString();
        EXPECT_NE(fileBytes(indexPath), damaged);
        {
            auto store = RulesStore::open(path);
            EXPECT_TRUE(RuleSearchIndex::openExisting(*store, indexPath));
        }
        searchesAsAScan("after the build");
    }

    // Damaged after it was checked.
    ConsoleCapture console;
    changeUnnoticed(indexPath, "UPDATE summary SET title_stroke = 'changed' WHERE ordinal % 3 = 0");
    searchesAsAScan("with rows changed unnoticed");
    EXPECT_TRUE(console.contains("The rule search index " + indexPath + " is damaged"))
        << console.lines().join('\n').toStdString();
    waitForBuilder();
    auto store = RulesStore::open(path);
    EXPECT_TRUE(RuleSearchIndex::openExisting(*store, indexPath));
    searchesAsAScan("after the build");
}
