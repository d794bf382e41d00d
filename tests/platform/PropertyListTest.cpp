/*
 * Tests PropertyList across both file forms. Values round-trip through binary and XML. Qt variant
 * types are narrowed to the plist types. Hand-written XML is read. Bad or hostile input gives an
 * invalid value and a reason. Inputs right at PropertyListReader's depth and value limits still
 * read. writeBinary replaces a file whole, and Python's plistlib can read the result. Files live
 * in the sandbox root from TestSandbox.
 */
#include "TestSandbox.h"

#include "HostilePlists.h"
#include "PropertyList.h"
#include "PropertyListReader.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>

class PropertyListTest : public TestSandbox
{
protected:
    QString pathOf(const QString &name) const { return root() + QLatin1Char('/') + name; }

    // ASSERT_TRUE in this void helper ends only the helper; the calling test goes on, and its own
    // read then fails.
    void writeFile(const QString &name, const QByteArray &data) const
    {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
};

TEST_F(PropertyListTest, EveryValueTypeSurvivesBinaryAndXml)
{
    // Touches every plist type. It has a string with quotes, markup characters and non-ASCII
    // letters, an empty string, a value above 32 bits (2^40), and a date a year before 1970. That
    // date lies before the binary format's epoch, so its stored offset is negative. Integers are
    // qint64 because reading gives them back as that type and QVariant equality compares types.
    const QVariantMap value {
        { "text", QStringLiteral("Grüße \"<&>\"") },
        { "empty", QString() },
        { "int", qint64(42) },
        { "negative", qint64(-7) },
        { "big", qint64(1) << 40 },
        { "real", 47.5 },
        { "yes", true },
        { "no", false },
        { "date", QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC) },
        { "before2001", QDateTime::fromMSecsSinceEpoch(-86400000 * 365LL, Qt::UTC) },
        { "data", QByteArray("\x00\x01\xff", 3) },
        { "list", QVariantList { qint64(1), QStringLiteral("two"), QVariantList {} } },
        { "dict", QVariantMap { { "inner", QVariantMap {} } } },
    };
    EXPECT_EQ(PropertyList::fromData(PropertyList::toBinary(value)), QVariant(value));
    EXPECT_EQ(PropertyList::fromData(PropertyList::toXml(value)), QVariant(value));

    // XML dates hold whole seconds; the binary form keeps the milliseconds.
    const QVariant precise = QDateTime::fromMSecsSinceEpoch(1600000000123, Qt::UTC);
    // normalized keeps the milliseconds of a date; only the XML form would drop them.
    EXPECT_EQ(PropertyList::normalized(precise), precise);
}

TEST_F(PropertyListTest, ValuesAreNormalisedToTheirFileTypes)
{
    EXPECT_EQ(PropertyList::normalized(3).typeId(), QMetaType::LongLong);
    // Unsigned values widen to qint64 like signed ones, so 3u comes back as LongLong.
    EXPECT_EQ(PropertyList::normalized(3u).typeId(), QMetaType::LongLong);
    EXPECT_EQ(PropertyList::normalized(2.5f).typeId(), QMetaType::Double);
    // A string list becomes a plain variant list, and a hash becomes a map whose members are
    // normalized too (1 to qint64).
    EXPECT_EQ(PropertyList::normalized(QStringList { "a", "b" }), QVariant(QVariantList { "a", "b" }));
    EXPECT_EQ(
        PropertyList::normalized(QVariantHash { { "k", 1 } }), QVariant(QVariantMap { { "k", qint64(1) } }));
    // Plists have no null: invalid members are left out, an invalid root
    // or a type plists cannot hold gives nothing.
    EXPECT_EQ(PropertyList::normalized(QVariantList { 1, QVariant(), 2 }),
        QVariant(QVariantList { qint64(1), qint64(2) }));
    EXPECT_FALSE(PropertyList::normalized(QVariant()).isValid());
    EXPECT_FALSE(PropertyList::normalized(QVariant::fromValue(QPoint(1, 2))).isValid());
    // A root with nothing to encode gives empty bytes rather than a header-only file.
    EXPECT_TRUE(PropertyList::toBinary(QVariant()).isEmpty());
}

TEST_F(PropertyListTest, ReadsHandWrittenXml)
{
    writeFile("hand.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
  <dict><key>CountryCode</key><string>DE</string><key>Unit</key><string>Meter</string></dict>
  <integer>-3</integer>
  <real>0.25</real>
  <true/>
</array>
</plist>
)");
    const QVariant value = PropertyList::read(pathOf("hand.plist"));
    // The XML header and doctype are accepted. The dict reads as a QVariantMap, and integer -3
    // reads as qint64.
    const QVariantList expected { QVariantMap { { "CountryCode", "DE" }, { "Unit", "Meter" } }, qint64(-3),
        0.25, true };
    EXPECT_EQ(value, QVariant(expected));
}

TEST_F(PropertyListTest, BadFilesGiveNothingAndAReason)
{
    writeFile("empty.plist", QByteArray());
    writeFile("garbage.plist", QByteArray("this is not a plist at all"));
    // Chopping 20 bytes off the end damages the trailer that a binary plist keeps in its last 32
    // bytes, so the reader cannot find its tables.
    QByteArray truncated
        = PropertyList::toBinary(QVariantMap { { "key", QStringLiteral("a value of some length") } });
    truncated.chop(20);
    writeFile("truncated.plist", truncated);
    // The missing file is checked too; each case must give an invalid value and a non-empty error.
    for (const QString name : { "missing.plist", "empty.plist", "garbage.plist", "truncated.plist" }) {
        QString error;
        EXPECT_FALSE(PropertyList::read(pathOf(name), &error).isValid()) << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
}

TEST_F(PropertyListTest, HostileFilesLoadAsUnreadableWithTheLimitNamed)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        const char *reason;
    };
    // Each hostile input must fail with an error naming the limit it hit. fanOut nests arrays that
    // point at one shared child twice, so 24 levels would expand to 2^24 leaves from a file of a
    // few hundred bytes.
    const Case cases[] = {
        { "NUL in a UTF-16 key", HostilePlists::nulKey(), "NUL" },
        { "50000 nested binary arrays", HostilePlists::deepBinary(50000), "nests deeper" },
        { "200000 nested binary arrays", HostilePlists::deepBinary(200000), "nests deeper" },
        { "50000 nested XML arrays", HostilePlists::deepXml(50000), "nests deeper" },
        { "24 levels of shared arrays", HostilePlists::fanOut(24), "more than" },
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::fromData(c.data, &error).isValid()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
    }
    // The fan-out fixture is as small as the report said.
    EXPECT_LT(HostilePlists::fanOut(24).size(), 400);
}

TEST_F(PropertyListTest, NestingAndSharingUpToTheLimitsStillRead)
{
    // One level below the depth limit (the top array is the first level).
    QVariant value = PropertyList::fromData(HostilePlists::deepBinary(PropertyListReader::maxDepth));
    ASSERT_TRUE(value.isValid());
    // The depth is counted by following the first entry down until it is no longer a list; the
    // string at the bottom marks the end.
    int depth = 0;
    while (value.typeId() == QMetaType::QVariantList) {
        value = value.toList().value(0);
        ++depth;
    }
    EXPECT_EQ(depth, PropertyListReader::maxDepth);
    EXPECT_EQ(value, QVariant(QStringLiteral("bottom")));
    // One level more is refused, in both the binary and the XML form, so the limit is exact and
    // the same for both.
    EXPECT_FALSE(
        PropertyList::fromData(HostilePlists::deepBinary(PropertyListReader::maxDepth + 1)).isValid());
    EXPECT_TRUE(PropertyList::fromData(HostilePlists::deepXml(PropertyListReader::maxDepth)).isValid());
    EXPECT_FALSE(PropertyList::fromData(HostilePlists::deepXml(PropertyListReader::maxDepth + 1)).isValid());

    // 2^16 leaves plus 2^17 - 1 arrays stay under the value limit; a shared
    // entry reads as equal copies.
    const QVariant shared = PropertyList::fromData(HostilePlists::fanOut(16));
    ASSERT_TRUE(shared.isValid());
    // The two entries are the same object in the file, and each reads as its own copy with equal
    // contents.
    EXPECT_EQ(shared.toList().size(), 2);
    EXPECT_EQ(shared.toList().at(0), shared.toList().at(1));
}

TEST_F(PropertyListTest, WriteBinaryReplacesTheFileWhole)
{
    const QString path = pathOf("out.plist");
    // The second write leaves only "b", so the file is replaced rather than merged. The 2 reads
    // back as qint64.
    ASSERT_TRUE(PropertyList::writeBinary(path, QVariantMap { { "a", 1 } }));
    ASSERT_TRUE(PropertyList::writeBinary(path, QVariantMap { { "b", 2 } }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "bplist00" is the magic at the start of every binary plist.
    EXPECT_TRUE(file.readAll().startsWith("bplist00"));
    EXPECT_EQ(PropertyList::read(path), QVariant(QVariantMap { { "b", qint64(2) } }));

    // A folder that does not exist: the write fails and says so.
    QString error;
    EXPECT_FALSE(PropertyList::writeBinary(pathOf("no/such/folder/x.plist"), QVariantMap {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PropertyListTest, BinaryOutputReadsInPython)
{
    // Skips rather than fails on machines without python3.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    const QString path = pathOf("py.plist");
    ASSERT_TRUE(PropertyList::writeBinary(
        path, QVariantMap { { "n", -5 }, { "s", "é" }, { "r", 1.5 }, { "b", true } }));
    QProcess process;
    // Python prints the string as hex of its UTF-8 bytes, so the output does not depend on the
    // console's encoding: é gives c3a9.
    process.start(python,
        { "-c",
            "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
            "print(d['n'], d['s'].encode('utf-8').hex(), d['r'], d['b'])",
            path });
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("-5 c3a9 1.5 True"));
}
