/*
 * Tests DatabaseDAO, which turns JSON feed objects into rows of a RulesStore and reads them back
 * as rules types. The feed objects are locations with their rule items, subtitles and pictures,
 * and combinations of vertical and horizontal axis items. For each test the fixture opens
 * content.sqlite in the sandbox's documents folder and gives the shared store to a new DAO. Some
 * tests reopen the store or open a second connection on the same path. The static converters are
 * tested without a store. The tests fix how feed values are converted, which file names are
 * refused, the sort orders of reads, the search's case folding, and the legacy import's
 * combinations and error check.
 */
#include "TestSandbox.h"

#include "DatabaseDAO.h"
#include "RulesStore.h"
#include "RulesTestSupport.h"
#include "Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace rulestest;
using rules::ImageSet;

class DatabaseDAOTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        m_store = RulesStore::open(documents() + "/content.sqlite");
        // A store that fails to open stops the test here, before any DAO is made.
        ASSERT_TRUE(m_store->isOpen());
        m_dao = std::make_unique<DatabaseDAO>(m_store);
    }

    std::shared_ptr<RulesStore> m_store;
    std::unique_ptr<DatabaseDAO> m_dao;
};

// Each case gives an input, the text safeStringFrom must make of it, and the value
// safeIntNumberFrom must give. A string is kept as text, and anything else becomes an empty,
// non-null text. For numbers, a string yields its leading integer (" 7 apples" gives 7, "none" and
// "" give 0), while a non-string value comes back as it was, so 2.5 stays 2.5 and true stays true.
TEST(DatabaseDAOConverters, SafeStringAndSafeIntNumber)
{
    struct Case
    {
        QJsonValue input;
        QString text;
        QJsonValue number;
    };
    const Case cases[] = {
        { QJsonValue(QStringLiteral("12")), QStringLiteral("12"), QJsonValue(12) },
        { QJsonValue(QStringLiteral(" 7 apples")), QStringLiteral(" 7 apples"), QJsonValue(7) },
        { QJsonValue(QStringLiteral("-3")), QStringLiteral("-3"), QJsonValue(-3) },
        { QJsonValue(QStringLiteral("none")), QStringLiteral("none"), QJsonValue(0) },
        { QJsonValue(QStringLiteral("")), QStringLiteral(""), QJsonValue(0) },
        { QJsonValue(5), QStringLiteral(""), QJsonValue(5) },
        { QJsonValue(2.5), QStringLiteral(""), QJsonValue(2.5) },
        { QJsonValue(true), QStringLiteral(""), QJsonValue(true) },
        { QJsonValue(QJsonArray { 1 }), QStringLiteral(""), QJsonValue(QJsonArray { 1 }) },
        { QJsonValue(QJsonValue::Null), QStringLiteral(""), QJsonValue(QJsonValue::Null) },
        { QJsonValue(QJsonValue::Undefined), QStringLiteral(""), QJsonValue(QJsonValue::Undefined) },
    };
    for (const Case &c : cases) {
        // The input is wrapped in an array because a QJsonDocument holds only an array or an
        // object; its compact text labels failures.
        const QString label
            = QString::fromUtf8(QJsonDocument(QJsonArray { c.input }).toJson(QJsonDocument::Compact));
        EXPECT_EQ(DatabaseDAO::safeStringFrom(c.input), c.text) << label.toStdString();
        EXPECT_FALSE(DatabaseDAO::safeStringFrom(c.input).isNull()) << label.toStdString();
        EXPECT_EQ(DatabaseDAO::safeIntNumberFrom(c.input), c.number) << label.toStdString();
    }
}

// Names holding a slash or backslash, or exactly "..", are refused; dots inside a name and names
// without an extension pass.
TEST(DatabaseDAOConverters, OnlyBareFileNamesAreAccepted)
{
    for (const char *name : { "big_048-4L.png", "icon.png", "noextension", "a.b.c.png" })
        EXPECT_TRUE(DatabaseDAO::isBaseFileName(QString::fromUtf8(name))) << name;
    for (const char *name : { "../secret.png", "dir/pic.png", "/etc/passwd", "..\\x.png", "a\\b.png", ".." })
        EXPECT_FALSE(DatabaseDAO::isBaseFileName(QString::fromUtf8(name))) << name;
}

// The all-rows reads that return an optional give no value at all on an empty store, not an empty
// list. allImages and bookItemsForLocation give empty collections, and the single lookups find
// nothing.
TEST_F(DatabaseDAOTest, EmptyStoreGivesNothingForAllReadsButEmptyListsElsewhere)
{
    EXPECT_FALSE(m_dao->allLocations().has_value());
    EXPECT_FALSE(m_dao->allBookItems().has_value());
    EXPECT_FALSE(m_dao->allSubtitles().has_value());
    EXPECT_FALSE(m_dao->allHorizontals().has_value());
    EXPECT_FALSE(m_dao->allVerticals().has_value());
    EXPECT_FALSE(m_dao->allCombinations().has_value());
    EXPECT_TRUE(m_dao->allImages().isEmpty());
    EXPECT_TRUE(m_dao->bookItemsForLocation(rules::Location {}).empty());
    EXPECT_FALSE(m_dao->bookItemForId(1).has_value());
    EXPECT_FALSE(m_dao->locationByName(QStringLiteral("x")).has_value());
}

// One location whose items carry values of the wrong kind in many fields. The string "not an item"
// is skipped, so the location ends with items 12 and 13 only, each with its own subtitle.
TEST_F(DatabaseDAOTest, FeedValuesAreConvertedPerField)
{
    ASSERT_TRUE(m_dao->createLocation(object(R"({
        "name": "Green", "label": 5, "backgroundcolor": "#1E3651", "iconfile": "loc.png",
        "bookitems": [
          {"id": "12", "title_stroke": 42, "text_stroke": "Text", "ordering_id": "3x", "stroke_only": 1,
           "text_stroke_image": "[blank]", "subtitle": {"id": "07", "label": "Section"},
           "smallimages_stroke": [{"filename": "s1.png", "interval": "5", "ordering": 2}],
           "bigimages_stroke": [{"filename": "b1.png", "interval": 3}],
           "smallimages_match": [{"filename": 7, "desc": "It's\nfine"}],
           "bigimages_match": "not a list"},
          "not an item",
          {"id": 13}
        ]})")));

    const auto locations = m_dao->allLocations();
    ASSERT_TRUE(locations && locations->size() == 1);
    const rules::Location &location = locations->front();
    EXPECT_EQ(location.name, "Green");
    EXPECT_EQ(location.label, ""); // a number is not a text
    EXPECT_EQ(location.backgroundcolor, "#1E3651");

    const auto item = m_dao->bookItemForId(12);
    ASSERT_TRUE(item.has_value());
    // title_stroke was the number 42 and comes back as an empty text that is not null.
    EXPECT_EQ(item->title_stroke, "");
    EXPECT_FALSE(item->title_stroke.isNull());
    EXPECT_EQ(item->title_match, ""); // missing text through the converter
    EXPECT_EQ(item->text_stroke, "Text");
    // "3x" goes through the integer converter and becomes its leading integer, 3.
    EXPECT_EQ(item->ordering_id, 3);
    EXPECT_EQ(item->stroke_only, 1);
    EXPECT_EQ(item->text_stroke_image, "[blank]");
    EXPECT_TRUE(item->text_match_image.isNull()); // unconverted, missing
    ASSERT_TRUE(item->location.has_value());
    // The item links back to the stored location row by its pk.
    EXPECT_EQ(item->location->pk, location.pk);
    ASSERT_TRUE(item->subtitle.has_value());
    // The subtitle id "07" stays text, leading zero included.
    EXPECT_EQ(item->subtitle->id, "07");
    EXPECT_EQ(item->subtitle->label, "Section");

    // A small stroke picture keeps a missing caption missing; the other sets
    // make it "".
    ASSERT_EQ(item->smallimages_stroke.size(), 1u);
    EXPECT_TRUE(item->smallimages_stroke[0].desc.isNull());
    // The string interval "5" is converted to the integer 5.
    EXPECT_EQ(item->smallimages_stroke[0].interval, 5);
    EXPECT_EQ(item->smallimages_stroke[0].ordering, 2);
    ASSERT_EQ(item->bigimages_stroke.size(), 1u);
    EXPECT_EQ(item->bigimages_stroke[0].desc, "");
    EXPECT_FALSE(item->bigimages_stroke[0].desc.isNull());
    // A missing picture ordering stays absent rather than becoming 0.
    EXPECT_FALSE(item->bigimages_stroke[0].ordering.has_value());
    ASSERT_EQ(item->smallimages_match.size(), 1u);
    EXPECT_EQ(item->smallimages_match[0].filename, ""); // a number is not a text
    EXPECT_EQ(item->smallimages_match[0].desc, "It's\nfine");
    // bigimages_match was a string, not a list, and yields no pictures.
    EXPECT_TRUE(item->bigimages_match.empty());

    // The item without a subtitle gets one of its own with id "" and no label.
    const auto other = m_dao->bookItemForId(13);
    ASSERT_TRUE(other && other->subtitle);
    EXPECT_EQ(other->subtitle->id, "");
    EXPECT_TRUE(other->subtitle->label.isNull());
    EXPECT_FALSE(other->ordering_id.has_value());

    EXPECT_EQ(m_dao->bookItemsForLocation(location).size(), 2u);
    // Two items give two subtitle rows, since item 13 got one too.
    EXPECT_EQ(m_dao->allSubtitles()->size(), 2u);
}

// Items 1 and 3 carry the same subtitle, yet four subtitle rows exist. The ids sort as text, so
// "10" comes before "2".
TEST_F(DatabaseDAOTest, EveryRuleItemGetsItsOwnSubtitleAndSubtitlesSortAsText)
{
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "A", "bookitems": [
        {"id": 1, "subtitle": {"id": "2", "label": "Two"}},
        {"id": 2, "subtitle": {"id": "10", "label": "Ten"}},
        {"id": 3, "subtitle": {"id": "2", "label": "Two"}},
        {"id": 4, "subtitle": {"id": "07", "label": "Seven"}}]})")));
    const auto subtitles = m_dao->allSubtitles();
    ASSERT_TRUE(subtitles.has_value());
    QStringList ids;
    for (const rules::Subtitle &subtitle : *subtitles)
        ids << subtitle.id;
    EXPECT_EQ(ids, (QStringList { "07", "10", "2", "2" }));
    // Equal subtitle ids still get separate rows with different pks.
    EXPECT_NE(m_dao->bookItemForId(1)->subtitle->pk, m_dao->bookItemForId(3)->subtitle->pk);
    // subTitleForId looks up by the text id; only one subtitle has "10" here.
    EXPECT_EQ(m_dao->subTitleForId(QStringLiteral("10"))->label, "Ten");
}

// allBookItems orders by numeric id (4, 17, 30). Each picture list keeps the feed's order, c, a,
// b, even though their ordering fields are 1, 3, 2.
TEST_F(DatabaseDAOTest, BookItemsSortByIdAndPicturesKeepTheirSetOrder)
{
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "A", "bookitems": [
        {"id": 30, "smallimages_stroke": [
            {"filename": "c.png", "ordering": 1}, {"filename": "a.png", "ordering": 3}, {"filename": "b.png", "ordering": 2}]},
        {"id": 4}, {"id": 17}]})")));
    const auto items = m_dao->allBookItems();
    ASSERT_TRUE(items.has_value());
    std::vector<qint64> ids;
    for (const rules::BookItem &item : *items)
        ids.push_back(item.id.value_or(-1));
    EXPECT_EQ(ids, (std::vector<qint64> { 4, 17, 30 }));

    // Item 30 is last by id and holds the three pictures.
    const rules::BookItem &item = items->back();
    auto names = [](const std::vector<rules::Image> &images) {
        QStringList list;
        for (const rules::Image &image : images)
            list << image.filename;
        return list;
    };
    EXPECT_EQ(names(item.smallimages_stroke), (QStringList { "c.png", "a.png", "b.png" }));
    // With 0 the names come back a to c, and with 3 they come back c to a.
    EXPECT_EQ(names(item.getSortedImagesByNameForSet(ImageSet::StrokeSmall, 0)),
        (QStringList { "a.png", "b.png", "c.png" }));
    EXPECT_EQ(names(item.getSortedImagesByNameForSet(ImageSet::StrokeSmall, 3)),
        (QStringList { "c.png", "b.png", "a.png" }));
}

// Five combinations over vertical ids 0 and 1 and horizontal ids 0 and 1. Each one's rule is
// looked up by bookItemId when the combination is stored.
TEST_F(DatabaseDAOTest, CombinationsShareAxisItemsAndLookUpRulesWhenStored)
{
    ASSERT_TRUE(
        m_dao->createLocation(object(R"({"name": "A", "bookitems": [{"id": 12}, {"id": 20}, {"id": 21}]})")));
    const char *combinations[] = {
        R"({"vertical": {"id": 0, "label": "V0"}, "horizontal": {"id": 0, "label": "H0", "filename": "h0.png"}, "bookItemId": 12, "result": 1})",
        R"({"vertical": {"id": 0, "label": "V0"}, "horizontal": {"id": "1", "label": "H1"}, "bookItemId": "20", "result": 0})",
        R"({"vertical": {"id": 1, "label": "V1"}, "horizontal": {"id": 1, "label": "H1 again", "filename": "other.png"}, "bookItemId": 21, "result": 1})",
        R"({"vertical": {"id": 1, "label": "V1"}, "horizontal": {"id": 1}, "bookItemId": 20, "result": 0})",
        R"({"vertical": {"id": 1, "label": "V1"}, "horizontal": {"id": 0}, "bookItemId": 999, "result": 1})",
    };
    for (const char *json : combinations)
        ASSERT_TRUE(m_dao->createCombination(object(json)).has_value()) << json;

    const auto horizontals = m_dao->allHorizontals();
    ASSERT_TRUE(horizontals.has_value());
    // Axis items are stored once per id: the horizontal given as "1" and the two given as 1 share
    // one row.
    ASSERT_EQ(horizontals->size(), 2u);
    EXPECT_EQ(horizontals->at(1).id, 1);
    EXPECT_EQ(horizontals->at(1).label, "H1"); // the first label stays
    // The filename also comes from the first record, which had none, so "other.png" is dropped.
    EXPECT_TRUE(horizontals->at(1).filename.isNull());
    EXPECT_EQ(m_dao->allVerticals()->size(), 2u);
    // With true the lookup finds the horizontal item with id 0, the only one given "h0.png".
    EXPECT_EQ(m_dao->quickReliefItemById(0, true)->filename, "h0.png");
    EXPECT_FALSE(m_dao->quickReliefItemById(2, true).has_value());

    const auto first = m_dao->getCombinationByVerticalId(0, 0);
    ASSERT_TRUE(first && first->rule);
    EXPECT_EQ(first->rule->id, 12);
    EXPECT_EQ(first->result, 1);
    EXPECT_EQ(m_dao->getCombinationByVerticalId(0, 1)->rule->id, 20); // id given as text

    // A pair stored twice gives the first in store order.
    const auto repeated = m_dao->getCombinationByVerticalId(1, 1);
    ASSERT_TRUE(repeated && repeated->rule);
    EXPECT_EQ(repeated->rule->id, 21);

    // bookItemId 999 matches no item, so the combination is kept without a rule.
    const auto unknownRule = m_dao->getCombinationByVerticalId(1, 0);
    ASSERT_TRUE(unknownRule.has_value());
    EXPECT_FALSE(unknownRule->rule.has_value());
    // No pair (0, 2) was stored.
    EXPECT_FALSE(m_dao->getCombinationByVerticalId(0, 2).has_value());

    // A combination's dictionary holds only its result; the horizontal's holds id, label and
    // filename.
    EXPECT_EQ(first->toDictionary(), (QVariantMap { { "result", 1 } }));
    EXPECT_EQ(first->horizontal->toDictionary(),
        (QVariantMap { { "id", 0 }, { "label", "H0" }, { "filename", "h0.png" } }));
    // Repeated pairs still count as separate combination rows.
    EXPECT_EQ(m_dao->allCombinations()->size(), 5u);
}

// Path-like names are given as the location icon, an item icon, pictures and an axis item's
// filename; the location's one is logged as an error.
TEST_F(DatabaseDAOTest, ContentFileNamesThatArePathsAreRejected)
{
    ConsoleCapture console;
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "A", "iconfile": "../../Documents/data/settings",
        "bookitems": [{"id": 1, "iconfile": "sub/icon.png",
          "bigimages_stroke": [{"filename": "..\\evil.png"}, {"filename": "good.png"}],
          "smallimages_stroke": [{"filename": "/etc/passwd"}]}]})")));
    ASSERT_TRUE(m_dao->createCombination(object(R"({"horizontal": {"id": 0, "filename": "x/../y.png"}})")));

    // The rejected names are stored empty, and empty names are no files.
    EXPECT_EQ(m_dao->allImages(), QStringList { "good.png" });
    EXPECT_EQ(m_dao->bookItemForId(1)->iconfile, "");
    // The axis item's refused filename reads back as null, not as an empty text.
    EXPECT_TRUE(m_dao->quickReliefItemById(0, true)->filename.isNull());
    EXPECT_TRUE(console.contains(
        QStringLiteral("ERROR: Rejected content file name \"../../Documents/data/settings\"")));
}

// The list order is fixed by kind, not by feed order. It gives the item's small stroke, big
// stroke, small match and big match pictures first. Then come the location's icon and the item's
// icon, then the vertical picture, and the horizontal picture last.
TEST_F(DatabaseDAOTest, AllImagesListsPicturesThenIconsThenAxisPictures)
{
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "A", "iconfile": "loc.png", "bookitems": [
        {"id": 1, "iconfile": "icon1.png",
         "bigimages_match": [{"filename": "bm.png"}], "smallimages_stroke": [{"filename": "ss.png"}],
         "bigimages_stroke": [{"filename": "bs.png"}], "smallimages_match": [{"filename": "sm.png"}]}]})")));
    ASSERT_TRUE(m_dao->createCombination(object(
        R"({"horizontal": {"id": 0, "filename": "h.png"}, "vertical": {"id": 0, "filename": "v.png"}})")));
    EXPECT_EQ(m_dao->allImages(),
        (QStringList { "ss.png", "bs.png", "sm.png", "bm.png", "loc.png", "icon1.png", "v.png", "h.png" }));
}

TEST_F(DatabaseDAOTest, ClearAndRefillFromTheFeed)
{
    // The packaged copy has the shape the realtime database sends.
    const QJsonObject feed
        = QJsonDocument::fromJson(fileBytes(Sandbox::resources() + "/pinlore-content.json"))
              .object()
              .value("2023")
              .toObject();
    ASSERT_FALSE(feed.isEmpty());
    // A failing ASSERT inside the lambda returns only from the lambda, but the test is still
    // marked failed.
    auto fill = [&] {
        m_dao->clearLocations();
        for (const QJsonValue location : feed.value("Locations").toArray())
            ASSERT_TRUE(m_dao->createLocation(location));
        m_dao->clearCombinations();
        for (const QJsonValue combination : feed.value("Combinations").toArray())
            ASSERT_TRUE(m_dao->createCombination(combination.toObject()).has_value());
    };
    fill();
    const size_t items = m_dao->allBookItems()->size();
    const size_t locations = m_dao->allLocations()->size();
    const size_t combinations = m_dao->allCombinations()->size();
    const size_t subtitles = m_dao->allSubtitles()->size();
    const int pictures = m_dao->allImages().size();
    fill(); // refilling replaces, it does not add
    EXPECT_EQ(m_dao->allBookItems()->size(), items);
    EXPECT_EQ(m_dao->allLocations()->size(), locations);
    EXPECT_EQ(m_dao->allCombinations()->size(), combinations);
    EXPECT_EQ(m_dao->allSubtitles()->size(), subtitles);
    EXPECT_EQ(m_dao->allImages().size(), pictures);
    // After refilling, combination (0, 0) again finds rule item 12 among the new rows.
    EXPECT_EQ(m_dao->getCombinationByVerticalId(0, 0)->rule->id, 12);

    // Clearing locations also removes their items and subtitles but leaves combinations stored.
    m_dao->clearLocations();
    EXPECT_FALSE(m_dao->allLocations().has_value());
    EXPECT_FALSE(m_dao->allBookItems().has_value());
    EXPECT_FALSE(m_dao->allSubtitles().has_value());
    // Combinations outlive their rules without pointing at a new one.
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "New", "bookitems": [{"id": 777}]})")));
    const auto combination = m_dao->getCombinationByVerticalId(0, 0);
    ASSERT_TRUE(combination.has_value());
    EXPECT_FALSE(combination->rule.has_value());
    m_dao->clearCombinations();
    EXPECT_FALSE(m_dao->allCombinations().has_value());
    // Clearing combinations also removes the horizontal axis items.
    EXPECT_FALSE(m_dao->allHorizontals().has_value());
}

// Found summaries come back sorted by id, and a row matches when any selected field contains the
// text regardless of case.
TEST_F(DatabaseDAOTest, SearchIgnoresCaseAcrossScriptsAndTreatsWildcardsLiterally)
{
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "A", "bookitems": [
        {"id": 5, "title_stroke": "The Ball is lost", "text_stroke": "Search for three minutes", "title_match": "Match title"},
        {"id": 2, "title_stroke": "ÜBUNG on the tee", "text_stroke": "100% sure", "text_match": "ball in match play"},
        {"id": 9, "title_stroke": "Under_score", "text_stroke": "", "title_match": ""},
        {"id": 7, "text_stroke": "Another BALL"}]})")));
    auto ids = [&](const QString &text, DatabaseDAO::SearchFields fields) {
        std::vector<qint64> found;
        for (const rules::BookItemSummary &item : m_dao->searchBookItems(text, fields))
            found.push_back(item.id.value_or(-1));
        return found;
    };
    const auto stroke = DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke;
    const auto match = DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch;
    // Item 2 mentions ball only in text_match, so the stroke fields alone do not find it.
    EXPECT_EQ(ids("ball", stroke), (std::vector<qint64> { 5, 7 }));
    EXPECT_EQ(ids("BALL", match), (std::vector<qint64> { 2 }));
    EXPECT_EQ(ids("ball", stroke | match), (std::vector<qint64> { 2, 5, 7 }));
    EXPECT_EQ(ids("übung", stroke), (std::vector<qint64> { 2 }));
    // "%" and "_" match only themselves, here in "100% sure" and "Under_score"; "b%l" finds
    // nothing because no text holds it literally.
    EXPECT_EQ(ids("%", stroke), (std::vector<qint64> { 2 }));
    EXPECT_EQ(ids("_", stroke), (std::vector<qint64> { 9 }));
    EXPECT_EQ(ids("b%l", stroke), (std::vector<qint64> {}));
    // Quotes and dashes are matched as text, and no title or text contains this string.
    EXPECT_EQ(ids("' OR 1=1 --", stroke), (std::vector<qint64> {}));
    // An empty text matches every present field, also an empty one; the
    // feed's converters make every title and text present.
    EXPECT_EQ(ids("", DatabaseDAO::TitleMatch), (std::vector<qint64> { 2, 5, 7, 9 }));

    // The search sees later writes.
    ASSERT_TRUE(
        m_dao->createLocation(object(R"({"name": "B", "bookitems": [{"id": 1, "title_stroke": "ball"}]})")));
    EXPECT_EQ(ids("ball", stroke), (std::vector<qint64> { 1, 5, 7 }));
    // Found rows carry what the list shows.
    const auto found = m_dao->searchBookItems("lost", stroke);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].location->name, "A");
    EXPECT_EQ(found[0].title_stroke, "The Ball is lost");
    EXPECT_EQ(found[0].title_match, "Match title");
}

// For each needle, the expected ids come from QString::toCaseFolded applied to both the needle and
// each text. So the search must find exactly what Qt's folding finds, across ASCII runs, Latin-1
// and characters outside the BMP.
TEST_F(DatabaseDAOTest, SearchFoldsCaseExactlyLikeQt)
{
    // Long texts (ASCII is folded in blocks) with other characters at many
    // offsets, and characters whose folding leaves Latin-1 or the BMP.
    const QStringList texts = {
        QStringLiteral("THE QUICK BROWN FOX JUMPS @ THE [LAZY] DOG `{}` AGAIN AND AGAIN"),
        QStringLiteral("Ärger über GRÜNE Übung: ÄÖÜ äöü ß ẞ ÿ Ÿ µ Μ and more ASCII after it"),
        QStringLiteral("ΣΊΣΥΦΟΣ σίσυφος ς \u212Aelvin \u017Fong İstanbul ıi ﬁne ŉ done"),
        QStringLiteral("Deseret \U00010400\U00010428 mixed \U0001E900 and Cherokee \u13A0\uAB70 end"),
        QStringLiteral("x") + QString(31, QLatin1Char('A')) + QStringLiteral("É")
            + QString(15, QLatin1Char('Z')),
    };
    // Each text becomes item i with that text as its title_stroke, so the ids are the texts'
    // indexes.
    QJsonArray items;
    for (int i = 0; i < texts.size(); ++i)
        items.append(QJsonObject { { "id", i }, { "title_stroke", texts[i] } });
    ASSERT_TRUE(m_dao->createLocation(QJsonObject { { "name", "A" }, { "bookitems", items } }));

    const QStringList needles = { "the [lazy]", "@", "`", "[", "{", "a again", "ärger über grüne", "ÄÖÜ ÄÖÜ",
        "ss", "ß", "ÿ ÿ", "μ μ", "σίσυφος σίσυφος", "Σ", "kelvin", "\u212A", "song", "i̇stanbul", "ISTANBUL",
        "fine", "\U00010428\U00010428", "\U0001E922", "\uAB70\uAB70", "aé", "Aɛ", "éz", "zzz" };
    for (const QString &needle : needles) {
        std::vector<qint64> expected;
        for (int i = 0; i < texts.size(); ++i) {
            // The expected ids ascend because the texts are scanned in order, matching the
            // search's id order.
            if (texts[i].toCaseFolded().contains(needle.toCaseFolded()))
                expected.push_back(i);
        }
        std::vector<qint64> found;
        for (const rules::BookItemSummary &item : m_dao->searchBookItems(needle, DatabaseDAO::TitleStroke))
            found.push_back(item.id.value_or(-1));
        EXPECT_EQ(found, expected) << needle.toStdString();
    }
}

// Eight items, each with two small stroke pictures stored b before a and one big match picture;
// only item 3 has "needle" as its title.
TEST_F(DatabaseDAOTest, ReadsHandOutWholeItemsWhateverReadComesFirst)
{
    QJsonArray items;
    for (int id = 1; id <= 8; ++id) {
        items.append(QJsonObject { { "id", id }, { "title_stroke", id == 3 ? "needle" : "hay" },
            { "smallimages_stroke",
                QJsonArray { QJsonObject { { "filename", QStringLiteral("%1b.png").arg(id) } },
                    QJsonObject { { "filename", QStringLiteral("%1a.png").arg(id) } } } },
            { "bigimages_match",
                QJsonArray { QJsonObject { { "filename", QStringLiteral("%1c.png").arg(id) } } } } });
    }
    ASSERT_TRUE(m_dao->createLocation(QJsonObject { { "name", "A" }, { "bookitems", items } }));
    // An item counts as whole when both picture lists hold exactly its own files in feed order, it
    // has no big stroke pictures, and it has its location.
    auto expectWhole = [](const rules::BookItem &item) {
        const QString id = QString::number(item.id.value_or(-1));
        ASSERT_EQ(item.smallimages_stroke.size(), 2u) << id.toStdString();
        EXPECT_EQ(item.smallimages_stroke[0].filename, id + "b.png");
        EXPECT_EQ(item.smallimages_stroke[1].filename, id + "a.png");
        ASSERT_EQ(item.bigimages_match.size(), 1u);
        EXPECT_EQ(item.bigimages_match[0].filename, id + "c.png");
        EXPECT_TRUE(item.bigimages_stroke.empty());
        EXPECT_EQ(item.location->name, "A");
    };
    // A few items first, then all of them, then a few again; and the other
    // way round on a reopened store.
    for (int round = 0; round < 2; ++round) {
        // In the second round a new store and DAO are opened on the same file, and the first reads
        // fetch each item by pk after a search.
        if (round == 1) {
            m_store = RulesStore::open(m_store->path());
            m_dao = std::make_unique<DatabaseDAO>(m_store);
            for (const rules::BookItemSummary &row : m_dao->searchBookItems("hay", DatabaseDAO::TitleStroke))
                expectWhole(*m_dao->bookItemForPk(row.pk));
        }
        const auto few = m_dao->searchBookItems("NEEDLE", DatabaseDAO::TitleStroke);
        ASSERT_EQ(few.size(), 1u);
        EXPECT_EQ(few[0].id, 3);
        expectWhole(*m_dao->bookItemForPk(few[0].pk));
        // All eight items come back whole, in id order 1 to 8.
        const auto all = m_dao->allBookItems();
        ASSERT_TRUE(all.has_value());
        ASSERT_EQ(all->size(), 8u);
        for (size_t i = 0; i < all->size(); ++i) {
            EXPECT_EQ((*all)[i].id, qint64(i + 1));
            expectWhole((*all)[i]);
        }
        expectWhole(
            *m_dao->bookItemForPk(m_dao->searchBookItems("needle", DatabaseDAO::TitleStroke).at(0).pk));
        // A pk that no row has gives no value.
        EXPECT_FALSE(m_dao->bookItemForPk(-5).has_value());
    }
}

// The search must see rows written by a second store connection on the same file. The inner block
// ends that connection before the second search.
TEST_F(DatabaseDAOTest, SearchSeesWritesOfAnotherConnection)
{
    EXPECT_TRUE(m_dao->searchBookItems("ball", DatabaseDAO::TitleStroke).empty());
    {
        auto other = RulesStore::open(m_store->path());
        DatabaseDAO writer(other);
        ASSERT_TRUE(writer.createLocation(
            object(R"({"name": "A", "bookitems": [{"id": 1, "title_stroke": "Ball"}]})")));
    }
    EXPECT_EQ(m_dao->searchBookItems("ball", DatabaseDAO::TitleStroke).size(), 1u);
}

TEST_F(DatabaseDAOTest, ShowErrorWritesBothValues)
{
    ConsoleCapture console;
    // The line gives the old value first and the new value second.
    DatabaseDAO::showError("12", "13");
    EXPECT_EQ(console.lines(), QStringList { "Error occured : old[12] - new[13]" });
}

// The legacy import's combinations of one axis record: each names its rule
// item and both axis items by number; the record's own axis item holds it.
TEST_F(DatabaseDAOTest, LegacyCombinationsJoinTheStoredRuleAndAxisItems)
{
    // Two rule items, then two horizontal (true) and two vertical (false) axis items, with id 1 on
    // both axes.
    ASSERT_TRUE(m_dao->createLocation(
        object(R"({"name": "Green", "bookitems": [{"id": 12, "title_stroke": "Twelve"},
                                                   {"id": 13, "title_stroke": "Thirteen"}]})")));
    ASSERT_TRUE(m_dao->createReliefItem(object(R"({"id": 1, "label": "Bunker"})"), true));
    ASSERT_TRUE(m_dao->createReliefItem(object(R"({"id": 2, "label": "Green"})"), true));
    ASSERT_TRUE(m_dao->createReliefItem(object(R"({"id": 1, "label": "Interference"})"), false));
    ASSERT_TRUE(m_dao->createReliefItem(object(R"({"id": 4, "label": "Water"})"), false));

    // A vertical record. Each combination gives, in order, the vertical number, the horizontal
    // number, the rule item id and the result.
    ReliefItem vertical;
    vertical.itemId = 1;
    vertical.combinations = {
        { /*vertical*/ 1, /*horizontal*/ 2, /*rule*/ 12, /*result*/ true },
        { 1, 1, 99, false }, // no such rule item
        { 1, 3, 13, true }, // no such horizontal
    };
    // The stored vertical with the record's id comes back, "Interference", not the horizontal
    // "Bunker" that also has id 1.
    const auto axis = m_dao->updateReliefItemWithCombinations(vertical, false);
    ASSERT_TRUE(axis);
    EXPECT_FALSE(axis->horizontal);
    EXPECT_EQ(axis->id, 1);
    EXPECT_EQ(axis->label, "Interference");

    auto all = m_dao->allCombinations();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    struct Expected
    {
        std::optional<qint64> horizontal;
        std::optional<qint64> rule;
        qint64 result;
    };
    // Store order is kept. The missing horizontal 3 and rule 99 become absent links, and true and
    // false are stored as 1 and 0.
    const Expected expected[] = { { 2, 12, 1 }, { 1, std::nullopt, 0 }, { std::nullopt, 13, 1 } };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const rules::Combination &c = (*all)[i];
        ASSERT_TRUE(c.vertical);
        // Every combination's vertical is the record's own axis item.
        EXPECT_EQ(c.vertical->pk, axis->pk);
        EXPECT_EQ(c.horizontal ? c.horizontal->id : std::nullopt, expected[i].horizontal);
        EXPECT_EQ(c.rule ? c.rule->id : std::nullopt, expected[i].rule);
        EXPECT_EQ(c.result, expected[i].result);
    }
    EXPECT_EQ(m_dao->getCombinationByVerticalId(1, 2)->rule->title_stroke, "Twelve");

    // A horizontal record's combinations belong to that horizontal, whatever
    // horizontal number they carry.
    ReliefItem horizontal;
    horizontal.itemId = 2;
    // The horizontal number 1 is replaced by the record's horizontal 2, so the pair (4, 2) is
    // found and (4, 1) is not.
    horizontal.combinations = { { 4, 1, 13, false } };
    const auto green = m_dao->updateReliefItemWithCombinations(horizontal, true);
    ASSERT_TRUE(green);
    EXPECT_EQ(green->label, "Green");
    const auto water = m_dao->getCombinationByVerticalId(4, 2);
    ASSERT_TRUE(water);
    EXPECT_EQ(water->rule->id, 13);
    EXPECT_FALSE(m_dao->getCombinationByVerticalId(4, 1));

    // A record whose axis item is not stored: its combinations are stored
    // all the same, and there is no axis item to give back.
    ReliefItem unknown;
    unknown.itemId = 7;
    unknown.combinations = { { 4, 1, 12, true } };
    // No vertical with id 7 is stored, so no axis item comes back, yet the combination is still
    // stored and found by (4, 1).
    EXPECT_FALSE(m_dao->updateReliefItemWithCombinations(unknown, false));
    const auto stored = m_dao->getCombinationByVerticalId(4, 1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rule->id, 12);
    // Three combinations from the first record and one from each later record make five.
    EXPECT_EQ(m_dao->allCombinations()->size(), 5u);
}

// A stored rule item against its legacy record, one field changed at a
// time: each difference is reported as "old[record] - new[store]", and the
// fields the check leaves out are not.
TEST_F(DatabaseDAOTest, BookItemErrorCheckReportsEachDifferenceInOrder)
{
    // Item 12 has every compared field set, and its subtitle is "7" labelled "Putting".
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Green", "bookitems": [{"id": 12,
        "title_stroke": "Marking", "title_match": "Marking in match play", "text_stroke": "Mark it.",
        "text_match": "Mark it too.", "text_stroke_image": "Big text", "text_match_image": "Big match",
        "iconfile": "r12.png", "stroke_only": 0, "subtitle": {"id": "7", "label": "Putting"}}]})")));
    const auto item = m_dao->bookItemForId(12);
    ASSERT_TRUE(item);

    // A legacy record equal to the stored item in every field, so the "nothing" case reports
    // nothing.
    BookItemBase same;
    same.itemId = 12;
    same.strokeTitle = "Marking";
    same.matchTitle = "Marking in match play";
    same.strokeText = "Mark it.";
    same.matchText = "Mark it too.";
    same.strokeBigImageText = "Big text";
    same.matchBigImageText = "Big match";
    same.location = "Green";
    same.icon = "r12.png";
    same.subtitleId = QStringLiteral("7");
    same.subtitle = "Putting";
    same.strokeOnly = false;

    // Builds the expected console line with the record value first and the stored value second.
    const auto line = [](const char *oldValue, const char *newValue) {
        return QStringLiteral("Error occured : old[%1] - new[%2]")
            .arg(QString::fromUtf8(oldValue), QString::fromUtf8(newValue));
    };
    struct Case
    {
        const char *name;
        std::function<void(BookItemBase &)> change;
        QStringList reported;
    };
    const Case cases[] = {
        { "nothing", [](BookItemBase &) {}, {} },
        { "id", [](BookItemBase &b) { b.itemId = 13; }, { line("13", "12") } },
        { "stroke title", [](BookItemBase &b) { b.strokeTitle = "Marks"; }, { line("Marks", "Marking") } },
        { "match title", [](BookItemBase &b) { b.matchTitle = "M"; }, { line("M", "Marking in match play") } },
        { "stroke text", [](BookItemBase &b) { b.strokeText = "S"; }, { line("S", "Mark it.") } },
        { "match text", [](BookItemBase &b) { b.matchText = ""; }, { line("", "Mark it too.") } },
        { "stroke picture text", [](BookItemBase &b) { b.strokeBigImageText = "B"; },
            { line("B", "Big text") } },
        { "location", [](BookItemBase &b) { b.location = "Bunker"; }, { line("Bunker", "Green") } },
        { "icon", [](BookItemBase &b) { b.icon = "r13.png"; }, { line("r13.png", "r12.png") } },
        // No stored subtitle has id 9: both its id and its label differ.
        { "subtitle id", [](BookItemBase &b) { b.subtitleId = QStringLiteral("9"); },
            { line("9", ""), line("Putting", "") } },
        { "subtitle label", [](BookItemBase &b) { b.subtitle = "Sand"; }, { line("Sand", "Putting") } },
        // Not compared.
        { "match picture text", [](BookItemBase &b) { b.matchBigImageText = "other"; }, {} },
        { "stroke only", [](BookItemBase &b) { b.strokeOnly = true; }, {} },
        { "every field, in the check's order",
            [](BookItemBase &b) {
                b.itemId = 1;
                b.strokeTitle = "a";
                b.matchTitle = "b";
                b.strokeText = "c";
                b.matchText = "d";
                b.strokeBigImageText = "e";
                b.location = "f";
                b.icon = "g";
                b.subtitleId = QStringLiteral("h");
                b.subtitle = "i";
            },
            { line("1", "12"), line("a", "Marking"), line("b", "Marking in match play"), line("c", "Mark it."),
                line("d", "Mark it too."), line("e", "Big text"), line("f", "Green"), line("g", "r12.png"),
                line("h", ""), line("i", "") } },
    };
    // Each case starts from the equal record and changes it. The printed lines must match the
    // expected ones in the check's field order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BookItemBase record = same;
        c.change(record);
        ConsoleCapture console;
        // The return value is the number of differences found, one per printed line.
        EXPECT_EQ(m_dao->bookItemErrorCheck(*item, record), int(c.reported.size()));
        EXPECT_EQ(console.lines(), c.reported);
    }
}

// One rule item added to a stored location: it comes back with its
// location, its own subtitle and its pictures, and the location lists it.
TEST_F(DatabaseDAOTest, ARuleItemAddedToALocationComesBackWhole)
{
    // A location with an empty item list, found again by name so createBookItem gets a stored
    // location.
    ASSERT_TRUE(m_dao->createLocation(object(R"({"name": "Green", "label": "L", "bookitems": []})")));
    const auto location = m_dao->locationByName(QStringLiteral("Green"));
    ASSERT_TRUE(location.has_value());
    const auto item = m_dao->createBookItem(object(R"({
        "id": 21, "title_stroke": "Title", "subtitle": {"id": "3", "label": "Section"},
        "smallimages_stroke": [{"filename": "a.png"}, {"filename": "b.png"}]})"),
        *location);
    // createBookItem returns the stored item read back with its location, its own subtitle and its
    // pictures in feed order.
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->id, 21);
    EXPECT_EQ(item->title_stroke, "Title");
    ASSERT_TRUE(item->location.has_value());
    EXPECT_EQ(item->location->name, "Green");
    ASSERT_TRUE(item->subtitle.has_value());
    EXPECT_EQ(item->subtitle->label, "Section");
    ASSERT_EQ(item->smallimages_stroke.size(), 2u);
    EXPECT_EQ(item->smallimages_stroke[0].filename, "a.png");
    // The location's list now holds the new item.
    const std::vector<rules::BookItem> listed = m_dao->bookItemsForLocation(*location);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().id, 21);
}

// The legacy import's buttons: each key and value becomes a button found
// again by its id; an id without a button finds nothing.
TEST_F(DatabaseDAOTest, ButtonsAreFoundByTheirId)
{
    // The id is given as text and comes back as text.
    const auto made = m_dao->createButton(QStringLiteral("7"), QStringLiteral("Teeing area"));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->id, "7");
    EXPECT_EQ(made->label, "Teeing area");
    ASSERT_TRUE(m_dao->createButton(QStringLiteral("8"), QStringLiteral("Bunker")).has_value());
    // buttonForId takes a number and finds the button stored with the id "7".
    const auto found = m_dao->buttonForId(7);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->label, "Teeing area");
    EXPECT_EQ(m_dao->buttonForId(8)->label, "Bunker");
    // No button has id 9.
    EXPECT_FALSE(m_dao->buttonForId(9).has_value());
}
