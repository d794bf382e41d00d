/*
 * Checks the record helpers that turn ids into data-file names and paths, read a course's units
 * and a hole's GPS points, and save records under Documents/data. Each test runs in a TestSandbox,
 * and every expected path is built from Sandbox::documents().
 */
#include "DirectoryRecords.h"
#include "Sandbox.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>

class DirectoryRecordsTest : public TestSandbox
{
};

TEST_F(DirectoryRecordsTest, OnlyPlainNumbersAndBackendIdsNameFiles)
{
    struct Case
    {
        QString id;
        bool valid;
    };
    // Plain numbers are accepted up to 18 digits and keep their leading zeros, so "0042" names
    // "club-0042" and is not rewritten as 42.
    const Case cases[] = {
        { "1042", true }, { "0042", true }, { "123456789012345678", true },
        { "1234567890123456789", false }, // 19 digits
        { "", false }, { "../x", false }, { "1/2", false }, { "12\\3", false }, { " 12", false },
        { "-5", false }, { QString::fromUtf8("١٢"), false }, // digits, but not ASCII ones
        // Backend object ids: letters and digits, up to 32.
        { "xK3fP9aQ2b", true }, { QString(32, 'a'), true }, { QString(33, 'a'), false },
        { "ab.cd", false }, { "ab_cd", false }, { QString::fromUtf8("äb"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(DirectoryRecords::isValidId(c.id), c.valid);
        // A new capture for each case means the "not a plain number" check below sees only this
        // id's output: each rejected id must log it, and no accepted id may.
        ConsoleCapture console;
        // A rejected id gives an empty QString rather than being pasted into a name, so "../x"
        // yields no "club-../x".
        EXPECT_EQ(DirectoryRecords::clubFileName(c.id), c.valid ? "club-" + c.id : QString());
        EXPECT_EQ(DirectoryRecords::scorecardFileName(c.id), c.valid ? "scorecard-" + c.id : QString());
        EXPECT_EQ(DirectoryRecords::xdataFileName(c.id), c.valid ? "xdata-" + c.id : QString());
        // For a rejected id the thumbnail path is a null QString, not merely an empty one.
        EXPECT_EQ(DirectoryRecords::thumbnailPath(c.id).isNull(), !c.valid);
        EXPECT_EQ(console.contains("not a plain number"), !c.valid);
    }
    EXPECT_EQ(DirectoryRecords::thumbnailPath("0042"), Sandbox::documents() + "/data/thumbnail-0042.jpg");
    // recordFilePath takes a base name, not an id, and adds the ".data" suffix under data/.
    EXPECT_EQ(DirectoryRecords::recordFilePath("club-7"), Sandbox::documents() + "/data/club-7.data");
}

TEST_F(DirectoryRecordsTest, ChildIdsJoinTheValidIdsInOrder)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    // A root with no children joins to an empty string.
    EXPECT_EQ(DirectoryRecords::joinedIds(root), "");
    // "../x" is rejected and skipped without leaving an empty slot, so the result is "101,102" and
    // not "101,,102".
    for (const char *id : { "101", "../x", "102" }) {
        const ZRDataItem::Ptr course = ZRDataItem::create();
        course->addStringProperty("id", id);
        root->addChild(course);
    }
    EXPECT_EQ(DirectoryRecords::joinedIds(root), "101,102");
}

TEST_F(DirectoryRecordsTest, UnitsAndGreenPoints)
{
    const ZRDataItem::Ptr course = ZRDataItem::create();
    // A course with no measured_in property counts as metric.
    EXPECT_TRUE(DirectoryRecords::isMetric(course)); // missing
    // The unit check is case-sensitive: "Meter" counts as not metric, while an empty unit counts
    // as metric.
    for (const auto &[unit, metric] :
        { std::pair { "meter", true }, { "", true }, { "yard", false }, { "Meter", false } }) {
        course->addStringProperty("measured_in", unit);
        EXPECT_EQ(DirectoryRecords::isMetric(course), metric) << unit;
    }

    const ZRDataItem::Ptr hole = ZRDataItem::create();
    // A latitude of exactly 0 is treated as no point, so "front" fails even though its longitude
    // is set.
    hole->addStringProperty("lat_gps_front", "0");
    hole->addStringProperty("long_gps_front", "9.731010");
    hole->addStringProperty("lat_gps_center", "52.376110");
    hole->addStringProperty("long_gps_center", "9.731110");
    hole->addStringProperty("lat_gps_back", "52.376210");
    EXPECT_FALSE(DirectoryRecords::gpsPoint(hole, "front")); // latitude 0
    EXPECT_FALSE(DirectoryRecords::gpsPoint(hole, "back")); // longitude missing
    const auto center = DirectoryRecords::gpsPoint(hole, "center");
    ASSERT_TRUE(center);
    // The stored texts are parsed into doubles.
    EXPECT_DOUBLE_EQ(center->latitude, 52.37611);
    EXPECT_DOUBLE_EQ(center->longitude, 9.73111);
}

TEST_F(DirectoryRecordsTest, FailedSaveIsLoggedWithFileAndReason)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", "7");
    ASSERT_TRUE(DirectoryRecords::saveRecord(record, "club-7"));
    EXPECT_TRUE(QFile::exists(Sandbox::documents() + "/data/club-7.data"));

    // With the data folder gone the second save must fail, so saveRecord does not create the
    // folder again on its own.
    ASSERT_TRUE(QDir(Sandbox::documents() + "/data").removeRecursively());
    ConsoleCapture console;
    EXPECT_FALSE(DirectoryRecords::saveRecord(record, "club-7"));
    // The record layer names the file and the reason.
    EXPECT_TRUE(console.contains("Not saved: " + Sandbox::documents() + "/data/club-7.data: "));
}
