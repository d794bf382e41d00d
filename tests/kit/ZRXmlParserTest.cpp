/*
 * Checks ZRXmlParser and the ZRDataItemDownloader calls built on it. The downloader maps XML onto
 * a ZRDataItem tree: the first container or channel is the root, and each item becomes a child of
 * the innermost open item or the root. Leaf elements become string properties there, with clashing
 * names numbered and trailing text kept as "text". A Processor renames tags and keeps the original
 * in "$tag$". Broken XML, entities and nesting past 256 levels give no tree, plus console messages
 * with the position. RecordingParser overrides the hooks to check their order, the element stack
 * and renames.
 */
#include "ZRXmlParser.h"
#include "TestSandbox.h"
#include "ZRDataItemDownloader.h"

#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Parses bytes through the downloader. Tests that want no renaming pass the default Processor.
ZRDataItem::Ptr parse(const QByteArray &xml, const ZRDataItemDownloader::Processor &processor = {})
{
    return ZRDataItemDownloader::parse(xml, processor);
}

// Records what a subclass is told, with the stack as it stands.
class RecordingParser : public ZRXmlParser
{
public:
    // One string per hook call, in the order the parser made them.
    QStringList events;
    bool renameMessage = false;
    int renameCalls = 0;
    // Makes validateElement answer differently on each call, so an element's start and end names
    // can't match.
    bool flipNames = false;
    // Set once the path container/item/id has been seen at an element's start.
    bool pathSeen = false;

protected:
    void parserWillStart() override { events << QStringLiteral("will-start"); }
    void parserIsFinished(bool failed) override
    {
        events << QStringLiteral("finished:%1").arg(failed ? "failed" : "ok");
    }
    // Formats "start:name(original) key=value". The original tag is only non-null when
    // validateElement renamed the element.
    void startOfElement(
        const QString &name, const Attributes &attributes, const QString &originalTag) override
    {
        QString event = QStringLiteral("start:") + name;
        if (!originalTag.isNull())
            event += QStringLiteral("(") + originalTag + QStringLiteral(")");
        for (const auto &[key, value] : attributes)
            event += QStringLiteral(" ") + key + QStringLiteral("=") + value;
        events << event;
        if (xmlPathEndsWith({ QStringLiteral("container"), QStringLiteral("item"), QStringLiteral("id") }))
            pathSeen = true;
    }
    // currentString is the text gathered so far, for example "4" at id and still "4" at item and
    // container. The closing element is still on top of the stack here and is removed after this
    // hook, so the stack is empty after parsing.
    void endOfElement(const QString &name) override
    {
        events << QStringLiteral("end:%1[%2]").arg(name, currentString());
        EXPECT_EQ(elementStack().last(), name);
    }
    // Called for every start and end tag. With flipNames, "<a><b/></a>" gives a1 and b2 at the
    // starts, then b3 at b's end, which fails as "Bad stack".
    QString validateElement(const QString &name) override
    {
        ++renameCalls;
        if (flipNames)
            return name + QString::number(renameCalls);
        if (renameMessage && name == QStringLiteral("message"))
            return QStringLiteral("item");
        return name;
    }
};

// A container with two items, plus two leaf elements outside any item: statuscode before them and
// between in the middle.
const QByteArray kTwoItems = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<container>\n"
                             "  <statuscode>0</statuscode>\n"
                             "  <item><id>1042</id><name>Alder Heath</name></item>\n"
                             "  <between>root text</between>\n"
                             "  <item><id>1043</id><name>Birch Vale</name></item>\n"
                             "</container>\n";

} // namespace

class ZRXmlParserTest : public TestSandbox
{
};

TEST_F(ZRXmlParserTest, ItemsBecomeChildrenWithTheirLeafElementsAndText)
{
    const ZRDataItem::Ptr root = parse(kTwoItems);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numberOfChilds(), 2);
    const ZRDataItem::Ptr first = root->childrenAtIndex(0);
    // Properties keep the order they were added: the two elements, then text when the item ends.
    EXPECT_EQ(first->properties(), (QStringList { "id", "name", "text" }));
    EXPECT_EQ(first->stringProperty("id"), "1042");
    // An item's end takes the text since its last child's start.
    EXPECT_EQ(first->stringProperty("text"), "Alder Heath");
    EXPECT_EQ(root->childrenAtIndex(1)->stringProperty("name"), "Birch Vale");
    EXPECT_EQ(first->parent(), root);
    // Leaf elements outside items land on the root, the root's own end too.
    EXPECT_EQ(root->stringProperty("statuscode"), "0");
    EXPECT_EQ(root->stringProperty("between"), "root text");
    EXPECT_TRUE(root->hasProperty("container"));
}

// The last child starts at b, so the text is "y" plus " tail ", trimmed to "y tail".
TEST_F(ZRXmlParserTest, TextOfAnItemWithChildrenIsWhatFollowsTheLastChildStart)
{
    const ZRDataItem::Ptr root = parse("<container><item><a>x</a><b>y</b> tail </item></container>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->childrenAtIndex(0)->stringProperty("text"), "y tail");
}

// The attribute takes "code", so the elements become code2 and code3. A name that is already taken
// is skipped: with code2 present, y and z go to code3 and code4. Of 1001 v elements, v through
// v1000 are kept and the 1001st is dropped, which makes 1000 properties plus text.
TEST_F(ZRXmlParserTest, ClashingNamesAreNumberedUpToOneThousand)
{
    const ZRDataItem::Ptr clash
        = parse(R"(<container><item code="1"><code>2</code><code>3</code></item></container>)");
    ASSERT_TRUE(clash);
    const ZRDataItem::Ptr item = clash->childrenAtIndex(0);
    EXPECT_EQ(item->stringProperty("code"), "1");
    EXPECT_EQ(item->stringProperty("code2"), "2");
    EXPECT_EQ(item->stringProperty("code3"), "3");

    // A numbered name that arrived on its own is skipped, not overwritten.
    const ZRDataItem::Ptr taken
        = parse(R"(<container><item code="1"><code2>x</code2><code>y</code><code>z</code></item></container>)");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->childrenAtIndex(0)->stringProperty("code2"), "x");
    EXPECT_EQ(taken->childrenAtIndex(0)->stringProperty("code3"), "y");
    EXPECT_EQ(taken->childrenAtIndex(0)->stringProperty("code4"), "z");

    QByteArray many = "<container><item>";
    for (int n = 1; n <= 1001; ++n)
        many += "<v>" + QByteArray::number(n) + "</v>";
    many += "</item></container>";
    const ZRDataItem::Ptr root = parse(many);
    ASSERT_TRUE(root);
    const ZRDataItem::Ptr full = root->childrenAtIndex(0);
    EXPECT_EQ(full->stringProperty("v"), "1");
    EXPECT_EQ(full->stringProperty("v2"), "2");
    EXPECT_EQ(full->stringProperty("v1000"), "1000");
    EXPECT_FALSE(full->hasProperty("v1001"));
    EXPECT_EQ(full->numberofElements(), 1000 + 1); // and "text"
}

// The inner items hang below the first item. The second top-level item has only its own property
// and no children.
TEST_F(ZRXmlParserTest, NestedItemsHangBelowTheEnclosingItem)
{
    const ZRDataItem::Ptr root = parse("<container><item><property>WHITE</property>"
                                       "<item><number>1</number></item><item><number>2</number></item>"
                                       "</item><item><property>RED</property></item></container>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numberOfChilds(), 2);
    const ZRDataItem::Ptr tee = root->childrenAtIndex(0);
    ASSERT_EQ(tee->numberOfChilds(), 2);
    EXPECT_EQ(tee->childrenAtIndex(1)->stringProperty("number"), "2");
    EXPECT_EQ(root->childrenAtIndex(1)->stringProperty("property"), "RED");
    EXPECT_EQ(root->childrenAtIndex(1)->numberOfChilds(), 0);
}

// An rss channel's title lands on the root. An inner container doesn't replace the root, so the
// root keeps its id and takes the inner item as its child.
TEST_F(ZRXmlParserTest, RootIsTheFirstContainerOrChannelAtAnyDepth)
{
    // An RSS channel counts as the root; the second container does not
    // replace the first.
    const ZRDataItem::Ptr rss
        = parse("<rss><channel><title>T</title><item><id>7</id></item></channel></rss>");
    ASSERT_TRUE(rss);
    EXPECT_EQ(rss->stringProperty("title"), "T");
    EXPECT_EQ(rss->numberOfChilds(), 1);

    const ZRDataItem::Ptr twice = parse("<container><id>1</id><container><item/></container></container>");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->stringProperty("id"), "1");
    EXPECT_EQ(twice->numberOfChilds(), 1);

    // Nothing found is an empty root; no root at all is none.
    const ZRDataItem::Ptr empty = parse("<container/>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numberOfChilds(), 0);
    ConsoleCapture console;
    EXPECT_FALSE(parse("<reply><item><id>1</id></item></reply>"));
    EXPECT_TRUE(console.lines().isEmpty());
}

// The item before the container is dropped together with its nested item and attribute, so id 9
// reaches nothing.
TEST_F(ZRXmlParserTest, ItemBeforeAnyRootIsDroppedWithItsContent)
{
    const ZRDataItem::Ptr root
        = parse("<reply><item a=\"1\"><item><id>9</id></item></item><container><item><id>2</id></item>"
                "</container></reply>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numberOfChilds(), 1);
    EXPECT_EQ(root->childrenAtIndex(0)->stringProperty("id"), "2");
    EXPECT_FALSE(root->hasProperty("id"));
}

// The Processor renames feed to container and message to item. Only the renamed item records
// "message" in "$tag$".
TEST_F(ZRXmlParserTest, RenamedElementsKeepTheirTag)
{
    const ZRDataItemDownloader::Processor rename = [](const QString &name) {
        if (name == "message")
            return QStringLiteral("item");
        if (name == "feed")
            return QStringLiteral("container");
        return name;
    };
    const ZRDataItem::Ptr root
        = parse("<feed><message><id>5</id></message><item><id>6</id></item></feed>", rename);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numberOfChilds(), 2);
    EXPECT_EQ(root->childrenAtIndex(0)->stringProperty("$tag$"), "message");
    EXPECT_FALSE(root->childrenAtIndex(1)->hasProperty("$tag$"));
}

// CDATA and character references come out as plain text, including the UTF-8 character.
TEST_F(ZRXmlParserTest, CdataAndEscapesAreCharacterData)
{
    const ZRDataItem::Ptr root = parse("<container><item><name><![CDATA[Links & <Lakes>]]></name>"
                                       "<city>Z&#252;rich &amp; more</city></item></container>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->childrenAtIndex(0)->stringProperty("name"), "Links & <Lakes>");
    EXPECT_EQ(root->childrenAtIndex(0)->stringProperty("city"), QString::fromUtf8("Zürich & more"));
}

TEST_F(ZRXmlParserTest, BrokenOrHostileXmlGivesNoneWithThePosition)
{
    struct Case
    {
        const char *label;
        QByteArray xml;
        int line; // of the error; 0: not checked
    };
    const Case cases[] = {
        { "mismatched end tag", "<container>\n<item>\n</container>", 3 },
        { "truncated", "<container><item><id>10", 1 },
        { "empty", "", 0 },
        { "not XML", "<html><body>500 Internal Server Error</body>", 0 },
        { "internal entities",
            "<!DOCTYPE c [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
            "<container>&b;</container>",
            0 },
        { "external entity", "<!DOCTYPE c SYSTEM \"file:///etc/passwd\"><container>&x;</container>", 0 },
        { "undeclared entity", "<container><item>&secret;</item></container>", 0 },
        { "nested without bound", "<container>" + QByteArray("<item>").repeated(100000), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ConsoleCapture console;
        EXPECT_FALSE(parse(c.xml));
        EXPECT_TRUE(console.contains("Error parsing xml: "));
        EXPECT_TRUE(console.contains("ERROR: Data was not parsed properly"));
        const QRegularExpression position(QStringLiteral("^Error occured at line (\\d+), column (\\d+)$"));
        bool found = false;
        for (const QString &line : console.lines()) {
            const QRegularExpressionMatch match = position.match(line);
            if (match.hasMatch()) {
                found = true;
                if (c.line) {
                    EXPECT_EQ(match.captured(1).toInt(), c.line);
                }
            }
        }
        EXPECT_TRUE(found);
    }
}

// The container plus 255 items is 256 levels and is read. One more item makes 257 levels, which is
// rejected with a message.
TEST_F(ZRXmlParserTest, NestingUpToTheLimitIsRead)
{
    // The container and 255 items: the deepest element is the 256th level.
    const QByteArray deep = "<container>" + QByteArray("<item>").repeated(255)
        + QByteArray("</item>").repeated(255) + "</container>";
    const ZRDataItem::Ptr root = parse(deep);
    ASSERT_TRUE(root);
    int depth = 0;
    // Follows the first child down and counts the levels below the root.
    for (ZRDataItem::Ptr item = root; item->numberOfChilds() > 0; item = item->childrenAtIndex(0))
        ++depth;
    EXPECT_EQ(depth, 255);
    ConsoleCapture console;
    EXPECT_FALSE(parse("<container>" + QByteArray("<item>").repeated(256)
        + QByteArray("</item>").repeated(256) + "</container>"));
    EXPECT_TRUE(console.contains("nested deeper than 256 levels"));
}

// The message element starts as item(message), keeps its attribute and ends as item. The text "4"
// remains the current string at each outer end. Afterwards the stack is empty and the parse has
// not failed.
TEST_F(ZRXmlParserTest, ReaderReportsEventsStackAndRenames)
{
    RecordingParser parser;
    parser.renameMessage = true;
    ASSERT_TRUE(parser.parseWithData("<container><message kind=\"a\"><id>4</id></message></container>"));
    EXPECT_EQ(parser.events,
        (QStringList { "start:container", "start:item(message) kind=a", "start:id", "end:id[4]",
            "end:item[4]", "end:container[4]" }));
    EXPECT_TRUE(parser.pathSeen);
    EXPECT_TRUE(parser.elementStack().isEmpty());
    EXPECT_FALSE(parser.isParsingFailed());

    RecordingParser flipping;
    flipping.flipNames = true;
    ConsoleCapture console;
    EXPECT_FALSE(flipping.parseWithData("<a><b/></a>"));
    EXPECT_TRUE(flipping.isParsingFailed());
    EXPECT_EQ(flipping.errorString(), "Bad stack");
}

// At c's start the stack is a, b, c. The empty list and any list that matches the top of the stack
// are true. A list longer than the stack is false, and so is a,c, because the names must be next
// to each other.
TEST_F(ZRXmlParserTest, PathTestsCompareTheInnermostNames)
{
    class PathParser : public ZRXmlParser
    {
    public:
        QList<bool> answers;

    protected:
        void startOfElement(const QString &name, const Attributes &, const QString &) override
        {
            if (name != "c")
                return;
            answers << xmlPathEndsWith({}) << xmlPathEndsWith({ "c" }) << xmlPathEndsWith({ "b", "c" })
                    << xmlPathEndsWith({ "a", "b", "c" }) << xmlPathEndsWith({ "x", "a", "b", "c" })
                    << xmlPathEndsWith({ "a", "c" });
        }
    } parser;
    ASSERT_TRUE(parser.parseWithData("<a><b><c/></b></a>"));
    EXPECT_EQ(parser.answers, (QList<bool> { true, true, true, true, false, false }));
}

// parseContentOfFileInDocuments takes a bare name and reads that name plus ".xml" from the
// documents folder. It calls will-start and finished around the parse, and finished reports
// failure when the file is missing. The downloader's load takes a full path and names it in its
// messages. parseWithContent takes text instead of bytes.
TEST_F(ZRXmlParserTest, FilesAreReadWithHooksAndFailuresNamed)
{
    const QString path = documents() + "/reply.xml";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoItems);
    }
    RecordingParser parser;
    EXPECT_TRUE(parser.parseContentOfFileInDocuments("reply"));
    EXPECT_EQ(parser.events.first(), "will-start");
    EXPECT_EQ(parser.events.last(), "finished:ok");

    RecordingParser missing;
    ConsoleCapture quiet;
    EXPECT_FALSE(missing.parseContentOfFileInDocuments("absent"));
    EXPECT_EQ(missing.events, (QStringList { "will-start", "finished:failed" }));

    const ZRDataItem::Ptr loaded = ZRDataItemDownloader::load(path, {});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->numberOfChilds(), 2);

    ConsoleCapture console;
    EXPECT_FALSE(ZRDataItemDownloader::load(documents() + "/absent.xml", {}));
    EXPECT_TRUE(console.contains("Data was not loaded: " + documents() + "/absent.xml"));
    QFile broken(documents() + "/broken.xml");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<container><item>");
    broken.close();
    EXPECT_FALSE(ZRDataItemDownloader::load(broken.fileName(), {}));
    EXPECT_TRUE(console.contains("Data was not parsed properly: " + broken.fileName()));

    const ZRDataItem::Ptr text = ZRDataItemDownloader::parseWithContent(
        QString::fromUtf8("<container><item><c>Zürich</c></item></container>"), {});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->childrenAtIndex(0)->stringProperty("c"), QString::fromUtf8("Zürich"));
}
