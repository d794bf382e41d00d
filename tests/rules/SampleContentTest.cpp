/*
 * Opens the sample rule stores shipped with the app through DatabaseFactory, as the screens do,
 * and checks what the DAO reads back from them. Each test sets a rules year first and then calls
 * open. Open fixes the language, drops the factory's cached data and switches the module's
 * database before handing out the DAO, so each call yields a DAO for the store of that module and
 * language. The 2023 test starts from an empty store and fills it from the packaged JSON feed.
 */
#include "TestSandbox.h"

#include "DatabaseFactory.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace rulestest;

// The content the app package ships, opened the way the screens open it.
class SampleContentTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        RulesYearManager::registerDefaults();
        // A starter that does nothing, so opening a store never begins a legacy import during the
        // tests.
        factory().setLegacyImportStarter([](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
    }

    static DatabaseFactory &factory() { return DatabaseFactory::sharedInstance(); }

    std::shared_ptr<DatabaseDAO> open(int module, int language)
    {
        // The provider ignores its argument and answers the chosen language. It is set before
        // clearDatabaseData and changeDBForModule so the store they pick follows it: module 3 with
        // language 3 lands on QuarnSuite_3_3.sqlite.
        factory().setLanguageProvider([language](int) { return language; });
        factory().clearDatabaseData();
        factory().changeDBForModule(module, nullptr);
        return factory().getDaoForModule(module);
    }

    static QStringList names(const std::vector<rules::Image> &images)
    {
        // Keeps the filenames in the vector's order, so the comparisons check the sorting and not
        // only which names are present.
        QStringList list;
        for (const rules::Image &image : images)
            list << image.filename;
        return list;
    }
};

TEST_F(SampleContentTest, EveryPackagedStoreOpensWithContent)
{
    struct Store
    {
        int module;
        int edition;
        int language;
    };
    // Module 3 is opened with edition 0 and module 0 with edition 1, each in languages 1 and 3.
    // The year is set before open so the factory picks that edition's store.
    for (const Store &s : { Store { 3, 0, 1 }, Store { 3, 0, 3 }, Store { 0, 1, 1 }, Store { 0, 1, 3 } }) {
        SCOPED_TRACE(testing::Message() << "module " << s.module << " language " << s.language);
        RulesYearManager::setSelectedRulesYear(s.edition);
        const auto dao = open(s.module, s.language);
        EXPECT_TRUE(dao->managedObjectContext()->isOpen());
        const auto locations = dao->allLocations();
        ASSERT_TRUE(locations.has_value());
        for (const rules::Location &location : *locations) {
            EXPECT_TRUE(location.backgroundcolor.startsWith('#'));
            EXPECT_FALSE(location.iconfile.isEmpty());
        }
        // Only the first location must hold book items; a later one may have none, as the fourth
        // location of the 2019 book shows.
        EXPECT_FALSE(dao->bookItemsForLocation(locations->front()).empty());
        EXPECT_TRUE(dao->allSubtitles().has_value());
    }
}

TEST_F(SampleContentTest, RuleBook2019CoversTheScreensCases)
{
    RulesYearManager::setSelectedRulesYear(1);
    const auto dao = open(0, 1);
    const auto locations = dao->allLocations();
    ASSERT_TRUE(locations.has_value());
    ASSERT_EQ(locations->size(), 4u);
    EXPECT_EQ(locations->at(0).backgroundcolor, "#1E3651");
    EXPECT_TRUE(dao->bookItemsForLocation(locations->at(3)).empty()); // a location without rules

    const auto green = dao->locationByName("Putting Green");
    ASSERT_TRUE(green.has_value());
    std::vector<qint64> ids;
    for (const rules::BookItem &item : dao->bookItemsForLocation(*green))
        ids.push_back(*item.id);
    EXPECT_EQ(ids, (std::vector<qint64> { 12, 13, 14, 15 }));

    const auto tee = dao->bookItemsForLocation(locations->at(0));
    std::vector<std::optional<qint64>> orderingIds;
    for (const rules::BookItem &item : tee)
        orderingIds.push_back(item.ordering_id);
    // The tee items are not read back sorted by ordering_id, and a missing ordering_id stays empty
    // instead of becoming 0.
    EXPECT_EQ(orderingIds, (std::vector<std::optional<qint64>> { 2, std::nullopt, 0, 3 }));

    const auto rule3 = dao->bookItemForId(3);
    ASSERT_TRUE(rule3.has_value());
    EXPECT_EQ(names(rule3->getSortedImagesByNameForSet(rules::ImageSet::StrokeSmall, 0)),
        (QStringList { "small_003-1.png", "small_003-2.png" }));
    ASSERT_EQ(rule3->bigimages_stroke.size(), 3u);
    EXPECT_EQ(rule3->bigimages_stroke[1].desc, "A bent shaft\nand a new grip");
    EXPECT_EQ(rule3->bigimages_stroke[2].interval, 7);
    // The placeholder comes back as the literal text "[blank]", not as an empty string.
    EXPECT_EQ(rule3->text_stroke_image, "[blank]");

    EXPECT_TRUE(dao->bookItemForId(0).has_value());
    EXPECT_EQ(dao->bookItemForId(20)->stroke_only, 1);
    EXPECT_FALSE(dao->bookItemForId(20)->smallimages_match.empty());
    EXPECT_EQ(dao->bookItemForId(21)->text_match, "");
    EXPECT_TRUE(dao->bookItemForId(12)->text_stroke.contains("href=\"section=Putting%20Green\""));

    // The 2019 search: "ball" finds "Ball" and "BALL"; match play does not
    // see a word that only the stroke texts hold.
    const auto stroke = DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke;
    const auto match = DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch;
    const auto balls = dao->searchBookItems("ball", stroke);
    EXPECT_TRUE(
        std::any_of(balls.begin(), balls.end(), [](const rules::BookItemSummary &i) { return i.id == 1; }));
    EXPECT_TRUE(
        std::any_of(balls.begin(), balls.end(), [](const rules::BookItemSummary &i) { return i.id == 20; }));
    EXPECT_EQ(dao->searchBookItems("sprinkler", stroke).size(), 1u);
    EXPECT_TRUE(dao->searchBookItems("sprinkler", match).empty());

    // Relief finder pairs.
    EXPECT_EQ(dao->getCombinationByVerticalId(0, 0)->rule->id, 12);
    // A stored pair may carry no rule, as (1,0) does, while a pair outside the stored ones, such
    // as (0,2), yields no combination at all.
    EXPECT_EQ(dao->getCombinationByVerticalId(0, 1)->result, 0);
    EXPECT_FALSE(dao->getCombinationByVerticalId(1, 0)->rule.has_value());
    EXPECT_EQ(dao->getCombinationByVerticalId(1, 1)->rule->id, 20);
    EXPECT_FALSE(dao->getCombinationByVerticalId(0, 2).has_value());
    EXPECT_EQ(dao->quickReliefItemById(1, true)->label, "Standing water");
}

TEST_F(SampleContentTest, TipsTakePictureOrderFromOrderingAndFollowTheLanguage)
{
    const auto english = open(3, 1);
    const auto tip = english->bookItemForId(101);
    ASSERT_TRUE(tip.has_value());
    // With 3 as the second argument, the tip's pictures come back c, b, a, the reverse of their
    // alphabetical order, so the order follows the stored ordering and not the filenames.
    EXPECT_EQ(names(tip->getSortedImagesByNameForSet(rules::ImageSet::StrokeSmall, 3)),
        (QStringList { "tip_101_c.png", "tip_101_b.png", "tip_101_a.png" }));
    const QString englishLabel = english->allLocations()->front().label;

    const auto german = open(3, 3);
    EXPECT_EQ(german->managedObjectContext()->path(), Sandbox::documents() + "/QuarnSuite_3_3.sqlite");
    // Same module, other language: the factory switches to a different file, and its labels
    // differ.
    EXPECT_NE(german->allLocations()->front().label, englishLabel);
}

TEST_F(SampleContentTest, RuleBook2023IsFilledFromThePackagedFeed)
{
    RulesYearManager::setSelectedRulesYear(2);
    const auto dao = open(0, 1);
    // The 2023 store starts with no locations, so allLocations gives no value rather than an empty
    // list.
    ASSERT_FALSE(dao->allLocations().has_value());
    const QJsonObject feed
        = QJsonDocument::fromJson(fileBytes(Sandbox::resources() + "/pinlore-content.json"))
              .object()
              .value("2023")
              .toObject();
    for (const QJsonValue location : feed.value("Locations").toArray())
        ASSERT_TRUE(dao->createLocation(location));
    // Combinations go in after all locations, so book items such as rule 20, which a combination
    // is read back with, are already stored.
    for (const QJsonValue combination : feed.value("Combinations").toArray())
        ASSERT_TRUE(dao->createCombination(combination.toObject()).has_value());

    const auto item = dao->bookItemForId(1);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->title_stroke.startsWith("R23_")); // texts are resource keys
    ASSERT_TRUE(item->location.has_value());
    // The item's location comes back with it, carrying the colour stored with that location.
    EXPECT_EQ(item->location->backgroundcolor, "#1E3651");
    EXPECT_EQ(dao->getCombinationByVerticalId(1, 1)->rule->id, 20);
    EXPECT_TRUE(dao->allImages().contains("big_048-4L.png"));
}
