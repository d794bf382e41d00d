/*
 * Exercises the keyed archiver and unarchiver and the binary property list writer and reader
 * beneath them, checking their output against libplist and against archives built by hand. A small
 * Node class, registered with the unarchiver under the class name TestNode, is written through
 * encodeWithArchiver and rebuilt by the registered factory, so each round trip passes through both
 * directions. Crafted assembles a valid baseline archive object by object with libplist so that
 * single fields can be damaged, and rawBinaryPlist lays down bytes directly for shapes no writer
 * produces. The tests then check the written layout, value round trips, class chains, rejection of
 * damaged or hostile input, and bounded memory on a fan-out of shared references.
 */
#include "KeyedArchive.h"
#include "BinaryPlistReader.h"
#include "BinaryPlistWriter.h"
#include "TestSandbox.h"

#include <QDateTime>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>

#include <sys/resource.h>

namespace {

// A small archivable class shaped like the app's records: a property map
// and an optional list of child nodes, plus one number.
class Node : public KeyedArchivable
{
public:
    // Decoded from the "values" key; the factory leaves it empty when that key is null or absent,
    // and fails when it holds anything but a map.
    QVariantMap values;
    // An empty optional and an empty list are distinct: the first is written as a null object, the
    // second as an array with no entries.
    std::optional<std::vector<std::shared_ptr<Node>>> children;
    // Written as its own number object; the reader also accepts an inline scalar here, and a
    // missing value reads back as 0.
    qint64 weight = 0;

    // The first name is the one a written class description carries as $classname; the test of the
    // layout checks it reads TestNode.
    QStringList archiveClasses() const override
    {
        return { QStringLiteral("TestNode"), QStringLiteral("NSObject") };
    }

    // All three keys are written on every encode, so the factory finds "children" even when there
    // are none.
    void encodeWithArchiver(KeyedArchiver &archiver) const override
    {
        // The Mutable form makes the map come out as an NSMutableDictionary, which the layout test
        // checks.
        archiver.encodeValue("values", values, KeyedArchiver::Form::Mutable);
        // A null object rather than an empty array lets the decoder's decodeObjectArray return
        // nothing, leaving children unset after a round trip.
        if (children)
            archiver.encodeObjectArray("children", *children, KeyedArchiver::Form::Mutable);
        else
            archiver.encodeObject("children", nullptr);
        archiver.encodeValue("weight", weight);
    }
};

// Registering at static initialisation puts TestNode in the unarchiver's table before any test
// runs; the result is kept in a bool so the call has a place to run.
const bool s_nodeRegistered = KeyedUnarchiver::registerClass(
    QStringLiteral("TestNode"), [](KeyedUnarchiver &u) -> std::shared_ptr<KeyedArchivable> {
        // Every field starts at its default, so keys absent from the archive leave the node as a
        // default Node would be.
        auto node = std::make_shared<Node>();
        // A null or missing "values" is allowed; only a present value of the wrong kind is an
        // error.
        if (!u.isNull("values")) {
            const QVariant values = u.decodeValue("values");
            // The "map is a text" and "map is a node" damage cases end here or earlier with a
            // failure.
            if (values.typeId() != QMetaType::QVariantMap) {
                // fail() records the reason on the unarchiver; returning nullptr afterwards makes
                // the whole root decode come back empty.
                u.fail(QStringLiteral("values are not a map"));
                return nullptr;
            }
            node->values = values.toMap();
        }
        // A null reference (UID 0, the "$null" entry) yields no list, so children stays unset, as
        // the test with children set to UID 0 expects.
        if (auto list = u.decodeObjectArray("children")) {
            // emplace before the loop gives an empty list for an array with no entries, which is
            // kept apart from no array at all.
            node->children.emplace();
            for (auto &object : *list) {
                // Any decoded object that is not a Node, such as a string, fails the node instead
                // of being skipped.
                auto child = std::dynamic_pointer_cast<Node>(object);
                if (!child) {
                    u.fail(QStringLiteral("child is not a node"));
                    return nullptr;
                }
                node->children->push_back(child);
            }
        }
        // Works both for a number stored inline in the node dictionary and for one referred to by
        // UID.
        node->weight = u.decodeValue("weight").toLongLong();
        return node;
    });

// Decodes under the "root" key that encodeNode and Crafted both write, and hands back the
// unarchiver's error text when asked.
std::shared_ptr<Node> decodeNode(const QByteArray &bytes, QString *error = nullptr)
{
    KeyedUnarchiver unarchiver(bytes);
    auto node = std::dynamic_pointer_cast<Node>(unarchiver.decodeRootObject("root"));
    if (error)
        *error = unarchiver.error();
    // Enforces, for every test that goes through here, that a node is only returned from an
    // archive the unarchiver still considers valid.
    if (node && !unarchiver.isValid())
        ADD_FAILURE() << "an object came back from an invalid archive";
    return node;
}

// finish() yields the complete binary property list bytes, starting with the bplist00 header.
QByteArray encodeNode(const Node &node)
{
    KeyedArchiver archiver;
    archiver.encodeRootObject("root", &node);
    return archiver.finish();
}

// A parsed property list, freed on scope exit.
struct Plist
{
    // The node member is null before parsing; tests assert on it afterwards to catch bytes
    // libplist could not read.
    explicit Plist(const QByteArray &bytes)
    {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &node);
    }
    // Owns the parsed tree, so every plist_t fetched from it is only valid while this object
    // lives.
    ~Plist() { plist_free(node); }
    // Looks up an index in $objects; an index out of range, such as the uidValue sentinel, gives a
    // null node that the helpers below tolerate.
    plist_t objectAt(uint64_t uid) const
    {
        return plist_array_get_item(plist_dict_get_item(node, "$objects"), uint32_t(uid));
    }
    plist_t node = nullptr;
};

// Returns the maximum uint64_t as a sentinel for a missing or non-UID node, which no object list
// is long enough to index.
uint64_t uidValue(plist_t node)
{
    uint64_t value = std::numeric_limits<uint64_t>::max();
    if (node && plist_get_node_type(node) == PLIST_UID)
        plist_get_uid_val(node, &value);
    return value;
}

// A placeholder text stands in for a null or non-string node so that comparisons fail readably
// instead of dereferencing null.
QString stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return QStringLiteral("<not a string>");
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return QString::fromUtf8(text, qsizetype(length));
}

// Hand-made archives. The baseline is a valid node:
//   1 node {$class 2, values 3, children 5}   2 class TestNode
//   3 values {$class 4, NS.keys [6], NS.objects [7]}   4 class NSMutableDictionary
//   5 children {$class 8, NS.objects []}   6 "name"   7 "value"   8 class NSMutableArray
struct Crafted
{
    // Holds the object list until bytes() moves every node into the root array; index in this
    // vector is the UID other objects use.
    std::vector<plist_t> objects;
    // The $top dictionary, mapping "root" to UID 1; damage cases overwrite its entry directly.
    plist_t top = plist_new_dict();

    // The push order fixes the indexes drawn in the comment above; damage cases refer to them by
    // number, for example 3 for the map and 5 for the children array.
    Crafted()
    {
        // Slot 0 is the "$null" string, so UID 0 reads as a null reference.
        objects.push_back(plist_new_string("$null"));
        objects.push_back(dict({ { "$class", uid(2) }, { "values", uid(3) }, { "children", uid(5) } }));
        objects.push_back(classDict("TestNode", { "TestNode", "NSObject" }));
        objects.push_back(dict(
            { { "$class", uid(4) }, { "NS.keys", array({ uid(6) }) }, { "NS.objects", array({ uid(7) }) } }));
        objects.push_back(
            classDict("NSMutableDictionary", { "NSMutableDictionary", "NSDictionary", "NSObject" }));
        objects.push_back(dict({ { "$class", uid(8) }, { "NS.objects", array({}) } }));
        objects.push_back(plist_new_string("name"));
        objects.push_back(plist_new_string("value"));
        objects.push_back(classDict("NSMutableArray", { "NSMutableArray", "NSArray", "NSObject" }));
        plist_dict_set_item(top, "root", uid(1));
    }

    // Every helper returns a new libplist node whose ownership passes to the container it is
    // placed into.
    static plist_t uid(uint64_t value) { return plist_new_uid(value); }
    // Each value node is taken over by the new dictionary; entries must not be reused in another
    // container.
    static plist_t dict(std::initializer_list<std::pair<const char *, plist_t>> entries)
    {
        plist_t d = plist_new_dict();
        for (const auto &[key, value] : entries)
            plist_dict_set_item(d, key, value);
        return d;
    }
    // Builds an array from fresh nodes in the given order, so the order of NS.keys and NS.objects
    // lines up pairwise.
    static plist_t array(std::initializer_list<plist_t> entries)
    {
        plist_t a = plist_new_array();
        for (plist_t entry : entries)
            plist_array_append_item(a, entry);
        return a;
    }
    // Produces a class description: the name under $classname and the chain, most specific first,
    // under $classes.
    static plist_t classDict(const char *name, std::initializer_list<const char *> chain)
    {
        plist_t classes = plist_new_array();
        for (const char *entry : chain)
            plist_array_append_item(classes, plist_new_string(entry));
        return dict({ { "$classname", plist_new_string(name) }, { "$classes", classes } });
    }

    // Appends and returns the new index as a UID target; on a fresh baseline the first add returns
    // 9.
    uint64_t add(plist_t node)
    {
        objects.push_back(node);
        return objects.size() - 1;
    }
    // Replaces or adds one key of an existing object, which must be a dictionary, such as the node
    // at 1 or the map at 3.
    void set(uint64_t index, const char *key, plist_t value)
    {
        plist_dict_set_item(objects[index], key, value);
    }

    // The archiver name is a parameter so a test can write a different one and check that it is
    // refused.
    QByteArray bytes(const char *archiver = "NSKeyedArchiver")
    {
        // The top dictionary becomes part of the root here, so bytes() is called at most once per
        // instance.
        plist_t root = dict({ { "$version", plist_new_uint(100000) },
            { "$archiver", plist_new_string(archiver) }, { "$top", top } });
        plist_t list = plist_new_array();
        for (plist_t node : objects)
            plist_array_append_item(list, node);
        plist_dict_set_item(root, "$objects", list);
        char *data = nullptr;
        uint32_t length = 0;
        // plist_to_bin allocates the buffer with malloc, hence the free once the bytes are copied.
        plist_to_bin(root, &data, &length);
        QByteArray result(data, qsizetype(length));
        free(data);
        // Freeing the root also frees every object and top, which this Crafted no longer owns
        // afterwards.
        plist_free(root);
        return result;
    }
};

// A binary property list written byte by byte, for shapes no writer makes:
// each object is given as its encoded bytes with 4-byte references.
QByteArray rawBinaryPlist(const std::vector<QByteArray> &objects, quint64 top = 0)
{
    // Objects follow the 8-byte header back to back, each start offset recorded for the offset
    // table.
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(quint32(out.size()));
        out += object;
    }
    // The offset table begins right after the last object; a single 1-byte object gives a table at
    // 9 and a 45-byte file.
    const quint64 tableOffset = quint64(out.size());
    auto bigEndian = [&out](quint64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    // Each offset is written as 4 big-endian bytes, matching the offset size declared in the
    // trailer.
    for (quint32 offset : offsets)
        bigEndian(offset, 4);
    // The trailer is 32 bytes: 6 unused, offset size, reference size, then count, top object and
    // table offset as 8 bytes each.
    out += QByteArray(6, '\0');
    out += char(4); // offset size
    out += char(4); // reference size
    // The declared count is the number of objects given, so a reference index equal to it or
    // beyond lies outside.
    bigEndian(objects.size(), 8);
    bigEndian(top, 8);
    bigEndian(tableOffset, 8);
    return out;
}

// Encodes an object index as 4 big-endian bytes, the reference size rawBinaryPlist declares.
QByteArray ref(quint32 index)
{
    QByteArray bytes;
    for (int i = 3; i >= 0; --i)
        bytes += char((index >> (8 * i)) & 0xFF);
    return bytes;
}

// A root with three children whose weights are 0, -1 and -2 and whose "number" entry is the
// child's index as text; each call builds fresh nodes.
std::shared_ptr<Node> sampleTree()
{
    auto root = std::make_shared<Node>();
    root->values = { { QStringLiteral("name"), QStringLiteral("Søndervig") },
        { QStringLiteral("par"), QStringLiteral("72") } };
    root->children.emplace();
    for (int i = 0; i < 3; ++i) {
        auto tee = std::make_shared<Node>();
        tee->values = { { QStringLiteral("color"), QStringLiteral("yellow") },
            { QStringLiteral("number"), QString::number(i) } };
        tee->weight = -i;
        root->children->push_back(tee);
    }
    return root;
}

} // namespace

TEST(KeyedArchiveTest, WritesTheKeyedArchiverLayout)
{
    (void)s_nodeRegistered;
    const auto root = sampleTree();
    // Appending the first child again gives four entries where 0 and 3 are the same object; the
    // archiver writes it once and both entries carry the same UID.
    root->children->push_back(root->children->front()); // shared: written once
    const QByteArray bytes = encodeNode(*root);
    ASSERT_TRUE(bytes.startsWith("bplist00"));

    Plist plist(bytes);
    ASSERT_NE(plist.node, nullptr);
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(plist.node, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    EXPECT_EQ(stringValue(plist_dict_get_item(plist.node, "$archiver")), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(stringValue(plist.objectAt(0)), QStringLiteral("$null"));
    // The root node is the first object after "$null", so $top refers to it as UID 1.
    EXPECT_EQ(uidValue(plist_dict_get_item(plist_dict_get_item(plist.node, "$top"), "root")), 1u);

    plist_t top = plist.objectAt(1);
    plist_t nodeClass = plist.objectAt(uidValue(plist_dict_get_item(top, "$class")));
    EXPECT_EQ(stringValue(plist_dict_get_item(nodeClass, "$classname")), QStringLiteral("TestNode"));
    plist_t values = plist.objectAt(uidValue(plist_dict_get_item(top, "values")));
    EXPECT_EQ(stringValue(plist_dict_get_item(
                  plist.objectAt(uidValue(plist_dict_get_item(values, "$class"))), "$classname")),
        QStringLiteral("NSMutableDictionary"));
    plist_t children = plist.objectAt(uidValue(plist_dict_get_item(top, "children")));
    plist_t childRefs = plist_dict_get_item(children, "NS.objects");
    ASSERT_EQ(plist_array_get_size(childRefs), 4u);
    EXPECT_EQ(uidValue(plist_array_get_item(childRefs, 0)), uidValue(plist_array_get_item(childRefs, 3)));
    // Numbers are objects of their own, referred to by UID.
    plist_t firstTee = plist.objectAt(uidValue(plist_array_get_item(childRefs, 0)));
    // weight is checked to be a UID, meaning the archiver stores numbers as separate objects
    // rather than inline.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(firstTee, "weight")), PLIST_UID);

    // Equal strings and each class description are written once.
    int yellow = 0;
    int nodeClasses = 0;
    plist_t objects = plist_dict_get_item(plist.node, "$objects");
    // Walks the whole object list to count how often the string "yellow" and the TestNode class
    // description appear; each must appear once.
    for (uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
        plist_t object = plist_array_get_item(objects, i);
        yellow += stringValue(object) == QStringLiteral("yellow");
        if (plist_get_node_type(object) == PLIST_DICT)
            nodeClasses
                += stringValue(plist_dict_get_item(object, "$classname")) == QStringLiteral("TestNode");
    }
    EXPECT_EQ(yellow, 1);
    EXPECT_EQ(nodeClasses, 1);

    // Decoding must rebuild the shared child as one object, so entries 0 and 3 compare equal as
    // pointers.
    const auto back = decodeNode(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->values, root->values);
    ASSERT_EQ(back->children->size(), 4u);
    EXPECT_EQ(back->children->at(0), back->children->at(3));
    EXPECT_EQ(back->children->at(2)->weight, -2);
    EXPECT_EQ(back->children->at(1)->values.value(QStringLiteral("number")), QVariant(QStringLiteral("1")));
}

// Each value is written as a root value in both forms and read back; comparing typeId as well
// catches a value that reads back equal but as another type.
TEST(KeyedArchiveTest, ValuesRoundTripInBothForms)
{
    // A date with milliseconds and one before 1970, which lies before the 2001 reference, so its
    // stored seconds are negative.
    const QDateTime date(QDate(2024, 5, 17), QTime(8, 30, 15, 250), Qt::UTC);
    const QDateTime early(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC);
    const std::vector<QVariant> values = {
        QStringLiteral("plain"),
        QStringLiteral(""),
        QStringLiteral("Ærø – 日本 🏌"),
        true,
        false,
        qint64(0),
        qint64(-1),
        std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max(),
        0.1,
        -2.5e-300,
        1e300,
        date,
        early,
        QByteArray(),
        QByteArray("\0\xff\x01", 3),
        QVariantList { QStringLiteral("a"), qint64(2), QVariant(), QVariantList { true } },
        QVariantMap { { QStringLiteral("k"), QVariantMap { { QStringLiteral("inner"), 1.5 } } },
            { QStringLiteral("d"), date } },
        QVariant(),
    };
    // Values are encoded and decoded in isolation so a failure points at one value and one form.
    for (const auto form : { KeyedArchiver::Form::Immutable, KeyedArchiver::Form::Mutable }) {
        for (const QVariant &value : values) {
            // The trace names the value, so a failure shows which one did not come back.
            SCOPED_TRACE(value.toString().toStdString());
            KeyedArchiver archiver;
            archiver.encodeRootValue("v", value, form);
            KeyedUnarchiver unarchiver(archiver.finish());
            const QVariant back = unarchiver.decodeRootValue("v");
            EXPECT_TRUE(unarchiver.isValid()) << unarchiver.error().toStdString();
            EXPECT_EQ(back, value);
            EXPECT_EQ(back.typeId(), value.typeId());
        }
    }
}

TEST(KeyedArchiveTest, ReadsBothFormsOfTextsDataAndContainers)
{
    // The baseline's nine objects occupy 0 to 8, so the first class added here lands at 9.
    Crafted crafted;
    // Replace the property map by an immutable NSDictionary holding every
    // wrapped form the platform writes.
    const uint64_t dictClass
        = crafted.add(Crafted::classDict("NSDictionary", { "NSDictionary", "NSObject" }));
    const uint64_t stringClass
        = crafted.add(Crafted::classDict("NSMutableString", { "NSMutableString", "NSString", "NSObject" }));
    const uint64_t dataClass = crafted.add(Crafted::classDict("NSData", { "NSData", "NSObject" }));
    const uint64_t dateClass = crafted.add(Crafted::classDict("NSDate", { "NSDate", "NSObject" }));
    const uint64_t nullClass = crafted.add(Crafted::classDict("NSNull", { "NSNull", "NSObject" }));
    // Wraps the text in an NSMutableString object, the mutable form, which must read back as a
    // plain string.
    const uint64_t text = crafted.add(Crafted::dict(
        { { "$class", Crafted::uid(stringClass) }, { "NS.string", plist_new_string("mutable") } }));
    const uint64_t data = crafted.add(
        Crafted::dict({ { "$class", Crafted::uid(dataClass) }, { "NS.data", plist_new_data("ab", 2) } }));
    // NS.time 0.5 is half a second after the 2001 reference, read back as 2001-01-01 00:00:00.500
    // UTC.
    const uint64_t date = crafted.add(
        Crafted::dict({ { "$class", Crafted::uid(dateClass) }, { "NS.time", plist_new_real(0.5) } }));
    // An NSNull object must read back as a key that is present with a null value.
    const uint64_t null = crafted.add(Crafted::dict({ { "$class", Crafted::uid(nullClass) } }));
    const uint64_t keys[] = { crafted.add(plist_new_string("t")), crafted.add(plist_new_string("d")),
        crafted.add(plist_new_string("when")), crafted.add(plist_new_string("none")) };
    // Replaces the node's map reference so values points at the new NSDictionary; the old map at 3
    // stays unreferenced.
    crafted.set(1, "values",
        Crafted::uid(crafted.add(Crafted::dict({ { "$class", Crafted::uid(dictClass) },
            { "NS.keys",
                Crafted::array({ Crafted::uid(keys[0]), Crafted::uid(keys[1]), Crafted::uid(keys[2]),
                    Crafted::uid(keys[3]) }) },
            { "NS.objects",
                Crafted::array({ Crafted::uid(text), Crafted::uid(data), Crafted::uid(date),
                    Crafted::uid(null) }) } }))));
    // Stores weight inline rather than by UID, and it still reads as 12.
    crafted.set(1, "weight", plist_new_uint(12)); // an inline scalar
    // UID 0 is "$null", so the node decodes with no children list.
    crafted.set(1, "children", Crafted::uid(0));

    const auto node = decodeNode(crafted.bytes());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->values.value(QStringLiteral("t")), QVariant(QStringLiteral("mutable")));
    EXPECT_EQ(node->values.value(QStringLiteral("d")), QVariant(QByteArray("ab")));
    EXPECT_EQ(node->values.value(QStringLiteral("when")),
        QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC)));
    EXPECT_TRUE(node->values.contains(QStringLiteral("none")));
    EXPECT_TRUE(node->values.value(QStringLiteral("none")).isNull());
    EXPECT_EQ(node->weight, 12);
    EXPECT_FALSE(node->children.has_value());
}

// A stored time is read as the nearest millisecond but written back with its exact seconds.
TEST(KeyedArchiveTest, DatesKeepTheirExactStoredSecondsWhenWrittenBack)
{
    // Seconds since 2001 with digits below the millisecond, as another
    // archiver writes them; and one that is whole milliseconds.
    const double stored[] = { 737000000.1234567, 12.0004, -0.0001, 737000001.25 };
    // Each stored time gets its own fresh archive with one NSDate in an NSDictionary under "when".
    for (const double seconds : stored) {
        Crafted crafted;
        const uint64_t dateClass = crafted.add(Crafted::classDict("NSDate", { "NSDate", "NSObject" }));
        const uint64_t dictClass
            = crafted.add(Crafted::classDict("NSDictionary", { "NSDictionary", "NSObject" }));
        const uint64_t date = crafted.add(
            Crafted::dict({ { "$class", Crafted::uid(dateClass) }, { "NS.time", plist_new_real(seconds) } }));
        const uint64_t key = crafted.add(plist_new_string("when"));
        crafted.set(1, "values",
            Crafted::uid(crafted.add(Crafted::dict(
                { { "$class", Crafted::uid(dictClass) }, { "NS.keys", Crafted::array({ Crafted::uid(key) }) },
                    { "NS.objects", Crafted::array({ Crafted::uid(date) }) } }))));
        crafted.set(1, "children", Crafted::uid(0));

        const auto node = decodeNode(crafted.bytes());
        ASSERT_NE(node, nullptr);
        // Read as the nearest millisecond.
        const qint64 msecs = qint64(std::llround((seconds + 978307200.0) * 1000.0));
        EXPECT_EQ(node->values.value(QStringLiteral("when")).toDateTime(),
            QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));

        // Written back with exactly the stored seconds.
        const Plist written(encodeNode(*node));
        const plist_t top = written.objectAt(1);
        const plist_t values = written.objectAt(uidValue(plist_dict_get_item(top, "values")));
        const plist_t dateObject
            = written.objectAt(uidValue(plist_array_get_item(plist_dict_get_item(values, "NS.objects"), 0)));
        double time = 0;
        plist_get_real_val(plist_dict_get_item(dateObject, "NS.time"), &time);
        // setprecision(17) prints all the digits of the double on failure.
        EXPECT_EQ(time, seconds) << std::setprecision(17) << seconds;
    }
}

// TestLeaf is not registered, but its chain includes TestNode, so the TestNode factory decodes it.
TEST(KeyedArchiveTest, UnknownSubclassDecodesThroughItsClassChain)
{
    Crafted crafted;
    crafted.set(1, "$class",
        Crafted::uid(crafted.add(Crafted::classDict("TestLeaf", { "TestLeaf", "TestNode", "NSObject" }))));
    EXPECT_NE(decodeNode(crafted.bytes()), nullptr);

    // UIImage's chain holds no registered class, so decoding fails and the error names it.
    Crafted unknown;
    unknown.set(
        1, "$class", Crafted::uid(unknown.add(Crafted::classDict("UIImage", { "UIImage", "NSObject" }))));
    QString error;
    EXPECT_EQ(decodeNode(unknown.bytes(), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("UIImage")));
}

// Each case damages a fresh baseline in one way; every one must decode to nothing and leave a
// non-empty error.
TEST(KeyedArchiveTest, DamagedArchivesDecodeAsNone)
{
    struct Case
    {
        const char *name;
        std::function<void(Crafted &)> damage;
    };
    // Indexes refer to the baseline layout: 1 node, 3 map, 5 children array, 6 and 7 strings, 8
    // array class.
    const std::vector<Case> cases = {
        { "top UID outside", [](Crafted &c) { plist_dict_set_item(c.top, "root", Crafted::uid(99)); } },
        { "top is not a UID", [](Crafted &c) { plist_dict_set_item(c.top, "root", plist_new_string("x")); } },
        { "class UID outside", [](Crafted &c) { c.set(1, "$class", Crafted::uid(1000)); } },
        { "class is a string", [](Crafted &c) { c.set(1, "$class", Crafted::uid(6)); } },
        { "class has no name",
            [](Crafted &c) { c.set(1, "$class", Crafted::uid(c.add(Crafted::dict({})))); } },
        { "no class", [](Crafted &c) { plist_dict_remove_item(c.objects[1], "$class"); } },
        { "map is a text", [](Crafted &c) { c.set(1, "values", Crafted::uid(7)); } },
        { "map is a node", [](Crafted &c) { c.set(1, "values", Crafted::uid(1)); } },
        { "map field is inline", [](Crafted &c) { c.set(1, "values", Crafted::dict({})); } },
        { "keys and values differ", [](Crafted &c) { c.set(3, "NS.objects", Crafted::array({})); } },
        { "key is a number",
            [](Crafted &c) {
                // The new key object is a number rather than a string, which a map key may not be.
                c.set(3, "NS.keys", Crafted::array({ Crafted::uid(c.add(plist_new_uint(5))) }));
            } },
        { "key list missing", [](Crafted &c) { plist_dict_remove_item(c.objects[3], "NS.keys"); } },
        { "value UID outside",
            [](Crafted &c) { c.set(3, "NS.objects", Crafted::array({ Crafted::uid(77) })); } },
        { "value ref not a UID",
            [](Crafted &c) { c.set(3, "NS.objects", Crafted::array({ plist_new_string("v") })); } },
        { "node inside itself",
            [](Crafted &c) { c.set(5, "NS.objects", Crafted::array({ Crafted::uid(1) })); } },
        { "array inside itself",
            [](Crafted &c) {
                // add(nullptr) reserves an index first so that the array can then refer to its own
                // index.
                const uint64_t self = c.add(nullptr);
                c.objects[self] = Crafted::dict({ { "$class", Crafted::uid(8) },
                    { "NS.objects", Crafted::array({ Crafted::uid(self) }) } });
                c.set(3, "NS.objects", Crafted::array({ Crafted::uid(self) }));
            } },
        { "child is a text",
            [](Crafted &c) { c.set(5, "NS.objects", Crafted::array({ Crafted::uid(7) })); } },
        { "children is a map", [](Crafted &c) { c.set(1, "children", Crafted::uid(3)); } },
        { "value of unknown class",
            [](Crafted &c) {
                const uint64_t cls = c.add(Crafted::classDict("UIColor", { "UIColor", "NSObject" }));
                c.set(3, "NS.objects",
                    Crafted::array(
                        { Crafted::uid(c.add(Crafted::dict({ { "$class", Crafted::uid(cls) } }))) }));
            } },
        { "date without time",
            [](Crafted &c) {
                const uint64_t cls = c.add(Crafted::classDict("NSDate", { "NSDate", "NSObject" }));
                c.set(3, "NS.objects",
                    Crafted::array({ Crafted::uid(c.add(Crafted::dict(
                        { { "$class", Crafted::uid(cls) }, { "NS.time", plist_new_string("now") } }))) }));
            } },
        { "date out of range",
            [](Crafted &c) {
                const uint64_t cls = c.add(Crafted::classDict("NSDate", { "NSDate", "NSObject" }));
                c.set(3, "NS.objects",
                    Crafted::array({ Crafted::uid(c.add(Crafted::dict(
                        { { "$class", Crafted::uid(cls) }, { "NS.time", plist_new_real(1e300) } }))) }));
            } },
        { "nesting too deep",
            [](Crafted &c) {
                // Starts from string 7 and wraps it in 400 nested arrays, each taking the previous
                // one as its only entry.
                uint64_t inner = 7;
                for (int i = 0; i < 400; ++i)
                    inner = c.add(Crafted::dict({ { "$class", Crafted::uid(8) },
                        { "NS.objects", Crafted::array({ Crafted::uid(inner) }) } }));
                c.set(3, "NS.objects", Crafted::array({ Crafted::uid(inner) }));
            } },
        { "children nest too deep",
            [](Crafted &c) {
                // Each level adds an array holding the previous node and a node of class 2 holding
                // that array, starting from the root at 1.
                uint64_t child = 1;
                for (int i = 0; i < 400; ++i) {
                    const uint64_t list = c.add(Crafted::dict({ { "$class", Crafted::uid(8) },
                        { "NS.objects", Crafted::array({ Crafted::uid(child) }) } }));
                    child = c.add(
                        Crafted::dict({ { "$class", Crafted::uid(2) }, { "children", Crafted::uid(list) } }));
                }
                c.set(5, "NS.objects", Crafted::array({ Crafted::uid(child) }));
                // The innermost node points back at the root: also a cycle.
            } },
    };

    {
        // The untouched baseline must decode, so any failure below comes from the damage applied.
        Crafted valid;
        ASSERT_NE(decodeNode(valid.bytes()), nullptr) << "the baseline must decode";
    }
    // A new Crafted per case keeps damage from one case out of the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Crafted crafted;
        c.damage(crafted);
        QString error;
        EXPECT_EQ(decodeNode(crafted.bytes(), &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

// Inputs that are no keyed archive at all must be rejected at construction and by both decode
// entry points.
TEST(KeyedArchiveTest, FilesThatAreNoKeyedArchiveDecodeAsNone)
{
    Crafted other;
    char *xml = nullptr;
    uint32_t xmlLength = 0;
    // An empty dictionary written as XML gives a property list that is not in binary form.
    plist_t small = plist_new_dict();
    plist_to_xml(small, &xml, &xmlLength);
    const QByteArray xmlBytes(xml, qsizetype(xmlLength));
    plist_to_xml_free(xml);
    plist_free(small);

    Crafted noObjects;
    QByteArray missingObjects = noObjects.bytes();
    // Renaming the key keeps the length unchanged but leaves the archive without its object list.
    missingObjects.replace("$objects", "$objectz");

    const std::vector<std::pair<const char *, QByteArray>> cases = {
        { "empty", QByteArray() },
        { "text", QByteArray("hello world, this is not a property list at all") },
        { "xml plist", xmlBytes },
        { "another archiver", other.bytes("NSArchiver") },
        { "no object list", missingObjects },
        { "only a header", QByteArray("bplist00") },
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Each case is checked for validity right after construction, before any decode call.
        KeyedUnarchiver unarchiver(bytes);
        EXPECT_FALSE(unarchiver.isValid());
        EXPECT_EQ(unarchiver.decodeRootObject("root"), nullptr);
        EXPECT_FALSE(unarchiver.decodeRootValue("root").isValid());
    }
}

// Checks the writer's output from two readers: libplist and the project's own BinaryPlistReader.
TEST(BinaryPlistTest, WriterOutputReadsBackInLibplistAndInTheReader)
{
    BinaryPlistWriter writer;
    const QString accented = QStringLiteral("Ærø – 日本");
    // A 40-character ASCII string and 300 bytes of data are longer than what fits in a marker's
    // own length field.
    const QString longAscii(40, u'x');
    std::vector<BinaryPlistWriter::Ref> numbers;
    // Twenty integers from 0 to 19000 are placed in one array; the last must read as 19000.
    for (int i = 0; i < 20; ++i)
        numbers.push_back(writer.addInteger(i * 1000));
    const QByteArray bytes(300, '\x7f');
    const char *names[] = { "s", "long", "neg", "big", "r", "b", "d", "u", "a" };
    const BinaryPlistWriter::Ref values[] = {
        writer.addString(accented),
        writer.addString(longAscii),
        writer.addInteger(-5),
        writer.addInteger(qint64(1) << 40),
        writer.addReal(0.25),
        writer.addBool(true),
        writer.addData(bytes),
        writer.addUid(300),
        writer.addArray(numbers),
    };
    std::vector<BinaryPlistWriter::Ref> keys;
    for (const char *name : names)
        keys.push_back(writer.addString(name));
    const QByteArray file = writer.finish(writer.addDict(keys, values));

    Plist plist(file);
    ASSERT_NE(plist.node, nullptr);
    EXPECT_EQ(stringValue(plist_dict_get_item(plist.node, "s")), accented);
    EXPECT_EQ(stringValue(plist_dict_get_item(plist.node, "long")), longAscii);
    uint64_t number = 0;
    // libplist returns signed integers through its unsigned getter, so -5 is cast back to qint64
    // before comparing.
    plist_get_uint_val(plist_dict_get_item(plist.node, "neg"), &number);
    EXPECT_EQ(qint64(number), -5);
    plist_get_uint_val(plist_dict_get_item(plist.node, "big"), &number);
    EXPECT_EQ(number, uint64_t(1) << 40);
    double real = 0;
    plist_get_real_val(plist_dict_get_item(plist.node, "r"), &real);
    EXPECT_EQ(real, 0.25);
    EXPECT_TRUE(plist_bool_val_is_true(plist_dict_get_item(plist.node, "b")));
    uint64_t length = 0;
    const char *data = plist_get_data_ptr(plist_dict_get_item(plist.node, "d"), &length);
    EXPECT_EQ(QByteArray(data, qsizetype(length)), bytes);
    EXPECT_EQ(uidValue(plist_dict_get_item(plist.node, "u")), 300u);
    plist_t array = plist_dict_get_item(plist.node, "a");
    ASSERT_EQ(plist_array_get_size(array), 20u);
    plist_get_uint_val(plist_array_get_item(array, 19), &number);
    EXPECT_EQ(number, 19000u);

    BinaryPlistReader reader(file);
    ASSERT_TRUE(reader.isValid());
    QString text;
    ASSERT_TRUE(reader.string(reader.dictValue(reader.top(), "s"), text));
    EXPECT_EQ(text, accented);
    qint64 integer = 0;
    ASSERT_TRUE(reader.integer(reader.dictValue(reader.top(), "neg"), integer));
    EXPECT_EQ(integer, -5);
    EXPECT_EQ(reader.arraySize(reader.dictValue(reader.top(), "a")), 20u);
    // A missing key answers npos rather than an error value.
    EXPECT_EQ(reader.dictValue(reader.top(), "missing"), BinaryPlistReader::npos);
}

// The reverse direction: the reader must understand what libplist writes.
TEST(BinaryPlistTest, ReaderReadsWhatLibplistWrites)
{
    // plist_new_uint of uint64_t(-42) stores -42 in two's complement, and the reader must report
    // it as -42.
    plist_t root = Crafted::dict({ { "ascii", plist_new_string("plain text longer than fifteen") },
        { "utf", plist_new_string("Søndervig – 日本") }, { "small", plist_new_uint(7) },
        { "large", plist_new_uint(uint64_t(1) << 50) }, { "negative", plist_new_uint(uint64_t(-42)) },
        { "real", plist_new_real(-1.5) }, { "flag", plist_new_bool(0) },
        { "bytes", plist_new_data("\0\1\2", 3) }, { "uid", plist_new_uid(70000) },
        { "list", Crafted::array({ plist_new_string("a"), plist_new_string("b") }) } });
    char *raw = nullptr;
    uint32_t size = 0;
    plist_to_bin(root, &raw, &size);
    plist_free(root);
    const QByteArray file(raw, qsizetype(size));
    free(raw);

    BinaryPlistReader reader(file);
    ASSERT_TRUE(reader.isValid());
    // Looks each key up in the top dictionary; a missing key yields npos, which the typed readers
    // refuse.
    const auto at = [&](const char *key) { return reader.dictValue(reader.top(), key); };
    QString text;
    EXPECT_TRUE(reader.string(at("ascii"), text));
    EXPECT_EQ(text, QStringLiteral("plain text longer than fifteen"));
    EXPECT_TRUE(reader.string(at("utf"), text));
    EXPECT_EQ(text, QStringLiteral("Søndervig – 日本"));
    qint64 integer = 0;
    EXPECT_TRUE(reader.integer(at("small"), integer));
    EXPECT_EQ(integer, 7);
    EXPECT_TRUE(reader.integer(at("large"), integer));
    EXPECT_EQ(integer, qint64(1) << 50);
    EXPECT_TRUE(reader.integer(at("negative"), integer));
    EXPECT_EQ(integer, -42);
    double real = 0;
    EXPECT_TRUE(reader.real(at("real"), real));
    EXPECT_EQ(real, -1.5);
    bool flag = true;
    EXPECT_TRUE(reader.boolValue(at("flag"), flag));
    EXPECT_FALSE(flag);
    QByteArray bytes;
    EXPECT_TRUE(reader.data(at("bytes"), bytes));
    EXPECT_EQ(bytes, QByteArray("\0\1\2", 3));
    uint64_t uid = 0;
    EXPECT_TRUE(reader.uid(at("uid"), uid));
    EXPECT_EQ(uid, 70000u);
    EXPECT_TRUE(reader.string(reader.arrayEntry(at("list"), 1), text));
    EXPECT_EQ(text, QStringLiteral("b"));
    // Asking for the wrong kind answers no.
    EXPECT_FALSE(reader.integer(at("ascii"), integer));
    EXPECT_FALSE(reader.string(at("small"), text));
    EXPECT_EQ(reader.arraySize(at("ascii")), 0u);
}

TEST(BinaryPlistTest, DamagedTablesReadAsNothing)
{
    // A good file of three objects with top 0: an array that refers to objects 1 and 2, which must
    // read as a string and the number 256.
    const QByteArray good = rawBinaryPlist({ QByteArray("\xA2") + ref(1) + ref(2),
        QByteArray("\x53"
                   "abc"),
        QByteArray("\x11\x01\x00", 3) });
    {
        BinaryPlistReader reader(good);
        ASSERT_TRUE(reader.isValid());
        QString text;
        EXPECT_TRUE(reader.string(reader.arrayEntry(0, 0), text));
        qint64 number = 0;
        EXPECT_TRUE(reader.integer(reader.arrayEntry(0, 1), number));
        EXPECT_EQ(number, 256);
    }
    // Overwrites one byte counted from the end of the file, so positions refer to the 32-byte
    // trailer.
    auto withTrailerByte = [&good](int fromEnd, char value) {
        QByteArray bytes = good;
        bytes[bytes.size() - fromEnd] = value;
        return bytes;
    };
    // Trailer: 6 unused, offset size, reference size, count (8), top (8), table offset (8).
    const std::vector<std::pair<const char *, QByteArray>> broken = {
        { "offset size 0", withTrailerByte(26, 0) },
        { "reference size 9", withTrailerByte(25, 9) },
        { "count past the table", withTrailerByte(17, 50) },
        { "top outside", withTrailerByte(9, 7) },
        { "table past the end", withTrailerByte(1, char(0xF0)) },
        { "no header", QByteArray("bplist01") + good.mid(8) },
        { "too short", good.left(39) },
    };
    // Every broken file must be invalid, and lookups on it must answer Invalid or npos.
    for (const auto &[name, bytes] : broken) {
        SCOPED_TRACE(name);
        BinaryPlistReader reader(bytes);
        EXPECT_FALSE(reader.isValid());
        EXPECT_EQ(reader.type(0), BinaryPlistReader::Type::Invalid);
        EXPECT_EQ(reader.arrayEntry(0, 0), BinaryPlistReader::npos);
    }

    // Objects that claim more than the file holds.
    const std::vector<std::pair<const char *, QByteArray>> objects = {
        { "huge array", QByteArray("\xAF\x13\x00\x00\x01\x00\x00\x00\x00\x00", 10) + ref(0) },
        { "bad count marker", QByteArray("\xAF\x2F") + ref(0) },
        { "long text",
            QByteArray("\x5F\x10\xFF"
                       "abc") },
        { "reference outside", QByteArray("\xA1") + ref(9) },
        { "unknown marker", QByteArray("\xF0") },
        { "short real", QByteArray("\x23\x00", 2) },
    };
    for (const auto &[name, object] : objects) {
        SCOPED_TRACE(name);
        BinaryPlistReader reader(rawBinaryPlist({ object }));
        // These files must still be valid as a whole; the failure is confined to reading the
        // object.
        ASSERT_TRUE(reader.isValid());
        QString text;
        double real = 0;
        std::vector<BinaryPlistReader::Ref> entries;
        EXPECT_FALSE(reader.string(0, text));
        EXPECT_FALSE(reader.real(0, real));
        EXPECT_EQ(reader.arrayEntry(0, 0), BinaryPlistReader::npos);
        // arrayEntries may succeed on some of these, but then none of the entries may point
        // anywhere.
        if (reader.arrayEntries(0, entries)) {
            for (auto entry : entries)
                EXPECT_EQ(entry, BinaryPlistReader::npos);
        }
    }
}

// A file valid at the table level whose $objects array contains itself, as the comment below
// spells out.
TEST(KeyedArchiveTest, ObjectListThatHoldsItselfFails)
{
    // {"$archiver": "NSKeyedArchiver", "$top": {"root": UID 1}, "$objects": [the list itself, the list
    // itself]}
    const QByteArray file = rawBinaryPlist({
        QByteArray("\xD3") + ref(1) + ref(2) + ref(3) + ref(4) + ref(5) + ref(6),
        QByteArray("\x59$archiver"),
        QByteArray("\x54$top"),
        QByteArray("\x58$objects"),
        QByteArray("\x5F\x10\x0F"
                   "NSKeyedArchiver"),
        QByteArray("\xD1") + ref(7) + ref(8),
        QByteArray("\xA2") + ref(6) + ref(6),
        QByteArray("\x54root"),
        QByteArray("\x80\x01"),
    });
    KeyedUnarchiver unarchiver(file);
    // The file passes the first checks; the self-reference is only met while decoding.
    ASSERT_TRUE(unarchiver.isValid()) << unarchiver.error().toStdString();
    EXPECT_EQ(unarchiver.decodeRootObject("root"), nullptr);
    EXPECT_FALSE(unarchiver.decodeRootValue("root").isValid());
    // A failed decode turns the unarchiver invalid after construction had found it valid.
    EXPECT_FALSE(unarchiver.isValid());
}

// Every proper prefix of a good archive must fail to decode.
TEST(KeyedArchiveTest, TruncatedAndCorruptedArchivesNeverCrash)
{
    const QByteArray bytes = encodeNode(*sampleTree());
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(decodeNode(bytes.left(length)), nullptr) << "length " << length;

    // Random damage: any outcome but a crash is acceptable, and a decoded
    // node is always complete.
    std::mt19937 random(20240517);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = bytes;
        // Between one and four random bytes are replaced per round.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
        // decodeNode also checks that a node never comes back from an invalid archive; here each
        // decoded child must be non-null.
        if (const auto node = decodeNode(damaged)) {
            ++decoded;
            if (node->children) {
                for (const auto &child : *node->children)
                    EXPECT_NE(child, nullptr);
            }
        }
    }
    // At least one of the 3000 damaged archives must be rejected.
    EXPECT_LT(decoded, 3000);
}

namespace {

// A keyed archive whose `owners` distinct nodes all list the same array of
// `shared` references to one leaf node: read as a tree it holds
// owners x shared nodes, in a file of a few bytes per reference.
QByteArray fanOutArchive(int owners, int shared)
{
    // Builds the archive with the project's writer so that the repeated entries of the shared list
    // cost only a few bytes each.
    BinaryPlistWriter w;
    auto keys = [&](std::initializer_list<const char *> names) {
        std::vector<BinaryPlistWriter::Ref> refs;
        for (const char *name : names)
            refs.push_back(w.addString(name));
        return refs;
    };
    // The class name string is reused both as $classname and as the first entry of $classes.
    auto classDescription = [&](std::initializer_list<const char *> chain) {
        std::vector<BinaryPlistWriter::Ref> names;
        for (const char *name : chain)
            names.push_back(w.addString(name));
        const std::vector<BinaryPlistWriter::Ref> values { names.front(), w.addArray(names) };
        return w.addDict(keys({ "$classname", "$classes" }), values);
    };
    // $objects: 0 "$null", 1 node class, 2 array class, 3 leaf, 4 shared
    // array, 5 the owners' array, 6 the root, 7... the owners.
    std::vector<BinaryPlistWriter::Ref> objects;
    objects.push_back(w.addString("$null"));
    objects.push_back(classDescription({ "TestNode", "NSObject" }));
    objects.push_back(classDescription({ "NSMutableArray", "NSArray", "NSObject" }));
    // The leaf has only a $class referring to the node class, so it decodes as a Node with nothing
    // set.
    const std::vector<BinaryPlistWriter::Ref> leafValues { w.addUid(1) };
    objects.push_back(w.addDict(keys({ "$class" }), leafValues));
    // Every entry of the shared list refers to the leaf at index 3.
    const std::vector<BinaryPlistWriter::Ref> sharedEntries(size_t(shared), w.addUid(3));
    const std::vector<BinaryPlistWriter::Ref> sharedValues { w.addUid(2), w.addArray(sharedEntries) };
    objects.push_back(w.addDict(keys({ "$class", "NS.objects" }), sharedValues));
    std::vector<BinaryPlistWriter::Ref> ownerEntries;
    for (int i = 0; i < owners; ++i)
        ownerEntries.push_back(w.addUid(uint64_t(7 + i)));
    const std::vector<BinaryPlistWriter::Ref> ownersValues { w.addUid(2), w.addArray(ownerEntries) };
    objects.push_back(w.addDict(keys({ "$class", "NS.objects" }), ownersValues));
    const std::vector<BinaryPlistWriter::Ref> rootValues { w.addUid(1), w.addUid(5) };
    // The root's children are the owners' list at 5.
    objects.push_back(w.addDict(keys({ "$class", "children" }), rootValues));
    // All owners share one value list, so each one's children refer to the same array at 4.
    const std::vector<BinaryPlistWriter::Ref> ownerValues { w.addUid(1), w.addUid(4) };
    const auto ownerKeys = keys({ "$class", "children" });
    // With fanOutArchive(3, 4) this adds three owners whose children reach 12 leaves as a tree,
    // yet only one leaf and one list exist.
    for (int i = 0; i < owners; ++i)
        objects.push_back(w.addDict(ownerKeys, ownerValues));

    const std::vector<BinaryPlistWriter::Ref> topValues { w.addUid(6) };
    const std::vector<BinaryPlistWriter::Ref> rootDictValues { w.addString("NSKeyedArchiver"),
        w.addInteger(100000), w.addDict(keys({ "root" }), topValues), w.addArray(objects) };
    return w.finish(w.addDict(keys({ "$archiver", "$version", "$top", "$objects" }), rootDictValues));
}

// Reports the process's peak resident memory, which getrusage gives in kilobytes on Linux.
long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // A peak only rises, so the difference across a call bounds how much memory that call added at
    // its height.
    return usage.ru_maxrss;
}

} // namespace

// Shared references must decode to shared objects, and a fan-out whose tree would be huge must be
// refused without building it.
TEST(KeyedArchiveTest, SharedReferencesDecodeOnceAndAFanOutIsRefused)
{
    // Shared by three owners: one leaf object, one decoded list.
    const auto small = decodeNode(fanOutArchive(3, 4));
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->children->size(), 3u);
    const auto &first = small->children->front();
    ASSERT_EQ(first->children->size(), 4u);
    for (size_t i = 1; i < small->children->size(); ++i) {
        const auto &owner = small->children->at(i);
        EXPECT_NE(owner, first);
        // Owners are distinct objects, but their children lists compare equal element by element,
        // meaning they hold the same pointers.
        EXPECT_EQ(*owner->children, *first->children);
        // The last entry of each owner's list is the same pointer as the first of the first list:
        // one leaf throughout.
        EXPECT_EQ(owner->children->back(), first->children->front());
    }

    // 20,000 owners of one 40,000-entry list: 800 million nodes as a tree,
    // in about 440 KB. Refused before it is built.
    const QByteArray hostile = fanOutArchive(20000, 40000);
    // The hostile file stays under 600 KiB even though it stands for 800 million nodes.
    EXPECT_LT(hostile.size(), 600 * 1024);
    const long before = peakResidentKiB();
    QString error;
    EXPECT_EQ(decodeNode(hostile, &error), nullptr);
    // The test expects the refusal's error text to mention "values".
    EXPECT_TRUE(error.contains(QStringLiteral("values"))) << error.toStdString();
    // The peak may grow by less than 256 MiB, which rules out building the tree before refusing
    // it.
    EXPECT_LT(peakResidentKiB() - before, 256L * 1024) << "KiB more at the peak";
}
