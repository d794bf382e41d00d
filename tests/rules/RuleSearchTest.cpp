#include "TestSandbox.h"

#include "BookItemTextIndex.h"
#include "DatabaseDAO.h"
#include "Executor.h"
#include "RuleSearch.h"
#include "RuleSearchIndexBuilder.h"
#include "RulesStore.h"
#include "RulesTestSupport.h"

#include <QHash>

using namespace rulestest;

namespace {

rules::BookItemSummary row(qint64 pk, std::optional<qint64> ordering)
{
    rules::BookItemSummary item;
    item.pk = pk;
    item.id = pk;
    item.ordering_id = ordering;
    return item;
}

QString pks(const std::vector<rules::BookItemSummary> &items)
{
    QString text;
    for (const auto &item : items)
        text += QString::number(item.pk);
    return text;
}

} // namespace

TEST(RuleSearchPlacement, MovesEachItemToItsOrderingIdInTurn)
{
    struct Case
    {
        const char *name;
        std::vector<rules::BookItemSummary> items;
        QString expected;
    };
    // Items 1..n named by pk; ordering ids as given.
    const Case cases[] = {
        // A(2), B(-), C(0), D(3): C, B, A, D.
        { "worked example", { row(1, 2), row(2, {}), row(3, 0), row(4, 3) }, "3214" },
        { "two items: only 0 moves", { row(1, {}), row(2, 0) }, "21" },
        { "two items: 1 is n - 1 and stays", { row(1, 1), row(2, {}) }, "12" },
        { "negative and too large stay", { row(1, -1), row(2, 7), row(3, {}) }, "123" },
        { "n - 2 moves", { row(1, 2), row(2, {}), row(3, {}), row(4, {}) }, "2314" },
        { "empty", {}, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pks(RuleSearch::placeByOrderingId(c.items)), c.expected) << c.name;
}

TEST(RuleSearchRows, MatchTitleOnlyWithARealTranslation)
{
    const QHash<QString, QString> table { { "T_s", "Stroke title" }, { "T_m", "Match title" },
        { "T_empty", "" } };
    const auto translate = [&](const QString &key) { return table.value(key, key); };
    rules::BookItemSummary item;
    item.title_stroke = "T_s";
    item.title_match = "T_m";
    EXPECT_EQ(RuleSearch::rowTitle(item, 2, translate), "Stroke title");
    EXPECT_EQ(RuleSearch::rowTitle(item, 1, translate), "Match title");
    item.title_match = "T_empty";
    EXPECT_EQ(RuleSearch::rowTitle(item, 1, translate), "Stroke title");
    item.title_match = "T_untranslated";
    EXPECT_EQ(RuleSearch::rowTitle(item, 1, translate), "Stroke title");
    item.title_match = "";
    EXPECT_EQ(RuleSearch::rowTitle(item, 1, translate), "Stroke title");
}

class RuleSearchTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        m_store = RulesStore::open(documents() + "/content.sqlite");
        m_dao = std::make_unique<DatabaseDAO>(m_store);
        // Keys as the 2023 feed stores them; the translations below.
        ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Tee", "label": "L_tee", "bookitems": [
            {"id": 3, "title_stroke": "K3ts", "text_stroke": "K3xs", "title_match": "K3tm", "text_match": "K3xm"},
            {"id": 1, "title_stroke": "K1ts", "text_stroke": "K1xs", "title_match": "K1tm", "text_match": "K1xm"}]})")));
        ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Green", "label": "L_green", "bookitems": [
            {"id": 2, "title_stroke": "K2ts", "text_stroke": "K2xs", "title_match": "K2tm", "text_match": "K2xm"}]})")));
    }

    QString ids(const std::vector<rules::BookItemSummary> &items) const
    {
        QStringList list;
        for (const auto &item : items)
            list << QString::number(item.id.value_or(-1));
        return list.join(',');
    }

    QHash<QString, QString> m_table { { "K1ts", "Ball at rest" }, { "K1xs", "the ball moved" },
        { "K2ts", "Green" }, { "K2xs", "Mark the ball" }, { "K2xm", "Concede the next stroke" },
        { "K3ts", "Club" }, { "K3xs", "" }, { "K3tm", "Brücke" }, { "K3xm", "" } };
    RuleSearch::Translator m_translate = [this](const QString &key) { return m_table.value(key, key); };
    std::shared_ptr<RulesStore> m_store;
    std::unique_ptr<DatabaseDAO> m_dao;
};

TEST_F(RuleSearchTest, Edition2023SearchesTranslationsIgnoringCase)
{
    auto search = [&](int gameType, const QString &text) {
        return ids(RuleSearch::search(*m_dao, 2, gameType, text, m_translate));
    };
    EXPECT_EQ(search(2, "ball"), "1,2");
    EXPECT_EQ(search(2, "Ball"), "1,2"); // "Mark the ball" too, however it is typed
    EXPECT_EQ(search(2, "mark THE"), "2");
    EXPECT_EQ(search(1, "BRÜCKE"), "3"); // folded beyond ASCII
    EXPECT_EQ(search(1, "brucke"), ""); // accents still count
    EXPECT_EQ(search(2, "stroke"), ""); // only a match text holds it
    EXPECT_EQ(search(1, "stroke"), "2");
    EXPECT_EQ(search(1, "ball"), "1,2"); // match play also finds a stroke-text hit
    EXPECT_EQ(search(1, "Brü"), "3");
    EXPECT_EQ(search(2, "K1"), ""); // keys themselves are not searched when translated
    EXPECT_EQ(search(1, ""), ""); // an empty text finds nothing
    EXPECT_EQ(search(0, "Ball"), ""); // another game type finds nothing
    EXPECT_EQ(search(3, "Ball"), "");
}

TEST_F(RuleSearchTest, Edition2019IgnoresCaseAndGroupsByFirstHit)
{
    m_store = RulesStore::open(documents() + "/plain.sqlite");
    m_dao = std::make_unique<DatabaseDAO>(m_store);
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Green", "label": "Green", "bookitems": [
        {"id": 4, "title_stroke": "Repair", "text_stroke": "pitch marks", "title_match": "", "text_match": "Ball mark"}]})")));
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Tee", "label": "Tee", "bookitems": [
        {"id": 2, "title_stroke": "BALL off the tee", "text_stroke": "", "title_match": "", "text_match": ""},
        {"id": 7, "title_stroke": "Order", "text_stroke": "Honour", "title_match": "", "text_match": "ball"}]})")));
    const auto none = [](const QString &key) { return key; };
    EXPECT_EQ(ids(RuleSearch::search(*m_dao, 1, 2, "ball", none)), "2");
    const auto hits = RuleSearch::search(*m_dao, 1, 1, "ball", none);
    EXPECT_EQ(ids(hits), "2,4,7");
    const auto groups = RuleSearch::groupByLocation(hits);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].location.label, "Tee");
    EXPECT_EQ(ids(groups[0].items), "2,7");
    EXPECT_EQ(groups[1].location.label, "Green");
    EXPECT_EQ(ids(groups[1].items), "4");
    // An empty text matches every present field in the 2019 edition.
    EXPECT_EQ(ids(RuleSearch::search(*m_dao, 1, 2, "", none)), "2,4,7");
}

// The hits of the screen's search, from the index and from a read of every
// rule alike: grouped by location label in the order of each group's first
// hit (two locations with one label share a group), each group placed by
// its ordering ids in the 2023 edition, and each shown row read on its own.
TEST_F(RuleSearchTest, HitsGroupAndPlaceLikeTheRowsTheyStandFor)
{
    m_store = RulesStore::open(documents() + "/hits.sqlite");
    m_dao = std::make_unique<DatabaseDAO>(m_store);
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "X", "label": "Tee", "bookitems": [
        {"id": 2, "title_stroke": "ball two", "ordering_id": 2}, {"id": 3, "title_stroke": "ball three"},
        {"id": 4, "title_stroke": "ball four", "ordering_id": 0},
        {"id": 6, "title_stroke": "ball six", "ordering_id": 3}, {"id": 7, "title_stroke": "no hit"}]})")));
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Y", "label": "Green", "bookitems": [
        {"id": 1, "title_stroke": "ball one", "ordering_id": 0}]})")));
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Z", "label": "Tee", "bookitems": [
        {"id": 5, "title_stroke": "ball five"}]})")));
    const auto shown = [](const RuleHits &hits, bool placed) {
        QStringList groups;
        for (const RuleHits::Group &group : hits.groups(placed)) {
            QStringList rows;
            for (size_t hit : group.hits) {
                const auto row = hits.summary(hit);
                rows << (row ? QString::number(row->id.value_or(-1)) + " " + row->title_stroke : "?");
            }
            groups << group.location.label + ": " + rows.join(", ");
        }
        return groups.join(" | ");
    };
    // Hits 1 to 6 by id; Tee's five, placed: 2 to index 2 (3 4 2 5 6), 4 to
    // index 0 (4 3 2 5 6), 6 to index 3 (4 3 2 6 5).
    const QString unplaced = "Green: 1 ball one | Tee: 2 ball two, 3 ball three, 4 ball four, 5 ball five, 6 ball six";
    const QString placed = "Green: 1 ball one | Tee: 4 ball four, 3 ball three, 2 ball two, 6 ball six, 5 ball five";
    const RuleHits scanned(m_dao->scanBookItems("ball", DatabaseDAO::TitleStroke));
    EXPECT_EQ(shown(scanned, false), unplaced);
    EXPECT_EQ(shown(scanned, true), placed);

    RuleSearchIndexBuilder::prepare(m_store->path());
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::minutes(1)));
    const auto indexed = m_dao->searchHitsInIndex("ball", DatabaseDAO::TitleStroke);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(shown(*indexed, false), unplaced);
    EXPECT_EQ(shown(*indexed, true), placed);
    ASSERT_EQ(indexed->size(), 6u);
    EXPECT_EQ(indexed->pkAt(0), scanned.pkAt(0));
    // The rule page's list: every hit in match order, as the scan gives it.
    QStringList fromIndex, fromScan;
    for (const auto &row : indexed->summaries())
        fromIndex << QString::number(row.id.value_or(-1)) + (row.location ? row.location->name : "-");
    for (const auto &row : scanned.summaries())
        fromScan << QString::number(row.id.value_or(-1)) + (row.location ? row.location->name : "-");
    EXPECT_EQ(fromIndex, fromScan);
    EXPECT_EQ(fromIndex.join(' '), "1Y 2X 3X 4X 5Z 6X");
}

// A read of every rule reads the texts anew on each search; a rule another
// connection added since its list was made is one the list does not know,
// and the search gives up rather than leave it out.
TEST_F(RuleSearchTest, AReadOfEveryRuleGivesUpOnARuleItsListDoesNotKnow)
{
    auto list = BookItemTextIndex::build(*m_store);
    ASSERT_TRUE(list);
    const std::vector<BookItemTextIndex::Field> order { BookItemTextIndex::TextStroke };
    ASSERT_TRUE(list->searchTranslated(*m_store, "Mark", order, m_translate).has_value());
    ASSERT_TRUE(list->search(*m_store, "k2", 1u << BookItemTextIndex::TextStroke).has_value());

    auto other = RulesStore::open(m_store->path());
    DatabaseDAO writer(other);
    ASSERT_TRUE(writer.createLocation(object(R"({"name": "Bunker", "label": "L_bunker", "bookitems": [
        {"id": 9, "title_stroke": "K9ts", "text_stroke": "K9xs"}]})")));
    EXPECT_FALSE(list->searchTranslated(*m_store, "Mark", order, m_translate).has_value());
    EXPECT_FALSE(list->search(*m_store, "k2", 1u << BookItemTextIndex::TextStroke).has_value());
    // A list made now knows it.
    EXPECT_EQ(ids(m_dao->scanBookItems("k9", DatabaseDAO::TextStroke)), "9");
}
