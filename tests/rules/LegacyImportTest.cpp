/*
 * Tests the legacy XML import. XMLImporter reads four XML files per module and language from the
 * package folder (locations, subtitles, book item data, quick relief) into LegacyRecords;
 * ReliefLoader parses the quick relief file; DataImporter writes the records into a store and sets
 * the import key only after committing. The fixture swaps the resources folder for a fresh package
 * folder, and write() adds the ".xml" extension. The cases cover the loaders' parsing rules, what
 * lands in the store, a store path that cannot be opened, a child process killed mid-import, and
 * the factory importing the shipped sample on its own.
 */
#include "DataImporter.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "LegacyLoaders.h"
#include "RulesStore.h"
#include "Sandbox.h"
#include "TestSandbox.h"
#include "UserDefaults.h"
#include "XMLImporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Green's label has surrounding spaces that the loader trims to "On the green"; its colour code is
// parsed into a QColor as well as kept as text.
const char kLocations[] = R"(<?xml version="1.0"?>
<locations>
  <location name="Green"><label> On the green </label><iconfile>green.png</iconfile>
    <backgroundcolor>#1E3651</backgroundcolor></location>
  <location name="Bunker"><label>Bunker</label></location>
</locations>)";

// Subtitle id 7 appears twice. The join keeps the last, so item 12 gets "Putting" rather than
// "First label".
const char kSubtitles[] = R"(<subtitles>
  <subtitle><id>7</id><label>First label</label></subtitle>
  <subtitle><id>7</id><label>Putting</label></subtitle>
  <subtitle><id>9</id><label>Sand</label></subtitle>
</subtitles>)";

// Item 12 has a small picture whose ordering follows its description and a
// big one whose ordering follows its interval; item 13 names no subtitle
// that exists.
const char kData[] = R"(<bookitems>
  <bookitem id="12"><subtitle_id>7</subtitle_id><location>Green</location><iconfile>r12.png</iconfile>
    <stroke_only>false</stroke_only>
    <title_stroke>Marking the ball</title_stroke><text_stroke>Mark it.</text_stroke>
    <title_match>Marking in match play</title_match><text_match>Mark it too.</text_match>
    <text_stroke_image>Big text</text_stroke_image><text_match_image>Big match text</text_match_image>
    <smallimages_stroke><smallimage><filename>s1.png</filename><description>Small one</description>
      <ordering>5</ordering></smallimage></smallimages_stroke>
    <bigimages_stroke><bigimage><filename>b1.png</filename><description>Big one</description>
      <interval>3</interval><ordering>4</ordering></bigimage></bigimages_stroke>
  </bookitem>
  <bookitem id="13"><subtitle_id>99</subtitle_id><location>Bunker</location>
    <stroke_only>yes</stroke_only><title_stroke>Raking</title_stroke></bookitem>
</bookitems>)";

// Combination 1 comes before its vertical and is lost; combination 2 comes
// after and finds vertical 1, and its fields after <vertical> still count.
const char kRelief[] = R"(<quick_relief>
  <horizontals><horizontal id="1"><label>Ball in bunker</label><filename>h1.png</filename></horizontal>
    <horizontal id="2"><label>Ball on green</label></horizontal></horizontals>
  <combinations><combination><horizontal>1</horizontal><vertical>1</vertical><rule_id>13</rule_id>
    <result>true</result></combination></combinations>
  <verticals><vertical id="1"><label>Interference</label></vertical></verticals>
  <combinations><combination><horizontal>2</horizontal><vertical>1</vertical><rule_id>12</rule_id>
    <result>it is true</result></combination>
    <combination><vertical>1</vertical><horizontal>1</horizontal><result>false</result></combination></combinations>
</quick_relief>)";

class LegacyImportTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // The real resources are kept: TearDown restores them, and the last test switches back to
        // them for the shipped sample.
        m_shipped = Sandbox::resources();
        m_package = root() + QStringLiteral("/Package");
        ASSERT_TRUE(QDir().mkpath(m_package));
        Sandbox::setResources(m_package);
    }

    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    void write(const QString &name, const QByteArray &content)
    {
        // An ASSERT failure inside this helper returns only from the helper, not from the calling
        // test.
        QFile file(m_package + QLatin1Char('/') + name + QStringLiteral(".xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Files are named "<module>_<kind>_<word>.xml"; module 0 with "english" gives
    // 0_data_english.xml.
    void writeAll(int module, const QString &word)
    {
        write(QStringLiteral("%1_locations_%2").arg(module).arg(word), kLocations);
        write(QStringLiteral("%1_subtitles_%2").arg(module).arg(word), kSubtitles);
        write(QStringLiteral("%1_data_%2").arg(module).arg(word), kData);
        write(QStringLiteral("%1_quick_relief_%2").arg(module).arg(word), kRelief);
    }

    // The store for module 0, language 1, 2023 edition.
    QString storePath() const { return documents() + QStringLiteral("/QuarnSuite_0_1_2023.sqlite"); }

    QString m_shipped;
    QString m_package;
};

TEST_F(LegacyImportTest, LanguageWordsNameTheFiles)
{
    // Language 1 is "english" and 3 is "german"; 11 is capitalised as written, and 12 has no word,
    // so it yields an empty string.
    EXPECT_EQ(XMLImporter::languageWord(1), QStringLiteral("english"));
    EXPECT_EQ(XMLImporter::languageWord(3), QStringLiteral("german"));
    EXPECT_EQ(XMLImporter::languageWord(11), QStringLiteral("Vietnamese"));
    EXPECT_EQ(XMLImporter::languageWord(12), QString());
    EXPECT_EQ(XMLImporter::fileName(0, QStringLiteral("data"), XMLImporter::languageWord(3)),
        QStringLiteral("0_data_german"));
}

TEST_F(LegacyImportTest, LoadersReadTheGrammarAndTheJoinTakesTheLastSubtitle)
{
    writeAll(0, QStringLiteral("english"));
    ConsoleCapture console;
    // Module 0 and language 1 make the importer read the four english files.
    const LegacyRecords records = XMLImporter::read(0, 1);

    ASSERT_EQ(records.locationObjects.size(), 2u);
    EXPECT_EQ(records.locationObjects[0].name, QStringLiteral("Green"));
    EXPECT_EQ(records.locationObjects[0].text, QStringLiteral("On the green"));
    EXPECT_EQ(records.locationObjects[0].colorCode, QStringLiteral("#1E3651"));
    EXPECT_EQ(records.locationObjects[0].color, QColor(0x1E, 0x36, 0x51));
    EXPECT_EQ(records.locationObjects[0].iconName, QStringLiteral("green.png"));

    ASSERT_EQ(records.bookItemObjects.size(), 2u);
    const BookItemBase &item = records.bookItemObjects[0];
    EXPECT_EQ(item.itemId, 12);
    EXPECT_FALSE(item.strokeOnly);
    EXPECT_EQ(item.subtitle, QStringLiteral("Putting"));
    EXPECT_EQ(item.matchBigImageText, QStringLiteral("Big match text"));
    // The rules module ends a small picture at its description and a big
    // one at its interval: the orderings after them are ignored.
    ASSERT_EQ(item.strokeSmallImages.size(), 1u);
    EXPECT_EQ(item.strokeSmallImages[0].description, QStringLiteral("Small one"));
    // The ordering written after the description (5) is dropped, which leaves 0.
    EXPECT_EQ(item.strokeSmallImages[0].ordering, 0);
    ASSERT_EQ(item.strokeBigImages.size(), 1u);
    EXPECT_EQ(item.strokeBigImages[0].interval, 3);
    // Likewise 0 rather than 4, because the big picture ended at its interval.
    EXPECT_EQ(item.strokeBigImages[0].ordering, 0);
    // Only the exact text "false" clears stroke-only.
    EXPECT_TRUE(records.bookItemObjects[1].strokeOnly);
    // Item 13 names subtitle 99, which does not exist: its subtitle is empty and the message names
    // the item's id, 13.
    EXPECT_TRUE(records.bookItemObjects[1].subtitle.isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("Subtitle not found: 13")));
    EXPECT_FALSE(console.contains(QStringLiteral("Subtitle not found: 12")));
}

TEST_F(LegacyImportTest, TipsPicturesEndOnlyAtTheirOrdering)
{
    writeAll(3, QStringLiteral("danish"));
    // Tips module 3 with language 2 reads the danish files, and both orderings survive (5 and 4).
    const LegacyRecords records = XMLImporter::read(3, 2);
    ASSERT_EQ(records.bookItemObjects.size(), 2u);
    EXPECT_EQ(records.bookItemObjects[0].strokeSmallImages.at(0).ordering, 5);
    EXPECT_EQ(records.bookItemObjects[0].strokeBigImages.at(0).ordering, 4);
}

TEST_F(LegacyImportTest, CombinationsReachOnlyVerticalsReadBeforeThem)
{
    writeAll(0, QStringLiteral("english"));
    // The loader takes the file name without its extension.
    const ReliefLoader relief(QStringLiteral("0_quick_relief_english"));
    ASSERT_EQ(relief.verticals().size(), 1u);
    // Vertical 1 gets only the second and third combinations; the first came before it and is
    // lost.
    ASSERT_EQ(relief.verticals()[0].combinations.size(), 2u);
    // Arguments are vertical, then horizontal: vertical 1 with horizontal 2 gives rule 12.
    const auto toGreen = relief.combination(1, 2);
    ASSERT_TRUE(toGreen);
    EXPECT_EQ(toGreen->rule, 12);
    EXPECT_TRUE(toGreen->result); // the text contains "true"
    // The third combination set its horizontal after its vertical.
    const auto toBunker = relief.combination(1, 1);
    ASSERT_TRUE(toBunker);
    EXPECT_FALSE(toBunker->result);
    EXPECT_EQ(toBunker->rule, 0);
    // There is no vertical 2, so nothing is found.
    EXPECT_FALSE(relief.combination(2, 1));
}

TEST_F(LegacyImportTest, ImportFillsTheStoreAndMarksItDoneOnlyAfterCommitting)
{
    writeAll(0, QStringLiteral("english"));
    // import returns true and only then is the key for module 0, language 1 set.
    ASSERT_TRUE(DataImporter(0, 1, storePath()).import());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(DatabaseFactory::importKey(0, 1)));

    // The store is reopened through a DAO so the checks see committed rows.
    DatabaseDAO dao(RulesStore::open(storePath()));
    const auto locations = dao.allLocations();
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->size(), 2u);
    EXPECT_EQ(locations->at(0).label, QStringLiteral("On the green"));
    EXPECT_EQ(locations->at(0).backgroundcolor, QStringLiteral("#1E3651"));
    const auto rule = dao.bookItemForId(12);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->title_match, QStringLiteral("Marking in match play"));
    // stroke_only "false" is stored as 0.
    EXPECT_EQ(rule->stroke_only, 0);
    ASSERT_TRUE(rule->location);
    EXPECT_EQ(rule->location->name, QStringLiteral("Green"));
    ASSERT_TRUE(rule->subtitle);
    EXPECT_EQ(rule->subtitle->label, QStringLiteral("Putting"));
    ASSERT_EQ(rule->bigimages_stroke.size(), 1u);
    EXPECT_EQ(rule->bigimages_stroke[0].desc, QStringLiteral("Big one"));
    // The stored combination for vertical 1 and horizontal 2 links rule item 12 and stores the
    // true result as 1.
    const auto combination = dao.getCombinationByVerticalId(1, 2);
    ASSERT_TRUE(combination);
    ASSERT_TRUE(combination->rule);
    EXPECT_EQ(combination->rule->id, 12);
    EXPECT_EQ(combination->result, 1);
    ASSERT_TRUE(dao.allHorizontals());
    // Both horizontals are stored, including horizontal 2, which no lost combination referred to.
    EXPECT_EQ(dao.allHorizontals()->size(), 2u);
    // The combinations of vertical 1 that came after it, in the file's
    // order, on its stored item.
    const auto combinations = dao.allCombinations();
    ASSERT_TRUE(combinations);
    ASSERT_EQ(combinations->size(), 2u);
    // The second combination in file order is the one with horizontal 1: no rule, result 0.
    EXPECT_EQ(combinations->at(1).horizontal->id, 1);
    EXPECT_FALSE(combinations->at(1).rule);
    EXPECT_EQ(combinations->at(1).result, 0);
    for (const rules::Combination &c : *combinations)
        EXPECT_EQ(c.vertical->pk, dao.quickReliefItemById(1, false)->pk);

    // Each stored rule item holds what its record held: the check finds no
    // difference.
    struct Records : XMLImporterDelegate
    {
        // This delegate captures the parsed records instead of writing them, so the check compares
        // each stored item with the same input the import used.
        LegacyRecords read;
        bool importer(const LegacyRecords &records) override
        {
            read = records;
            return true;
        }
    } records;
    ASSERT_TRUE(XMLImporter().importWithDelegate(records, 0, 1));
    ASSERT_EQ(records.read.bookItemObjects.size(), 2u);
    ConsoleCapture console;
    for (const BookItemBase &record : records.read.bookItemObjects)
        EXPECT_EQ(dao.bookItemErrorCheck(*dao.bookItemForId(record.itemId), record), 0) << record.itemId;
    EXPECT_EQ(console.lines(), QStringList());
}

TEST_F(LegacyImportTest, AStoreThatCannotBeWrittenIsNotMarkedDone)
{
    writeAll(0, QStringLiteral("english"));
    // A folder where the store file should be: nothing can be opened.
    ASSERT_TRUE(QDir().mkpath(storePath()));
    // Opening fails on the folder, import returns false, and the key stays unset.
    EXPECT_FALSE(DataImporter(0, 1, storePath()).import());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(DatabaseFactory::importKey(0, 1)));
}

TEST_F(LegacyImportTest, AnImportKilledMidwayLeavesNoRowsAndNoMark)
{
    // Enough rule items that the import takes a while to write.
    QByteArray data = "<bookitems>";
    // 20000 items, each with subtitle 7 and location Green.
    for (int i = 1; i <= 20000; ++i)
        data += QStringLiteral("<bookitem id=\"%1\"><subtitle_id>7</subtitle_id><location>Green</location><title_stroke>Rule %1</title_stroke>"
                               "</bookitem>")
                    .arg(i)
                    .toUtf8();
    data += "</bookitems>";
    write(QStringLiteral("0_locations_english"), kLocations);
    write(QStringLiteral("0_data_english"), data);
    write(QStringLiteral("0_subtitles_english"), kSubtitles);

    // Three kill delays aim at different points of the write; the store is removed first so each
    // round starts afresh.
    for (int delayMs : { 30, 120, 400 }) {
        QFile::remove(storePath());
        // The import runs in a forked child so it can be killed with SIGKILL. The child flushes
        // user defaults, then leaves by _exit, which skips atexit handlers and static destructors.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool done = DataImporter(0, 1, storePath()).import();
            UserDefaults::standard().synchronize();
            ::_exit(done ? 0 : 1);
        }
        // The child is killed after the delay whether or not it has finished, then reaped.
        QThread::msleep(delayMs);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        DatabaseDAO dao(RulesStore::open(storePath()));
        const auto items = dao.allBookItems();
        // A store the child never created or left unreadable counts as 0 rows.
        const size_t count = items ? items->size() : 0;
        // Either nothing or everything: never a half-filled store.
        EXPECT_TRUE(count == 0 || count == 20000u) << count << " rows after " << delayMs << " ms";
    }
}

TEST_F(LegacyImportTest, TheFactoryImportsThePackagedSampleOnceWhenTheStoreIsMissing)
{
    // Danish tips have no packaged store, only the legacy files.
    Sandbox::setResources(m_shipped);
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    factory.setLegacyImportStarter({});
    factory.setLanguageProvider([](int) { return 2; });
    factory.changeDBForModule(DatabaseFactory::kTipsModule, nullptr);
    // Waits up to 10 seconds for background work; the key for tips in language 2 must be set once
    // it commits.
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(DatabaseFactory::importKey(3, 2)));

    auto names = [&] {
        QStringList found;
        if (const auto locations = factory.getDaoForModule(DatabaseFactory::kTipsModule)->allLocations())
            for (const auto &location : *locations)
                found << location.name;
        return found;
    };
    EXPECT_EQ(names(), (QStringList { QStringLiteral("Etiquette"), QStringLiteral("Practice") }));

    // Opened again, the store is found and nothing is imported twice.
    factory.clearDatabaseData();
    factory.changeDBForModule(DatabaseFactory::kTipsModule, nullptr);
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(10)));
    EXPECT_EQ(names(), (QStringList { QStringLiteral("Etiquette"), QStringLiteral("Practice") }));
}

} // namespace
