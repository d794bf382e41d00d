#include "TestSandbox.h"

#include "DatabaseDAO.h"
#include "RuleSearch.h"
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

TEST_F(RuleSearchTest, Edition2023SearchesTranslationsExactly)
{
    auto search = [&](int gameType, const QString &text) {
        return ids(RuleSearch::search(*m_dao, 2, gameType, text, m_translate));
    };
    EXPECT_EQ(search(2, "ball"), "1,2"); // case-sensitive: "Ball" in a title is not "ball"
    EXPECT_EQ(search(2, "Ball"), "1");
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
