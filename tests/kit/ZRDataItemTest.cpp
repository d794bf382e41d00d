/*
 * Exercises ZRDataItem, a tree of records with a key-to-value property map and a child list, which
 * saves to and loads from binary property list files below the sandbox documents folder.
 * RecordingItem overrides the two change hooks so tests can see which context each change
 * announces. record builds a one-property item, and archivedChildCount reads a saved file with
 * libplist to tell a null child list from an empty one. Tests cover value conversion, child edits,
 * lookups, sorting, file naming rules, damaged and foreign files, concurrent saving and the text
 * dumps.
 */
#include "ZRDataItem.h"
#include "TestPaths.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <atomic>
#include <clocale>
#include <thread>
#include <utility>

namespace {

// Remembers every change announcement, in order.
class RecordingItem : public ZRDataItem
{
public:
    static std::shared_ptr<RecordingItem> create() { return std::make_shared<RecordingItem>(); }

    // Keeps each key together with its context, so a test can compare the whole sequence and not
    // just the last change.
    void elementsChanged(const QString &key, int context) override
    {
        elementEvents.emplace_back(key, context);
    }
    void childsChangedWithContext(int context) override { childEvents.push_back(context); }

    std::vector<std::pair<QString, int>> elementEvents;
    std::vector<int> childEvents;
};

// A null value leaves the item without the key; tests use this to build a child that lacks a
// property or a record with no date.
ZRDataItem::Ptr record(const QString &key, const QVariant &value)
{
    auto item = ZRDataItem::create();
    if (!value.isNull())
        item->addObjectProperty(key, value);
    return item;
}

QStringList valuesOf(const ZRDataItem::List &list, const QString &key)
{
    QStringList values;
    for (const auto &item : list)
        values << item->stringProperty(key);
    return values;
}

// Builds an exact UTC time, milliseconds included, so values that went through saving and loading
// can be compared with ==.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// What "ItemChildrens" of the top record holds, read with libplist: -1 for
// the null reference, else the number of entries of the archived array; -2
// when the file is not laid out as expected.
int archivedChildCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    // A file that is no binary property list leaves root null and gives -2.
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return -2;
    // UINT64_MAX marks a missing or non-UID node, which keeps it apart from UID 0, the null
    // reference.
    auto uidOf = [](plist_t node) {
        uint64_t value = UINT64_MAX;
        if (node && plist_get_node_type(node) == PLIST_UID)
            plist_get_uid_val(node, &value);
        return value;
    };
    plist_t objects = plist_dict_get_item(root, "$objects");
    // The $top entry named here gives the UID of the top record, which indexes the $objects array.
    plist_t top = plist_array_get_item(
        objects, uint32_t(uidOf(plist_dict_get_item(plist_dict_get_item(root, "$top"), "211067"))));
    int result = -2;
    const uint64_t children = uidOf(plist_dict_get_item(top, "ItemChildrens"));
    // UID 0 means the child list was archived as null, giving -1. Any other valid UID is followed
    // to the archived array, and the length of its NS.objects is the count.
    if (children == 0) {
        result = -1;
    } else if (children != UINT64_MAX) {
        plist_t list = plist_dict_get_item(plist_array_get_item(objects, uint32_t(children)), "NS.objects");
        if (list && plist_get_node_type(list) == PLIST_ARRAY)
            result = int(plist_array_get_size(list));
    }
    // The whole parsed tree is freed once, through its root.
    plist_free(root);
    return result;
}

} // namespace

class ZRDataItemTest : public TestSandbox
{
};

TEST_F(ZRDataItemTest, NewRecordReadsTheDefaultsOfEveryKind)
{
    auto item = ZRDataItem::create();
    EXPECT_EQ(item->stringProperty(QStringLiteral("name")), QString());
    // Missing text is empty but not null, unlike a missing object, which reads as a null variant.
    EXPECT_FALSE(item->stringProperty(QStringLiteral("name")).isNull());
    EXPECT_EQ(item->integerProperty(QStringLiteral("par")), 0);
    EXPECT_EQ(item->doubleProperty(QStringLiteral("hcp")), 0.0);
    EXPECT_FALSE(item->booleanProperty(QStringLiteral("flag")));
    EXPECT_FALSE(item->dateProperty(QStringLiteral("date")).isValid());
    EXPECT_TRUE(item->objectProperty(QStringLiteral("logo")).isNull());
    EXPECT_EQ(item->rectProperty(QStringLiteral("frame")), QRectF());
    EXPECT_EQ(item->numberOfChilds(), 0);
    EXPECT_EQ(item->numberofElements(), 0);
    // A new record saves into the data folder unless setFolder changes it.
    EXPECT_EQ(item->folder(), QStringLiteral("data"));
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(item->childrenAtIndex(0), nullptr);
}

TEST_F(ZRDataItemTest, TypedSettersStoreTheirFormAndAnnounceTheirContext)
{
    auto item = RecordingItem::create();
    const QString key = QStringLiteral("k");

    item->addIntegerProperty(key, 7);
    // Numbers are stored as text, not as numeric variants.
    EXPECT_EQ(item->objectProperty(key), QVariant(QStringLiteral("7")));
    item->addIntegerProperty(key, -42); // the key exists, still 2
    EXPECT_EQ(item->objectProperty(key), QVariant(QStringLiteral("-42")));

    item->addDoubleProperty(key, 47.5);
    // Doubles are written with six decimals and rounded, so 0.1234567 becomes 0.123457.
    EXPECT_EQ(item->objectProperty(key), QVariant(QStringLiteral("47.500000")));
    item->addDoubleProperty(key, 0.1234567);
    EXPECT_EQ(item->objectProperty(key), QVariant(QStringLiteral("0.123457")));

    item->addStringProperty(key, QStringLiteral("text")); // existed: 4
    item->addStringProperty(QStringLiteral("fresh"), QString()); // new: 2, stored as ""
    EXPECT_EQ(item->objectProperty(QStringLiteral("fresh")), QVariant(QStringLiteral("")));

    item->addBooleanProperty(QStringLiteral("b"), true); // always 4
    EXPECT_EQ(item->objectProperty(QStringLiteral("b")), QVariant(true));
    const QDateTime when = utc(2024, 5, 17, 8, 30, 15, 250);
    item->addDateProperty(QStringLiteral("d"), when); // always 4
    EXPECT_EQ(item->dateProperty(QStringLiteral("d")), when);

    item->addRectProperty(QStringLiteral("r"), QRectF(0, 0, 320, 480)); // new: 2
    EXPECT_EQ(item->objectProperty(QStringLiteral("r")), QVariant(QStringLiteral("{{0, 0}, {320, 480}}")));
    item->addRectProperty(QStringLiteral("r"), QRectF(-1.5, 2.25, 0.1, 1e3)); // existed: 4
    EXPECT_EQ(item->rectProperty(QStringLiteral("r")), QRectF(-1.5, 2.25, 0.1, 1e3));

    // These announce nothing.
    item->addObjectProperty(QStringLiteral("o"), QByteArray("logo"));
    item->removeProperty(QStringLiteral("o"));
    item->removeProperty(QStringLiteral("never"));

    // Integer and double setters always announce 2. String and rect setters announce 2 for a new
    // key and 4 for an existing one. Boolean and date setters always announce 4. addObjectProperty
    // and removeProperty announce nothing.
    const std::vector<std::pair<QString, int>> expected = {
        { key, 2 },
        { key, 2 },
        { key, 2 },
        { key, 2 },
        { key, 4 },
        { QStringLiteral("fresh"), 2 },
        { QStringLiteral("b"), 4 },
        { QStringLiteral("d"), 4 },
        { QStringLiteral("r"), 2 },
        { QStringLiteral("r"), 4 },
    };
    EXPECT_EQ(item->elementEvents, expected);
    // addObjectProperty stores the byte array as given and removeProperty drops it; removing a key
    // that was never set is harmless.
    EXPECT_FALSE(item->hasProperty(QStringLiteral("o")));
}

TEST_F(ZRDataItemTest, NumbersAreWrittenWithADotUnderEveryLocale)
{
    QString stored;
    double read = 0;
    {
        // Writing and reading happen while the guard is alive and are checked after it ends; the
        // test skips when the guard could not activate its locale.
        const GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << GermanLocale::missingReason();
        auto item = ZRDataItem::create();
        item->addDoubleProperty(QStringLiteral("hcp"), 47.5);
        item->addObjectProperty(QStringLiteral("text"), QStringLiteral("12.75"));
        stored = item->stringProperty(QStringLiteral("hcp"));
        read = item->doubleProperty(QStringLiteral("text"));
    }
    // The dot holds both ways: 47.5 is written as 47.500000, and the text 12.75 reads back as
    // 12.75, not 12.
    EXPECT_EQ(stored, QStringLiteral("47.500000"));
    EXPECT_EQ(read, 12.75);
}

TEST_F(ZRDataItemTest, GettersReadAnyStoredValueForgivingly)
{
    struct Case
    {
        QVariant stored;
        qint64 integer;
        double real;
        bool flag;
        QString text;
    };
    // A number is read from the leading numeric part after spaces, so "  -12abc" gives -12 and
    // "3.75" gives the integer 3. Text reads true for yes, True or a non-zero number, while 000,
    // no and the empty text read false. A byte array reads 0 as a number but its bytes as text.
    const std::vector<Case> cases = {
        { QStringLiteral("  -12abc"), -12, -12.0, true, QStringLiteral("  -12abc") },
        { QStringLiteral("3.75"), 3, 3.75, true, QStringLiteral("3.75") },
        { QStringLiteral("abc"), 0, 0.0, false, QStringLiteral("abc") },
        { QStringLiteral("000"), 0, 0.0, false, QStringLiteral("000") },
        { QStringLiteral("+007"), 7, 7.0, true, QStringLiteral("+007") },
        { QStringLiteral("yes"), 0, 0.0, true, QStringLiteral("yes") },
        { QStringLiteral("True"), 0, 0.0, true, QStringLiteral("True") },
        { QStringLiteral("no"), 0, 0.0, false, QStringLiteral("no") },
        { QStringLiteral(""), 0, 0.0, false, QStringLiteral("") },
        { true, 1, 1.0, true, QStringLiteral("1") },
        { false, 0, 0.0, false, QStringLiteral("0") },
        { qint64(123456789012), 123456789012, 123456789012.0, true, QStringLiteral("123456789012") },
        { 2.5, 2, 2.5, true, QStringLiteral("2.5") },
        { QByteArray("12"), 0, 0.0, false, QStringLiteral("12") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        auto item = record(QStringLiteral("v"), c.stored);
        EXPECT_EQ(item->integerProperty(QStringLiteral("v")), c.integer);
        EXPECT_DOUBLE_EQ(item->doubleProperty(QStringLiteral("v")), c.real);
        EXPECT_EQ(item->booleanProperty(QStringLiteral("v")), c.flag);
        EXPECT_EQ(item->stringProperty(QStringLiteral("v")), c.text);
        EXPECT_EQ(item->valueForKey(QStringLiteral("v")), c.text);
        // A text is not a date, and a broken rectangle reads what it can.
        EXPECT_FALSE(item->dateProperty(QStringLiteral("v")).isValid());
    }
    // A cut rectangle keeps the parts it could read and zeroes the rest: origin 1,2, width 3,
    // height 0.
    EXPECT_EQ(record(QStringLiteral("r"), QStringLiteral("{{1, 2}, {3"))->rectProperty(QStringLiteral("r")),
        QRectF(1, 2, 3, 0));
    // uniqueId reads the id property. 99999999999 is past the int range and comes back as
    // 2147483647, and surrounding spaces are ignored.
    EXPECT_EQ(record(QStringLiteral("id"), QStringLiteral("99999999999"))->uniqueId(), 2147483647);
    EXPECT_EQ(record(QStringLiteral("id"), QStringLiteral(" 4711 "))->uniqueId(), 4711);
}

TEST_F(ZRDataItemTest, PropertyListingsCoverEveryKey)
{
    auto item = ZRDataItem::create();
    item->addStringProperty(QStringLiteral("a"), QStringLiteral("1"));
    item->addIntegerProperty(QStringLiteral("b"), 2);
    item->addStringProperty(QStringLiteral("a"), QStringLiteral("3")); // one value per key
    QStringList keys = item->properties();
    keys.sort();
    EXPECT_EQ(keys, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(item->numberofElements(), 2);
    // getElements hands back a copy, so removing a from the item later leaves it in copy.
    const QVariantMap copy = item->getElements();
    item->removeProperty(QStringLiteral("a"));
    EXPECT_EQ(copy.value(QStringLiteral("a")), QVariant(QStringLiteral("3")));
    EXPECT_FALSE(item->hasProperty(QStringLiteral("a")));
}

TEST_F(ZRDataItemTest, ChildListChangesInstallNewListsAndAnnounce)
{
    auto parent = RecordingItem::create();
    auto a = record(QStringLiteral("n"), QStringLiteral("a"));
    auto b = record(QStringLiteral("n"), QStringLiteral("b"));
    auto c = record(QStringLiteral("n"), QStringLiteral("c"));

    parent->addChild(a);
    parent->addChild(c);
    // The list held in before does not change with later inserts, since each change installs a new
    // list.
    const ZRDataItem::List before = parent->children();
    parent->addChild(b, 1);
    parent->addChild(b, 5); // outside the list: nothing happens
    parent->addChild(b, -1); // likewise
    EXPECT_EQ(valuesOf(parent->children(), QStringLiteral("n")),
        (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(
        valuesOf(before, QStringLiteral("n")), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(b->parent(), parent);
    EXPECT_EQ(parent->childrenAtIndex(2), c);
    EXPECT_EQ(parent->childrenAtIndex(3), nullptr);
    EXPECT_EQ(parent->childrenAtIndex(-1), nullptr);

    parent->addChild(a); // a second place for the same record
    parent->removeChild(a); // removes every place
    EXPECT_EQ(valuesOf(parent->children(), QStringLiteral("n")),
        (QStringList { QStringLiteral("b"), QStringLiteral("c") }));
    parent->removeChildAtIndex(7); // nothing
    parent->removeChildAtIndex(0);
    EXPECT_EQ(parent->numberOfChilds(), 1);
    parent->removeAllChildrens();
    EXPECT_EQ(parent->numberOfChilds(), 0);

    // Four adds announce 2: a, c, b at index 1, and a again. The three removals that did something
    // announce 3. Out-of-range adds and removeChildAtIndex(7) announce nothing, and no property
    // event fires.
    EXPECT_EQ(parent->childEvents, (std::vector<int> { 2, 2, 2, 2, 3, 3, 3 }));
    EXPECT_TRUE(parent->elementEvents.empty());
}

TEST_F(ZRDataItemTest, ChildInTwoListsNamesTheLastAsParentAndParentIsNotOwned)
{
    auto first = ZRDataItem::create();
    auto child = ZRDataItem::create();
    first->addChild(child);
    {
        auto second = ZRDataItem::create();
        second->addChild(child);
        // A child added to a second list names that list's owner as parent, yet it also stays in
        // the first list.
        EXPECT_EQ(child->parent(), second);
        EXPECT_EQ(first->numberOfChilds(), 1);
    }
    // Once second is gone, parent() reads null, so the child's link to its parent does not keep
    // the parent alive.
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(ZRDataItemTest, ChildLookupsByProperty)
{
    auto parent = ZRDataItem::create();
    // With no children, the lookups answer false, null and an empty optional.
    EXPECT_FALSE(parent->hasChildWithProperty(QStringLiteral("id")));
    EXPECT_EQ(parent->childrenWithProperty(QStringLiteral("id"), QString()), nullptr);
    EXPECT_FALSE(parent->childrensForProperty(QStringLiteral("id"), QString()).has_value());

    auto noId = ZRDataItem::create();
    auto one = record(QStringLiteral("id"), QStringLiteral("1"));
    auto upper = record(QStringLiteral("id"), QStringLiteral("A"));
    auto lower = record(QStringLiteral("id"), QStringLiteral("a"));
    auto alsoOne = record(QStringLiteral("id"), QStringLiteral("1"));
    for (const auto &child : { noId, one, upper, lower, alsoOne })
        parent->addChild(child);

    // Only the first child is asked.
    EXPECT_FALSE(parent->hasChildWithProperty(QStringLiteral("id")));
    // The empty text matches a child that lacks the property.
    EXPECT_EQ(parent->childrenWithProperty(QStringLiteral("id"), QStringLiteral("")), noId);
    // Matching is by exact text, so a finds lower and not upper.
    EXPECT_EQ(parent->childrenWithProperty(QStringLiteral("id"), QStringLiteral("a")), lower);
    EXPECT_EQ(parent->childrenWithProperty(QStringLiteral("id"), QStringLiteral("b")), nullptr);
    // All matching children come back in list order; when none match there is no value rather than
    // an empty list.
    EXPECT_EQ(parent->childrensForProperty(QStringLiteral("id"), QStringLiteral("1")),
        (ZRDataItem::List { one, alsoOne }));
    EXPECT_FALSE(parent->childrensForProperty(QStringLiteral("id"), QStringLiteral("2")).has_value());
}

TEST_F(ZRDataItemTest, SortingByEachValueType)
{
    struct Case
    {
        int type;
        QVariantList values;
        QStringList expected;
    };
    // Type 1 sorts as integers ascending, type 2 as doubles descending, and type 0 as text
    // ascending regardless of case. Type 3 sorts dates newest first with the missing date last,
    // and its text reads back empty.
    const std::vector<Case> cases = {
        { 1, { QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100"), QStringLiteral("-3") },
            { QStringLiteral("-3"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100") } },
        { 2, { QStringLiteral("9"), QStringLiteral("10.5"), QStringLiteral("9.25") },
            { QStringLiteral("10.5"), QStringLiteral("9.25"), QStringLiteral("9") } },
        { 0, { QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("alpha") },
            { QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") } },
        { 3, { utc(2020, 1, 1), utc(2024, 6, 1), QVariant(), utc(2022, 3, 3) },
            { QStringLiteral("2024-06-01 00:00:00 +0000"), QStringLiteral("2022-03-03 00:00:00 +0000"),
                QStringLiteral("2020-01-01 00:00:00 +0000"), QStringLiteral("") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto parent = RecordingItem::create();
        for (const QVariant &value : c.values)
            parent->addChild(record(QStringLiteral("v"), value));
        // Events from building the list are cleared, so the check after sorting sees only what
        // sortChildrenBy announced, which must be nothing.
        parent->childEvents.clear();
        parent->sortChildrenBy(QStringLiteral("v"), c.type);
        EXPECT_EQ(valuesOf(parent->children(), QStringLiteral("v")), c.expected);
        EXPECT_TRUE(parent->childEvents.empty());
    }
    // No list stays no list.
    auto empty = ZRDataItem::create();
    empty->sortChildrenBy(QStringLiteral("v"), 0);
    EXPECT_EQ(empty->numberOfChilds(), 0);
}

TEST_F(ZRDataItemTest, SavedRecordLoadsWithItsPropertiesAndChildrenInOrder)
{
    auto club = ZRDataItem::create();
    // Non-ASCII text, a zero byte inside the logo and a nested list holding a map make the round
    // trip cover every value kind.
    club->addStringProperty(QStringLiteral("name"), QStringLiteral("Søndervig Golfklub – Ærø"));
    club->addIntegerProperty(QStringLiteral("id"), 4711);
    club->addDoubleProperty(QStringLiteral("lat"), 56.1234567);
    club->addBooleanProperty(QStringLiteral("fav"), true);
    club->addBooleanProperty(QStringLiteral("closed"), false);
    club->addDateProperty(QStringLiteral("$lastUpdate$"), utc(2024, 5, 17, 8, 30, 15, 250));
    club->addRectProperty(QStringLiteral("frame"), QRectF(0, 0, 320, 480));
    club->addObjectProperty(QStringLiteral("logo"), QByteArray("\x89PNG\0\x01", 6));
    club->addObjectProperty(QStringLiteral("tags"),
        QVariantList { QStringLiteral("links"), qint64(3), QVariantMap { { QStringLiteral("k"), 1.5 } } });
    club->addObjectProperty(QStringLiteral("empty"), QStringLiteral(""));
    for (int i = 0; i < 3; ++i) {
        auto course = ZRDataItem::create();
        course->addIntegerProperty(QStringLiteral("number"), i);
        club->addChild(course);
        if (i == 1) {
            auto tee = ZRDataItem::create();
            tee->addStringProperty(QStringLiteral("color"), QStringLiteral("yellow"));
            course->addChild(tee);
        }
    }
    // save writes documents/data/<name>.data for a record whose folder is the default.
    ASSERT_TRUE(club->save(QStringLiteral("club-4711")));
    ASSERT_TRUE(QFileInfo::exists(documents() + QStringLiteral("/data/club-4711.data")));

    auto loaded = ZRDataItem::load(QStringLiteral("club-4711"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getElements(), club->getElements());
    EXPECT_EQ(loaded->folder(), QStringLiteral("data"));
    EXPECT_EQ(loaded->parent(), nullptr);
    ASSERT_EQ(loaded->numberOfChilds(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto course = loaded->childrenAtIndex(i);
        EXPECT_EQ(course->integerProperty(QStringLiteral("number")), i);
        // Loaded children carry neither a parent link nor a folder; only the loaded root gets the
        // folder it was read from.
        EXPECT_EQ(course->parent(), nullptr);
        EXPECT_TRUE(course->folder().isEmpty());
    }
    EXPECT_EQ(loaded->childrenAtIndex(1)->childrenAtIndex(0)->stringProperty(QStringLiteral("color")),
        QStringLiteral("yellow"));
    EXPECT_EQ(loaded->dateProperty(QStringLiteral("$lastUpdate$")), utc(2024, 5, 17, 8, 30, 15, 250));
}

TEST_F(ZRDataItemTest, OtherFoldersAndExtensions)
{
    ASSERT_TRUE(QDir(documents()).mkpath(QStringLiteral("archive")));
    auto round = record(QStringLiteral("score"), QStringLiteral("72"));
    round->setFolder(QStringLiteral("archive"));
    // The second argument of save is the file ending, giving archive/round-1.round.
    ASSERT_TRUE(round->save(QStringLiteral("round-1"), QStringLiteral("round")));
    EXPECT_TRUE(QFileInfo::exists(documents() + QStringLiteral("/archive/round-1.round")));

    EXPECT_EQ(
        ZRDataItem::load(QStringLiteral("round-1"), QStringLiteral("archive")), nullptr); // wrong ending
    // The three-argument load takes the ending before the folder; with two arguments the second
    // one is the ending.
    auto loaded
        = ZRDataItem::load(QStringLiteral("round-1"), QStringLiteral("round"), QStringLiteral("archive"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->folder(), QStringLiteral("archive"));
    EXPECT_EQ(loaded->integerProperty(QStringLiteral("score")), 72);
}

TEST_F(ZRDataItemTest, MissingFilesAndFoldersFailQuietly)
{
    ConsoleCapture console;
    EXPECT_EQ(ZRDataItem::load(QStringLiteral("nothing-here")), nullptr);
    // A missing file gives null without writing anything to the console.
    EXPECT_TRUE(console.lines().isEmpty());

    // The folder is not created by saving.
    auto item = record(QStringLiteral("a"), QStringLiteral("b"));
    item->setFolder(QStringLiteral("missing"));
    EXPECT_FALSE(item->save(QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(documents() + QStringLiteral("/missing")));

    // A record found below a loaded root has no folder until one is set.
    item->setFolder(QString());
    EXPECT_FALSE(item->save(QStringLiteral("x")));
}

TEST_F(ZRDataItemTest, NamesCannotReachOutsideDocuments)
{
    auto item = record(QStringLiteral("a"), QStringLiteral("b"));
    ASSERT_TRUE(item->save(QStringLiteral("inside")));
    // A path separator of either kind, a parent step or an empty name is refused by both save and
    // load.
    for (const QString &name : { QStringLiteral("../escaped"), QStringLiteral("a/b"), QStringLiteral(".."),
             QStringLiteral(""), QStringLiteral("..\\x") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(item->save(name));
        EXPECT_EQ(ZRDataItem::load(name), nullptr);
    }
    item->setFolder(QStringLiteral("../.."));
    EXPECT_FALSE(item->save(QStringLiteral("escaped")));
    // Folders with parent steps are refused as well, on saving and on loading.
    EXPECT_EQ(ZRDataItem::load(QStringLiteral("inside"), QStringLiteral("../data")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(documents() + QStringLiteral("/escaped.data")));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/escaped.data")));
}

TEST_F(ZRDataItemTest, UndecodableFileLoadsAsNoneAndIsKeptAsDamaged)
{
    // A record file cut short, and one that is no property list at all.
    auto club = ZRDataItem::create();
    club->addStringProperty(QStringLiteral("name"), QStringLiteral("Sample Links"));
    auto course = ZRDataItem::create();
    course->addStringProperty(QStringLiteral("name"), QStringLiteral("North"));
    club->addChild(course);
    ASSERT_TRUE(club->save(QStringLiteral("truncated")));
    const QString truncatedPath = documents() + QStringLiteral("/data/truncated.data");
    QFile truncated(truncatedPath);
    ASSERT_TRUE(truncated.open(QIODevice::ReadWrite));
    const QByteArray whole = truncated.readAll();
    // Keep only the first half of a valid file, so decoding fails partway through.
    ASSERT_TRUE(truncated.resize(whole.size() / 2));
    truncated.close();

    const QString brokenPath = documents() + QStringLiteral("/data/broken.data");
    QFile broken(brokenPath);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("bplist00 this is not a property list at all, only its first bytes");
    broken.close();

    for (const QString &name : { QStringLiteral("truncated"), QStringLiteral("broken") }) {
        const QString path = documents() + QStringLiteral("/data/") + name + QStringLiteral(".data");
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The bytes are read before load, so the comparison with the kept copy does not depend on
        // what load does with the original file.
        const QByteArray bytes = original.readAll();
        ConsoleCapture console;
        EXPECT_EQ(ZRDataItem::load(name), nullptr) << name.toStdString();
        // load reports the damaged copy's name, and that copy holds exactly the bytes the file
        // had.
        EXPECT_TRUE(console.contains(name + QStringLiteral(".data.damaged"))) << name.toStdString();
        QFile kept(path + QStringLiteral(".damaged"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(kept.readAll(), bytes) << name.toStdString();
    }
}

TEST_F(ZRDataItemTest, ChildListThatWasOnlyReadIsSavedAsAnEmptyList)
{
    auto untouched = ZRDataItem::create();
    auto read = ZRDataItem::create();
    // Only reading children() is enough to give the record an empty child list instead of none.
    EXPECT_TRUE(read->children().empty());
    ASSERT_TRUE(untouched->save(QStringLiteral("untouched")));
    ASSERT_TRUE(read->save(QStringLiteral("read")));

    // -1 means the list was archived as a null reference and 0 an empty array, as
    // archivedChildCount reads them.
    EXPECT_EQ(archivedChildCount(documents() + QStringLiteral("/data/untouched.data")), -1);
    EXPECT_EQ(archivedChildCount(documents() + QStringLiteral("/data/read.data")), 0);

    // The difference survives loading and saving again.
    auto untouchedBack = ZRDataItem::load(QStringLiteral("untouched"));
    auto readBack = ZRDataItem::load(QStringLiteral("read"));
    ASSERT_TRUE(untouchedBack && readBack);
    ASSERT_TRUE(untouchedBack->save(QStringLiteral("untouched2")));
    ASSERT_TRUE(readBack->save(QStringLiteral("read2")));
    EXPECT_EQ(archivedChildCount(documents() + QStringLiteral("/data/untouched2.data")), -1);
    EXPECT_EQ(archivedChildCount(documents() + QStringLiteral("/data/read2.data")), 0);
}

TEST_F(ZRDataItemTest, RecordFromAnotherArchiverLoads)
{
    const QString source = TestPaths::fixturesDir() + QStringLiteral("/records/club-foreign.data");
    // The fixture was written by another archiver and is loaded as it is, from the default data
    // folder.
    ASSERT_TRUE(QFile::copy(source, documents() + QStringLiteral("/data/club-foreign.data")));
    auto club = ZRDataItem::load(QStringLiteral("club-foreign"));
    ASSERT_NE(club, nullptr);

    EXPECT_EQ(
        club->stringProperty(QStringLiteral("name")), QStringLiteral("Søndervig Golfklub")); // mutable string
    EXPECT_EQ(club->uniqueId(), 4711);
    EXPECT_EQ(club->stringProperty(QStringLiteral("city")), QStringLiteral("Ringkøbing"));
    EXPECT_EQ(club->stringProperty(QStringLiteral("postalCity")), QStringLiteral("Ringkøbing")); // shared
    EXPECT_TRUE(club->booleanProperty(QStringLiteral("isFavorite")));
    // The flag loads as a real boolean, not as text.
    EXPECT_EQ(club->objectProperty(QStringLiteral("isFavorite")), QVariant(true));
    EXPECT_DOUBLE_EQ(club->doubleProperty(QStringLiteral("rating")), 4.25);
    EXPECT_EQ(club->integerProperty(QStringLiteral("courses")), 2);
    EXPECT_EQ(club->dateProperty(QStringLiteral("$lastUpdate$")), utc(2024, 5, 17, 8, 30, 15, 250));
    EXPECT_EQ(club->objectProperty(QStringLiteral("logo")), QVariant(QByteArray("\x89PNG\r\n\x1a\nlogo")));
    EXPECT_EQ(club->objectProperty(QStringLiteral("banner")),
        QVariant(QByteArray("\x00\x01"
                            "banner\xff",
            9)));
    EXPECT_EQ(club->objectProperty(QStringLiteral("tags")),
        QVariant(QVariantList { QStringLiteral("links"), QStringLiteral("heath") }));

    ASSERT_EQ(club->numberOfChilds(), 2);
    auto oldLinks = club->childrenAtIndex(0);
    auto heath = club->childrenAtIndex(1);
    EXPECT_EQ(oldLinks->stringProperty(QStringLiteral("name")), QStringLiteral("Old Links"));
    EXPECT_EQ(heath->stringProperty(QStringLiteral("name")), QStringLiteral("Heath Nine"));
    // The tee is one object listed twice.
    ASSERT_EQ(oldLinks->numberOfChilds(), 2);
    // A child referenced twice in the file loads as one object at both indexes, and this identity
    // must survive our own save and load below.
    EXPECT_EQ(oldLinks->childrenAtIndex(0), oldLinks->childrenAtIndex(1));
    EXPECT_EQ(
        oldLinks->childrenAtIndex(0)->stringProperty(QStringLiteral("color")), QStringLiteral("yellow"));
    EXPECT_EQ(oldLinks->childrenAtIndex(0)->numberOfChilds(), 0);
    EXPECT_EQ(heath->numberOfChilds(), 0);

    // And it survives our own save and load.
    ASSERT_TRUE(club->save(QStringLiteral("club-again")));
    auto again = ZRDataItem::load(QStringLiteral("club-again"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getElements(), club->getElements());
    EXPECT_EQ(again->childrenAtIndex(0)->childrenAtIndex(0), again->childrenAtIndex(0)->childrenAtIndex(1));
}

TEST_F(ZRDataItemTest, ConcurrentSavesNeverLeaveAnOlderSnapshotInTheFile)
{
    auto item = ZRDataItem::create();
    item->addIntegerProperty(QStringLiteral("n"), 0);
    for (int i = 0; i < 20; ++i)
        item->addChild(record(QStringLiteral("hole"), QString::number(i)));
    std::atomic<int> counter { 0 };
    // Each worker changes n only under the item's lock and then saves outside it, so saves race
    // both with changes and with each other.
    auto worker = [&] {
        for (int i = 0; i < 150; ++i) {
            {
                std::lock_guard guard(item->lock());
                item->addIntegerProperty(QStringLiteral("n"), ++counter);
            }
            item->save(QStringLiteral("race"));
            // A reader on the side never sees a torn list.
            EXPECT_EQ(item->children().size(), 20u);
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    std::thread c(worker);
    a.join();
    b.join();
    c.join();
    auto loaded = ZRDataItem::load(QStringLiteral("race"));
    ASSERT_NE(loaded, nullptr);
    // Three workers with 150 increments each bring n to 450; the file must hold that last value,
    // not a snapshot taken by an earlier save.
    EXPECT_EQ(loaded->integerProperty(QStringLiteral("n")), 450);
    EXPECT_EQ(loaded->numberOfChilds(), 20);
}

TEST_F(ZRDataItemTest, DiagnosticsRenderTheTree)
{
    auto course = ZRDataItem::create();
    course->addStringProperty(QStringLiteral("type"), QStringLiteral("course"));
    course->addStringProperty(QStringLiteral("name"), QStringLiteral("Old Links"));
    course->addStringProperty(QStringLiteral("note"), QString(100, u'x'));
    auto hole = ZRDataItem::create();
    hole->addStringProperty(QStringLiteral("type"), QStringLiteral("hole"));
    // A value that would close its element and open another one.
    hole->addStringProperty(QStringLiteral("hint"), QStringLiteral("</hint><par>3 & \"4\""));
    course->addChild(hole);

    // The type property names the element and is left out of the attributes. Other values are
    // escaped, so <, >, & and the quote in hint cannot open or close elements. Children nest under
    // childs.
    EXPECT_EQ(course->toXML(),
        QStringLiteral("<course>\n<attributes>\n<name>Old Links</name>\n<note>") + QString(100, u'x')
            + QStringLiteral("</note>\n</attributes>\n<childs>\n<hole>\n<attributes>\n"
                             "<hint>&lt;/hint&gt;&lt;par&gt;3 &amp; &quot;4&quot;</hint>\n"
                             "</attributes>\n</hole>\n</childs>\n</course>\n"));

    ConsoleCapture console;
    course->dump(0, 0);
    EXPECT_EQ(console.lines().size(), 4); // the record and its three properties, no children
    // A long value is cut to its first 80 characters followed by ...
    EXPECT_TRUE(console.contains(QString(80, u'x') + QStringLiteral("...")));
    EXPECT_FALSE(console.contains(QString(81, u'x')));
    course->dump(0, 1);
    // The console keeps earlier lines: 4 from the first dump, then 4 for the course again and 3
    // for the hole with its two properties, 11 in all.
    EXPECT_EQ(console.lines().size(), 4 + 4 + 3);
}
