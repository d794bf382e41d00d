/*
 * Checks how RuleList groups rule summaries into sections: within one location by subtitle id read
 * as a number, or by location for items that have a video, and flattens sections back into one
 * list. The store tests look up video files in the package's Videos folder and run the search over
 * a DAO, where the edition flag and game type choose the fields searched and how.
 */
#include "DatabaseDAO.h"
#include "RuleList.h"
#include "RulesStore.h"
#include "Sandbox.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Builds a summary in location 1, labelled "Label " plus the location name, whose subtitle pk is
// the item's own pk; it has no ordering id unless one is given.
rules::BookItemSummary item(qint64 pk, qint64 id, const QString &location, const QString &subtitleId,
    std::optional<qint64> ordering = std::nullopt)
{
    rules::BookItemSummary summary;
    summary.pk = pk;
    summary.id = id;
    summary.ordering_id = ordering;
    summary.location = rules::Location { 1, location, QStringLiteral("Label ") + location, {}, {} };
    summary.subtitle = rules::Subtitle { pk, subtitleId, QStringLiteral("Sub ") + subtitleId };
    return summary;
}

// Sections become "key:count", so one comparison checks their order and their sizes together.
QStringList keys(const std::vector<RuleList::Section> &sections)
{
    QStringList found;
    for (const auto &section : sections)
        found << QStringLiteral("%1:%2").arg(section.key).arg(section.items.size());
    return found;
}

TEST(RuleListTest, SectionsFollowTheSubtitleIdsAsNumbers)
{
    // The Bunker item lies in another location and is left out; the sections come in numeric
    // order, 2 before 10, not in text order.
    const std::vector<rules::BookItemSummary> items { item(1, 5, "Green", "10"), item(2, 6, "Green", "2"),
        item(3, 7, "Green", "11"), item(4, 8, "Bunker", "2"), item(5, 0, "Green", "2"), item(6, 9, "Green", "07"),
        item(7, 10, "Green", "3") };
    // 3 names no stored subtitle; "07" is the id 7, so its item shows there.
    const auto sections = RuleList::locationSections(items, "Green", { 2, 7, 10, 11 }, false);
    EXPECT_EQ(keys(sections), (QStringList { "2:1", "7:1", "10:1", "11:1" }));
    EXPECT_EQ(sections[0].items[0].pk, 2); // the id-0 item is left out
    EXPECT_EQ(sections[1].items[0].pk, 6);
    // allItems flattens the four sections, one item each, in section order.
    EXPECT_EQ(RuleList::allItems(sections).size(), 4u);
    // "7" and "07" in one location are one section.
    const std::vector<rules::BookItemSummary> both { item(1, 1, "Green", "7"), item(2, 2, "Green", "07") };
    EXPECT_EQ(keys(RuleList::locationSections(both, "Green", { 7 }, false)), (QStringList { "7:2" }));
}

TEST(RuleListTest, SubtitleLabelsAreFoundByTheNumberOfTheirId)
{
    // Stored first wins where two records share a number.
    const std::vector<rules::Subtitle> subtitles { { 4, "2", "Later two" }, { 1, "07", "Seven" },
        { 2, "2", "Two" }, { 3, "7", "Another seven" } };
    const QHash<qint64, QString> labels = RuleList::subtitleLabels(subtitles);
    EXPECT_EQ(labels.value(7), "Seven");
    EXPECT_EQ(labels.value(2), "Two");
    EXPECT_FALSE(labels.contains(3));
}

TEST(RuleListTest, The2023EditionPlacesEachSectionByOrderingId)
{
    // Only the second item has an ordering id, 0: with the 2023 flag it comes first, without it
    // the stored order stands.
    const std::vector<rules::BookItemSummary> items { item(1, 1, "Green", "1"), item(2, 2, "Green", "1", 0),
        item(3, 3, "Green", "1") };
    const auto placed = RuleList::locationSections(items, "Green", { 1 }, true);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].items[0].pk, 2);
    const auto plain = RuleList::locationSections(items, "Green", { 1 }, false);
    EXPECT_EQ(plain[0].items[0].pk, 1);
}

TEST(RuleListTest, VideosAreListedByLocationInTheOrderOfTheirFirstItem)
{
    const std::vector<rules::BookItemSummary> items { item(1, 3, "Bunker", "1"), item(2, 4, "Green", "1"),
        item(3, 5, "Bunker", "1"), item(4, 6, "Green", "1") };
    // The item with id 3 has no video entry and is left out; Green comes first because its first
    // item with a video, pk 2, precedes Bunker's pk 3.
    const QVariantMap videos { { "4", "a.webm" }, { "5", "b.webm" }, { "6", "c.webm" } };
    const auto sections = RuleList::videoSections(items, videos);
    EXPECT_EQ(keys(sections), (QStringList { "Label Green:2", "Label Bunker:1" }));
    const auto all = RuleList::allItems(sections);
    ASSERT_EQ(all.size(), 3u);
    // Green's two items come first, so Bunker's pk 3 is last.
    EXPECT_EQ(all[2].pk, 3);
}

class RuleListStoreTest : public TestSandbox
{
};

TEST_F(RuleListStoreTest, VideoPathsAreBareNamesOfFilesInThePackagesVideoFolder)
{
    // The resources folder is set to this package and set back at the end, so later tests find the
    // shipped one again.
    const QString shipped = Sandbox::resources();
    const QString package = root() + "/Package";
    QDir().mkpath(package + "/Videos");
    QFile(package + "/Videos/rule12.webm").open(QIODevice::WriteOnly);
    // This file sits one folder above Videos and is reachable only through "../", which entry 16
    // tries.
    QFile(package + "/secret.webm").open(QIODevice::WriteOnly);
    Sandbox::setResources(package);
    // Only 12 names an existing bare file with one extension: 13's file is missing, 14 has no
    // extension, 15 has two dots, 16 leaves the folder, and 11 has no entry.
    const QVariantMap videos { { "12", "rule12.webm" }, { "13", "missing.webm" }, { "14", "noextension" },
        { "15", "two.dots.webm" }, { "16", "../secret.webm" } };
    EXPECT_EQ(RuleList::videoPath(videos, 12), package + "/Videos/rule12.webm");
    for (qint64 id : { 11, 13, 14, 15, 16 })
        EXPECT_TRUE(RuleList::videoPath(videos, id).isEmpty()) << id;
    Sandbox::setResources(shipped);
}

TEST_F(RuleListStoreTest, TheSearchLooksInTheFieldsOfTheGameTypeAndEdition)
{
    // A fresh store with one location: item 1 has "mark" in its stroke title, item 2 in its match
    // text.
    DatabaseDAO dao(RulesStore::open(documents() + "/search.sqlite"));
    ASSERT_TRUE(dao.createLocation(QJsonObject { { "name", "Green" },
        { "bookitems",
            QJsonArray { QJsonObject { { "id", 1 }, { "title_stroke", "Marking the ball" },
                             { "title_match", "Honour" } },
                QJsonObject { { "id", 2 }, { "title_stroke", "Raking" }, { "text_match", "Mark it in match play" } } } } }));
    auto ids = [](const std::vector<rules::BookItemSummary> &found) {
        QList<qint64> list;
        for (const auto &summary : found)
            list << summary.id.value_or(-1);
        return list;
    };
    // Returning each key unchanged makes the 2023 search read the stored texts as their own
    // translations.
    const auto same = [](const QString &key) { return key; };
    // 2019: match play looks only in the match fields.
    EXPECT_EQ(ids(RuleList::search(dao, false, 2, "mark", same)), QList<qint64> { 1 });
    // Game type 1 finds only item 2's match text; game type 2 above found "Marking" in item 1's
    // stroke title, so this search does not mind case either.
    EXPECT_EQ(ids(RuleList::search(dao, false, 1, "mark", same)), QList<qint64> { 2 });
    // In 2019 an empty text finds every item.
    EXPECT_EQ(ids(RuleList::search(dao, false, 1, "", same)), (QList<qint64> { 1, 2 }));
    // 2023: the translations, ignoring case; an empty text finds nothing;
    // match play also in the stroke fields.
    EXPECT_EQ(ids(RuleList::search(dao, true, 1, "Mark", same)), (QList<qint64> { 1, 2 }));
    // In stroke play "marking" is only in item 1's stroke title.
    EXPECT_EQ(ids(RuleList::search(dao, true, 2, "marking", same)), QList<qint64> { 1 });
    EXPECT_TRUE(RuleList::search(dao, true, 2, "", same).empty());
    // Game type 0 finds nothing, even where the text occurs.
    EXPECT_TRUE(RuleList::search(dao, false, 0, "mark", same).empty());
}

} // namespace
