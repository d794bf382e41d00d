/*
 * Writes and reads keyed archives: binary property lists whose top dictionary carries "$version",
 * "$archiver", "$top" and a flat "$objects" table in which objects point at each other by UID,
 * with UID 0 standing for "$null". KeyedArchiver builds the table depth first through
 * BinaryPlistWriter, deduplicating texts, integers, booleans, class descriptions and archivable
 * objects. Each archivable gets a field frame while its encodeWithArchiver runs. KeyedUnarchiver
 * checks the table's shape once, then decodes on demand through BinaryPlistReader, caching each
 * UID's result and marking UIDs in progress to catch cycles. Objects come from factories kept in a
 * process-wide, mutex-guarded registry, and any failure leaves the whole unarchiver invalid with
 * the first reason kept.
 */
#include "KeyedArchive.h"

#include "BinaryPlistReader.h"
#include "BinaryPlistWriter.h"
#include "Console.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// Written as "$version" of every archive; the reader never checks it.
constexpr uint64_t kArchiveVersion = 100000;
// Seconds between 1970-01-01 and the archive epoch 2001-01-01 (UTC).
constexpr double kReferenceDateOffset = 978307200.0;
// Nesting the decoder follows before it gives up; far deeper than any real
// record tree, far shallower than the stack allows.
constexpr int kMaxDepth = 256;

// How a decoded class description is read: as one of these plain value kinds, or as None, meaning
// only a registered factory can build it.
enum class ValueClass { None, String, Data, Date, Array, Dictionary, Null };

// Maps a class name from a "$classes" chain to its value kind; any name not in the table, custom
// classes among them, gives None.
ValueClass valueClassFor(const QString &name)
{
    static const QHash<QString, ValueClass> table = {
        { QStringLiteral("NSString"), ValueClass::String },
        { QStringLiteral("NSMutableString"), ValueClass::String },
        { QStringLiteral("NSData"), ValueClass::Data },
        { QStringLiteral("NSMutableData"), ValueClass::Data },
        { QStringLiteral("NSDate"), ValueClass::Date },
        { QStringLiteral("NSArray"), ValueClass::Array },
        { QStringLiteral("NSMutableArray"), ValueClass::Array },
        { QStringLiteral("NSDictionary"), ValueClass::Dictionary },
        { QStringLiteral("NSMutableDictionary"), ValueClass::Dictionary },
        { QStringLiteral("NSNull"), ValueClass::Null },
    };
    return table.value(name, ValueClass::None);
}

// The class chains written for value objects, most derived first as KeyedArchivable requires; the
// Mutable form only adds the mutable subclass in front.
const QStringList &stringClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSString"), QStringLiteral("NSObject") };
    static const QStringList mutableForm
        = { QStringLiteral("NSMutableString"), QStringLiteral("NSString"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

const QStringList &dataClasses()
{
    static const QStringList classes
        = { QStringLiteral("NSMutableData"), QStringLiteral("NSData"), QStringLiteral("NSObject") };
    return classes;
}

const QStringList &dateClasses()
{
    static const QStringList classes = { QStringLiteral("NSDate"), QStringLiteral("NSObject") };
    return classes;
}

const QStringList &arrayClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSArray"), QStringLiteral("NSObject") };
    static const QStringList mutableForm
        = { QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

const QStringList &dictionaryClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSDictionary"), QStringLiteral("NSObject") };
    static const QStringList mutableForm = { QStringLiteral("NSMutableDictionary"),
        QStringLiteral("NSDictionary"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

// Factories by class name for the whole process; the mutex lets classes be registered and looked
// up from any thread.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<QString, KeyedUnarchiver::Factory> factories;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Returns a copy of the factory, so the lock is not held while it runs; an empty Factory means the
// name is not registered.
KeyedUnarchiver::Factory factoryFor(const QString &name)
{
    Registry &r = registry();
    std::lock_guard guard(r.mutex);
    const auto it = r.factories.find(name);
    return it == r.factories.end() ? KeyedUnarchiver::Factory() : it->second;
}

} // namespace

// Encoding

struct KeyedArchiver::Private
{
    using Ref = BinaryPlistWriter::Ref;
    // Placeholder for a table slot whose UID is taken before its dictionary exists; it is always
    // overwritten before the encoder returns.
    static constexpr Ref kPending = UINT32_MAX;

    // Parallel key and value references of one object's dictionary, both gathered in setField
    // order.
    struct Frame
    {
        std::vector<Ref> keys;
        std::vector<Ref> values;
    };

    BinaryPlistWriter writer;
    // UIDs are positions in this vector, so entries are only ever appended or overwritten in
    // place, never removed.
    std::vector<Ref> objects; // index = UID; 0 is "$null"
    // Texts already written, by content, so a repeated key or value shares one UID.
    QHash<QString, uint64_t> strings;
    // Class descriptions by their first chain entry, so chains that start with the same name share
    // the first one written.
    QHash<QString, uint64_t> classes;
    // Archivables by address, so an object referred to twice, or from inside itself, is written
    // once.
    std::unordered_map<const KeyedArchivable *, uint64_t> objectUids;
    std::unordered_map<qint64, uint64_t> integers;
    // Slot 0 for false and 1 for true; 0 means not written yet, which works because UID 0 is
    // always "$null".
    uint64_t boolUids[2] = { 0, 0 };
    // Fields of the objects being encoded, innermost last; frames are kept
    // for reuse, depth says how many are in use.
    std::vector<Frame> frames;
    // Number of frames in use; 0 means no encodeWithArchiver is running, and then the field
    // encoders do nothing.
    size_t depth = 0;
    // Fields of the archive's "$top" dictionary, filled by the root encoders.
    Frame top;
    bool finished = false;

    // Puts a written node into the table and returns its UID, which is the old size: the first
    // call, from the constructor, gives "$null" UID 0.
    uint64_t append(Ref ref)
    {
        objects.push_back(ref);
        return objects.size() - 1;
    }

    Ref uid(uint64_t value) { return writer.addUid(value); }

    // A plain string entry; a second call with the same text returns the first UID and writes
    // nothing.
    uint64_t string(const QString &text)
    {
        const auto it = strings.constFind(text);
        if (it != strings.constEnd())
            return *it;
        const uint64_t uid = append(writer.addString(text));
        strings.insert(text, uid);
        return uid;
    }

    // The chain's first entry names the description and keys the cache; a later call with another
    // chain under the same name gets the first description.
    uint64_t classReference(const QStringList &chain)
    {
        const QString &name = chain.first();
        const auto it = classes.constFind(name);
        if (it != classes.constEnd())
            return *it;
        std::vector<Ref> names;
        names.reserve(size_t(chain.size()));
        for (const QString &entry : chain)
            names.push_back(writer.addString(entry));
        const Ref keys[] = { writer.addString("$classes"), writer.addString("$classname") };
        const Ref values[] = { writer.addArray(names), writer.addString(name) };
        const uint64_t uid = append(writer.addDict(keys, values));
        classes.insert(name, uid);
        return uid;
    }

    // A value-class object: "$class" and one field.
    uint64_t classed(const QStringList &chain, const char *key, Ref value)
    {
        const Ref keys[] = { writer.addString("$class"), writer.addString(key) };
        const Ref values[] = { uid(classReference(chain)), value };
        return append(writer.addDict(keys, values));
    }

    // Reuses a frame left by an earlier object at this depth and empties it; a new one is added
    // only when the nesting is deeper than ever before.
    Frame &beginFrame()
    {
        if (frames.size() <= depth)
            frames.emplace_back();
        Frame &frame = frames[depth++];
        frame.keys.clear();
        frame.values.clear();
        return frame;
    }

    // The field's value is stored as a UID reference to a table entry, not inline.
    void setField(Frame &frame, const char *key, uint64_t value)
    {
        frame.keys.push_back(writer.addString(key));
        frame.values.push_back(uid(value));
    }

    uint64_t value(const QVariant &value, Form form);
    uint64_t list(const QVariantList &list, Form form);
    template <typename Map> uint64_t map(const Map &map, Form form);
};

// Entries always encode in the Immutable form: the form only picks the container's own class, so
// strings inside stay plain and shared.
uint64_t KeyedArchiver::Private::list(const QVariantList &list, Form form)
{
    // The container's UID comes before its entries', as the platform does.
    const uint64_t uid = append(kPending);
    std::vector<Ref> refs;
    refs.reserve(size_t(list.size()));
    for (const QVariant &entry : list)
        refs.push_back(this->uid(value(entry, Form::Immutable)));
    const Ref keys[] = { writer.addString("$class"), writer.addString("NS.objects") };
    const Ref values[] = { this->uid(classReference(arrayClasses(form))), writer.addArray(refs) };
    objects[uid] = writer.addDict(keys, values);
    return uid;
}

template <typename Map> uint64_t KeyedArchiver::Private::map(const Map &map, Form form)
{
    // Taken first, as in list, so the dictionary's UID precedes its keys' and values'.
    const uint64_t uid = append(kPending);
    std::vector<Ref> keyRefs;
    std::vector<Ref> valueRefs;
    keyRefs.reserve(size_t(map.size()));
    valueRefs.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Keys are written as plain strings and so shared with any equal text elsewhere in the
        // archive.
        keyRefs.push_back(this->uid(string(it.key())));
        valueRefs.push_back(this->uid(value(it.value(), Form::Immutable)));
    }
    const Ref keys[]
        = { writer.addString("$class"), writer.addString("NS.keys"), writer.addString("NS.objects") };
    const Ref values[] = { this->uid(classReference(dictionaryClasses(form))), writer.addArray(keyRefs),
        writer.addArray(valueRefs) };
    objects[uid] = writer.addDict(keys, values);
    return uid;
}

// Returns the table UID for one variant. Null and invalid variants, invalid dates and unsupported
// types all give 0, the "$null" entry.
uint64_t KeyedArchiver::Private::value(const QVariant &value, Form form)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QString:
        // An Immutable string is a plain, deduplicated string entry; the Mutable form wraps it in
        // an NSMutableString object and is written again on every call.
        if (form == Form::Immutable)
            return string(*static_cast<const QString *>(value.constData()));
        return classed(stringClasses(form), "NS.string", writer.addString(value.toString()));
    case QMetaType::Bool: {
        const bool flag = value.toBool();
        // A reference into boolUids, so the first true or false writes the entry and later ones
        // reuse its UID.
        uint64_t &uid = boolUids[flag ? 1 : 0];
        if (uid == 0)
            uid = append(writer.addBool(flag));
        return uid;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // All integer types are widened to qint64 and keyed by that value, so an int 5 and a
        // qlonglong 5 share one entry.
        const qint64 number = value.toLongLong();
        const auto it = integers.find(number);
        if (it != integers.end())
            return it->second;
        const uint64_t uid = append(writer.addInteger(number));
        integers.emplace(number, uid);
        return uid;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Reals are not deduplicated; every call appends a new entry.
        return append(writer.addReal(value.toDouble()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return 0;
        // Stored as seconds since the archive epoch: 2001-01-01T00:00:00Z is 978307200000 ms,
        // which divides to 978307200 s and subtracts to 0.0.
        return classed(dateClasses(), "NS.time",
            writer.addReal(double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset));
    }
    case QMetaType::QByteArray: {
        // Immutable bytes become a plain data entry; the Mutable form wraps them in an
        // NSMutableData object under "NS.data".
        const Ref data = writer.addData(*static_cast<const QByteArray *>(value.constData()));
        if (form == Form::Immutable)
            return append(data);
        return classed(dataClasses(), "NS.data", data);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        // toList turns a QStringList into a list of text variants, so it encodes like any other
        // list.
        return list(value.toList(), form);
    case QMetaType::QVariantMap:
        return map(*static_cast<const QVariantMap *>(value.constData()), form);
    case QMetaType::QVariantHash:
        return map(*static_cast<const QVariantHash *>(value.constData()), form);
    default:
        Console::log(QStringLiteral("KeyedArchiver: a value of type %1 cannot be archived; written as none")
                         .arg(QString::fromLatin1(value.typeName())));
        return 0;
    }
}

// Reserving up front avoids early reallocations of the table.
KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<Private>())
{
    d->objects.reserve(64);
    // Must be the first entry so that UID 0, used everywhere for null, names "$null".
    d->append(d->writer.addString("$null"));
}

KeyedArchiver::~KeyedArchiver() = default;

// Root fields go into the "$top" dictionary; after finish they are ignored.
void KeyedArchiver::encodeRootObject(const char *key, const KeyedArchivable *object)
{
    if (d->finished)
        return;
    const uint64_t uid = reference(object);
    d->setField(d->top, key, uid);
}

void KeyedArchiver::encodeRootValue(const char *key, const QVariant &value, Form form)
{
    if (d->finished)
        return;
    const uint64_t uid = d->value(value, form);
    d->setField(d->top, key, uid);
}

// May be called once: later calls return an empty byte array, and every encode call after it does
// nothing.
QByteArray KeyedArchiver::finish()
{
    if (d->finished)
        return QByteArray();
    d->finished = true;
    BinaryPlistWriter &w = d->writer;
    // The outer dictionary is written last; writer.finish is handed it as the root of the property
    // list.
    const Private::Ref keys[]
        = { w.addString("$version"), w.addString("$archiver"), w.addString("$top"), w.addString("$objects") };
    const Private::Ref values[] = { w.addInteger(qint64(kArchiveVersion)), w.addString("NSKeyedArchiver"),
        w.addDict(d->top.keys, d->top.values), w.addArray(d->objects) };
    return w.finish(w.addDict(keys, values));
}

// Valid only from inside an encodeWithArchiver; with no frame open the call is dropped.
void KeyedArchiver::encodeValue(const char *key, const QVariant &value, Form form)
{
    if (d->depth == 0)
        return;
    const uint64_t uid = d->value(value, form);
    d->setField(d->frames[d->depth - 1], key, uid);
}

void KeyedArchiver::encodeObject(const char *key, const KeyedArchivable *object)
{
    if (d->depth == 0)
        return;
    // The UID is worked out before the frame is indexed, because encoding the object may add
    // frames and move the vector's storage.
    const uint64_t uid = reference(object);
    d->setField(d->frames[d->depth - 1], key, uid);
}

// Returns the object's UID, encoding it on its first appearance. A null object or a finished
// archiver gives 0.
uint64_t KeyedArchiver::reference(const KeyedArchivable *object)
{
    if (!object || d->finished)
        return 0;
    const auto it = d->objectUids.find(object);
    if (it != d->objectUids.end())
        return it->second;
    // The UID is taken before the fields, as the platform does, so an object
    // that refers back to itself gets its own UID.
    const uint64_t uid = d->append(Private::kPending);
    d->objectUids.emplace(object, uid);
    d->beginFrame();
    object->encodeWithArchiver(*this);
    // Asked after the fields are encoded; an empty chain falls back to a plain NSObject
    // description.
    QStringList chain = object->archiveClasses();
    if (chain.isEmpty())
        chain = { QStringLiteral("NSObject") };
    const uint64_t classUid = d->classReference(chain);
    // Looked up by index again rather than kept from beginFrame, since nested objects encoded in
    // between may have grown and moved frames.
    Private::Frame &frame = d->frames[d->depth - 1];
    frame.keys.push_back(d->writer.addString("$class"));
    frame.values.push_back(d->uid(classUid));
    d->objects[uid] = d->writer.addDict(frame.keys, frame.values);
    --d->depth;
    return uid;
}

// Writes an array object whose entries are UIDs the caller already has, for instance from
// reference. Unlike list, the array's own UID comes after its entries'.
void KeyedArchiver::encodeReferenceArray(const char *key, const std::vector<uint64_t> &uids, Form form)
{
    if (d->depth == 0)
        return;
    std::vector<Private::Ref> refs;
    refs.reserve(uids.size());
    for (uint64_t uid : uids)
        refs.push_back(d->uid(uid));
    const Private::Ref keys[] = { d->writer.addString("$class"), d->writer.addString("NS.objects") };
    const Private::Ref values[] = { d->uid(d->classReference(arrayClasses(form))), d->writer.addArray(refs) };
    // Not deduplicated: each call writes a new array even for the same UIDs.
    const uint64_t uid = d->append(d->writer.addDict(keys, values));
    d->setField(d->frames[d->depth - 1], key, uid);
}

// Decoding

struct KeyedUnarchiver::Private
{
    using Ref = BinaryPlistReader::Ref;
    using Type = BinaryPlistReader::Type;
    // Per UID: Fresh is not yet decoded, Busy is being decoded (seeing it again is a cycle), and
    // Done has its result cached.
    enum State : uint8_t { Fresh, Busy, Done };

    // What a class description names, worked out once per description.
    struct ClassInfo
    {
        QString name;
        ValueClass valueClass = ValueClass::None;
        KeyedUnarchiver::Factory factory;
    };

    explicit Private(const QByteArray &data)
        : reader(data)
    { }

    // Handed to factories so they can read fields through the public decoder.
    KeyedUnarchiver *q = nullptr;
    BinaryPlistReader reader;
    // The "$top" dictionary; npos until the constructor has checked the archive.
    Ref top = BinaryPlistReader::npos;
    // Entry nodes of "$objects" by UID; the constructor makes sure none of them is npos.
    std::vector<Ref> objects; // index = UID
    std::vector<State> states;
    // Indexed by UID; an entry stays null when that UID was decoded as a value.
    std::vector<std::shared_ptr<KeyedArchivable>> decodedObjects;
    std::vector<QVariant> decodedValues;
    std::unordered_map<uint64_t, ClassInfo> classes;
    // Stack of the dictionaries whose factories are running; field reads from the innermost.
    std::vector<Ref> current; // dictionaries of the objects being decoded
    QString error;
    bool valid = false;
    int depth = 0;

    // Keeps the first reason: once invalid, a later failure replaces the text only when it is
    // still empty.
    void fail(const QString &reason)
    {
        if (valid || error.isEmpty())
            error = reason;
        valid = false;
    }

    // The archive UID a field holds; false (and the archive failed) when it
    // is no UID or points outside the archive.
    bool uidOf(Ref field, uint64_t &uid)
    {
        if (field == BinaryPlistReader::npos || !reader.uid(field, uid)) {
            fail(QStringLiteral("a reference is not a UID"));
            return false;
        }
        if (uid >= objects.size()) {
            fail(QStringLiteral("a UID points outside the archive"));
            return false;
        }
        return true;
    }

    // Counts one more nesting level; callers undo it with --depth after the nested decode.
    bool enter()
    {
        if (++depth > kMaxDepth) {
            fail(QStringLiteral("the archive nests too deeply"));
            return false;
        }
        return true;
    }

    const ClassInfo *classOf(Ref dict);
    QVariant plainValue(Ref node);
    QVariant classedValue(Ref dict);
    // The plain value a string or data object wraps.
    QVariant wrappedValue(Ref dict, const char *key, Type type);
    QVariant valueAt(uint64_t uid);
    std::shared_ptr<KeyedArchivable> objectAt(uint64_t uid);
    std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> objectArrayAt(uint64_t uid);
    bool uidList(Ref dict, const char *key, std::vector<uint64_t> &uids);
    // With no factory running there is no current object, so every field reads as absent.
    Ref field(const char *key) const
    {
        return current.empty() ? BinaryPlistReader::npos : reader.dictValue(current.back(), key);
    }
};

// Resolves an object's "$class" UID to its description, cached by that UID so each description is
// parsed once.
const KeyedUnarchiver::Private::ClassInfo *KeyedUnarchiver::Private::classOf(Ref dict)
{
    uint64_t classUid = 0;
    if (!uidOf(reader.dictValue(dict, "$class"), classUid))
        return nullptr;
    const auto known = classes.find(classUid);
    if (known != classes.end())
        return &known->second;

    // Within range, since uidOf checked the UID against the table size.
    const Ref info = objects[classUid];
    QString name;
    if (reader.type(info) != Type::Dict || !reader.string(reader.dictValue(info, "$classname"), name)) {
        fail(QStringLiteral("a damaged class description"));
        return nullptr;
    }
    // "$classname" first, then the "$classes" chain.
    QStringList chain { name };
    const Ref list = reader.dictValue(info, "$classes");
    const uint64_t count = reader.arraySize(list);
    // Chain entries that are not strings are skipped rather than failing the archive.
    for (uint64_t i = 0; i < count; ++i) {
        QString entry;
        if (reader.string(reader.arrayEntry(list, i), entry))
            chain.append(entry);
    }
    ClassInfo result;
    result.name = name;
    // Value kinds win over factories across the whole chain: a chain "MyList, NSArray, NSObject"
    // decodes as an array even if "MyList" is registered.
    for (const QString &entry : chain) {
        result.valueClass = valueClassFor(entry);
        if (result.valueClass != ValueClass::None)
            break;
    }
    // Otherwise the first registered name in the chain is used, so a subclass with no factory
    // falls back to its nearest registered ancestor.
    if (result.valueClass == ValueClass::None) {
        for (const QString &entry : chain) {
            result.factory = factoryFor(entry);
            if (result.factory)
                break;
        }
    }
    return &classes.emplace(classUid, std::move(result)).first->second;
}

// Reads a UID array field; a missing or non-array field, or any entry that is not a UID inside the
// table, fails the archive.
bool KeyedUnarchiver::Private::uidList(Ref dict, const char *key, std::vector<uint64_t> &uids)
{
    std::vector<Ref> entries;
    const Ref list = reader.dictValue(dict, key);
    if (list == BinaryPlistReader::npos || reader.type(list) != Type::Array
        || !reader.arrayEntries(list, entries)) {
        fail(QStringLiteral("%1 is missing").arg(QString::fromLatin1(key)));
        return false;
    }
    uids.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!uidOf(entries[i], uids[i]))
            return false;
    }
    return true;
}

// Converts one non-reference node; any type not handled here, or a read that fails, invalidates
// the archive.
QVariant KeyedUnarchiver::Private::plainValue(Ref node)
{
    switch (reader.type(node)) {
    case Type::String: {
        QString text;
        if (reader.string(node, text))
            return text;
        break;
    }
    case Type::Bool: {
        bool flag = false;
        if (reader.boolValue(node, flag))
            return flag;
        break;
    }
    case Type::Integer: {
        qint64 number = 0;
        if (reader.integer(node, number))
            return number;
        break;
    }
    case Type::Real: {
        double number = 0;
        if (reader.real(node, number))
            return number;
        break;
    }
    case Type::Data: {
        QByteArray bytes;
        if (reader.data(node, bytes))
            return bytes;
        break;
    }
    case Type::Date: {
        double seconds = 0;
        // Bounds the seconds before scaling to milliseconds, so the conversion to qint64 stays
        // finite and in range.
        if (reader.real(node, seconds) && std::isfinite(seconds) && std::fabs(seconds) < 8.0e12)
            return QDateTime::fromMSecsSinceEpoch(
                qint64(std::round((seconds + kReferenceDateOffset) * 1000.0)), Qt::UTC);
        break;
    }
    default:
        break;
    }
    fail(QStringLiteral("an archived value has an unexpected type"));
    return QVariant();
}

QVariant KeyedUnarchiver::Private::wrappedValue(Ref dict, const char *key, Type type)
{
    const Ref node = reader.dictValue(dict, key);
    if (node == BinaryPlistReader::npos || reader.type(node) != type) {
        fail(QStringLiteral("an archived %1 is missing").arg(QString::fromLatin1(key)));
        return QVariant();
    }
    return plainValue(node);
}

// Decodes an object dictionary whose class is a value kind. A custom class fails here, since
// values can only be built from the table of value kinds.
QVariant KeyedUnarchiver::Private::classedValue(Ref dict)
{
    const ClassInfo *info = classOf(dict);
    if (!info)
        return QVariant();
    switch (info->valueClass) {
    case ValueClass::String:
        return wrappedValue(dict, "NS.string", Type::String);
    case ValueClass::Data:
        return wrappedValue(dict, "NS.data", Type::Data);
    case ValueClass::Date: {
        const Ref time = reader.dictValue(dict, "NS.time");
        double seconds = 0;
        qint64 whole = 0;
        // "NS.time" may be a real or an integer; the real is read first and the integer is widened
        // to seconds.
        if (reader.real(time, seconds)) {
        } else if (reader.integer(time, whole)) {
            seconds = double(whole);
        } else {
            fail(QStringLiteral("a date object has no time"));
            return QVariant();
        }
        // Back from the epoch: 0.0 s gives (0 + 978307200) × 1000 = 978307200000 ms, i.e.
        // 2001-01-01T00:00:00Z.
        const double msecs = std::round((seconds + kReferenceDateOffset) * 1000.0);
        // Dates beyond what QDateTime holds are damage, not dates.
        if (!std::isfinite(msecs) || std::fabs(msecs) > 8.0e15) {
            fail(QStringLiteral("a date is out of range"));
            return QVariant();
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
    }
    // Entries decode through valueAt, so a null entry (UID 0) stays in the list as an invalid
    // variant.
    case ValueClass::Array: {
        std::vector<uint64_t> uids;
        if (!uidList(dict, "NS.objects", uids))
            return QVariant();
        QVariantList list;
        list.reserve(qsizetype(uids.size()));
        for (uint64_t uid : uids) {
            list.append(valueAt(uid));
            if (!valid)
                return QVariant();
        }
        return list;
    }
    // Keys must be texts; a repeated key keeps the later value, since QVariantMap::insert
    // replaces.
    case ValueClass::Dictionary: {
        std::vector<uint64_t> keys;
        std::vector<uint64_t> values;
        if (!uidList(dict, "NS.keys", keys) || !uidList(dict, "NS.objects", values))
            return QVariant();
        if (keys.size() != values.size()) {
            fail(QStringLiteral("a dictionary has not as many keys as values"));
            return QVariant();
        }
        QVariantMap map;
        for (size_t i = 0; i < keys.size(); ++i) {
            const QVariant key = valueAt(keys[i]);
            if (!valid)
                return QVariant();
            // Checked after decoding, so a null key (UID 0) is also rejected.
            if (key.typeId() != QMetaType::QString) {
                fail(QStringLiteral("a dictionary key is not a text"));
                return QVariant();
            }
            QVariant entry = valueAt(values[i]);
            if (!valid)
                return QVariant();
            // Archives list keys in order as often as not; the hint makes
            // that case cheap.
            map.insert(map.cend(), key.toString(), std::move(entry));
        }
        return map;
    }
    case ValueClass::Null:
        return QVariant();
    case ValueClass::None:
        break;
    }
    fail(QStringLiteral("an object of class %1 where a value was expected").arg(info->name));
    return QVariant();
}

// Decodes and caches the value at one UID. UID 0 gives a null variant without failing, and after
// any failure every call returns null.
QVariant KeyedUnarchiver::Private::valueAt(uint64_t uid)
{
    if (!valid || uid == 0)
        return QVariant();
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return QVariant();
    }
    // A shared value is decoded once; later references get the cached copy.
    if (states[uid] == Done)
        return decodedValues[uid];
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return QVariant();
    }
    const Ref node = objects[uid];
    QVariant result;
    // Only dictionaries can nest, so only they are marked Busy and counted against kMaxDepth; a
    // plain node is read directly.
    if (reader.type(node) == Type::Dict) {
        if (!enter())
            return QVariant();
        states[uid] = Busy;
        result = classedValue(node);
        --depth;
    } else {
        result = plainValue(node);
    }
    if (!valid)
        return QVariant();
    states[uid] = Done;
    decodedValues[uid] = result;
    return result;
}

// Builds, or returns the cached, archivable at one UID, so every reference to it gets the same
// shared_ptr.
std::shared_ptr<KeyedArchivable> KeyedUnarchiver::Private::objectAt(uint64_t uid)
{
    if (!valid || uid == 0)
        return nullptr;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return nullptr;
    }
    // Done with no object means this UID was already decoded as a value.
    if (states[uid] == Done) {
        if (!decodedObjects[uid])
            fail(QStringLiteral("a value where an object was expected"));
        return decodedObjects[uid];
    }
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return nullptr;
    }
    const Ref node = objects[uid];
    if (reader.type(node) != Type::Dict) {
        fail(QStringLiteral("a value where an object was expected"));
        return nullptr;
    }
    const ClassInfo *info = classOf(node);
    if (!info)
        return nullptr;
    if (!info->factory) {
        fail(info->valueClass == ValueClass::None ? QStringLiteral("unknown class %1").arg(info->name)
                                                  : QStringLiteral("a value where an object was expected"));
        return nullptr;
    }
    if (!enter())
        return nullptr;
    states[uid] = Busy;
    current.push_back(node);
    // The factory reads this object's fields through q while its dictionary sits on top of
    // current; the push and pop bracket the call.
    std::shared_ptr<KeyedArchivable> object = info->factory(*q);
    current.pop_back();
    --depth;
    // A factory may return null after calling fail itself; only a silent null gets this generic
    // reason.
    if (!object && valid)
        fail(QStringLiteral("an object of class %1 could not be decoded").arg(info->name));
    if (!valid)
        return nullptr;
    states[uid] = Done;
    decodedObjects[uid] = object;
    return object;
}

// Decodes an array of archivables. The array is not cached, and null entries (UID 0) are dropped,
// so "NS.objects" [3, 0, 5] yields two objects.
std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> KeyedUnarchiver::Private::objectArrayAt(
    uint64_t uid)
{
    if (!valid || uid == 0)
        return std::nullopt;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return std::nullopt;
    }
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return std::nullopt;
    }
    const Ref node = objects[uid];
    const ClassInfo *info = reader.type(node) == Type::Dict ? classOf(node) : nullptr;
    if (!valid)
        return std::nullopt;
    if (!info || info->valueClass != ValueClass::Array) {
        fail(QStringLiteral("an array of objects is not an archived array"));
        return std::nullopt;
    }
    std::vector<uint64_t> uids;
    if (!uidList(node, "NS.objects", uids) || !enter())
        return std::nullopt;
    // Busy while its entries decode, so an array inside itself is a cycle;
    // a shared array is decoded again for each owner.
    const State before = states[uid];
    states[uid] = Busy;
    std::vector<std::shared_ptr<KeyedArchivable>> result;
    result.reserve(uids.size());
    for (uint64_t entry : uids) {
        if (entry == 0)
            continue;
        auto object = objectAt(entry);
        if (!valid)
            break;
        result.push_back(std::move(object));
    }
    // Restores the earlier state rather than marking Done, since no result is cached for the
    // array.
    states[uid] = before;
    --depth;
    if (!valid)
        return std::nullopt;
    return result;
}

// Checks the archive's shape once: a dictionary root, "$archiver" equal to "NSKeyedArchiver", a
// "$top" dictionary and a readable "$objects" array. Any miss sets the error and leaves the
// unarchiver invalid.
KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data)
    : d(std::make_unique<Private>(data))
{
    d->q = this;
    const BinaryPlistReader &reader = d->reader;
    const BinaryPlistReader::Ref root = reader.top();
    if (!reader.isValid() || reader.type(root) != BinaryPlistReader::Type::Dict) {
        d->error = QStringLiteral("not a binary property list");
        return;
    }
    if (!reader.stringEquals(reader.dictValue(root, "$archiver"), "NSKeyedArchiver")) {
        d->error = QStringLiteral("not a keyed archive");
        return;
    }
    d->top = reader.dictValue(root, "$top");
    const BinaryPlistReader::Ref objects = reader.dictValue(root, "$objects");
    if (reader.type(d->top) != BinaryPlistReader::Type::Dict
        || reader.type(objects) != BinaryPlistReader::Type::Array
        || !reader.arrayEntries(objects, d->objects)) {
        d->error = QStringLiteral("a keyed archive without $top or $objects");
        return;
    }
    // A npos entry would be read later as a node; rejecting it here lets the decoders trust every
    // table entry.
    for (BinaryPlistReader::Ref object : d->objects) {
        if (object == BinaryPlistReader::npos) {
            d->error = QStringLiteral("damaged object list");
            return;
        }
    }
    const size_t count = d->objects.size();
    // Per-UID bookkeeping sized to the table, so a UID that passed the range check indexes all
    // three vectors.
    d->states.assign(count, Private::Fresh);
    d->decodedObjects.resize(count);
    d->decodedValues.resize(count);
    d->valid = true;
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// A name registered again replaces the earlier factory; the result is always true.
bool KeyedUnarchiver::registerClass(const QString &className, Factory factory)
{
    Registry &r = registry();
    std::lock_guard guard(r.mutex);
    r.factories[className] = std::move(factory);
    return true;
}

bool KeyedUnarchiver::isValid() const
{
    return d->valid;
}

QString KeyedUnarchiver::error() const
{
    return d->error;
}

void KeyedUnarchiver::fail(const QString &reason)
{
    d->fail(reason);
}

// Unlike decodeObject, a missing root key fails the whole archive, because uidOf rejects npos.
std::shared_ptr<KeyedArchivable> KeyedUnarchiver::decodeRootObject(const char *key)
{
    if (!d->valid)
        return nullptr;
    uint64_t uid = 0;
    // An explicit null root (UID 0) passes here and objectAt returns nullptr without failing.
    if (!d->uidOf(d->reader.dictValue(d->top, key), uid))
        return nullptr;
    auto object = d->objectAt(uid);
    return d->valid ? object : nullptr;
}

QVariant KeyedUnarchiver::decodeRootValue(const char *key)
{
    if (!d->valid)
        return QVariant();
    uint64_t uid = 0;
    if (!d->uidOf(d->reader.dictValue(d->top, key), uid))
        return QVariant();
    QVariant value = d->valueAt(uid);
    return d->valid ? value : QVariant();
}

bool KeyedUnarchiver::containsKey(const char *key) const
{
    return d->field(key) != BinaryPlistReader::npos;
}

// True when the field is absent or holds UID 0; outside a factory every key reads as null.
bool KeyedUnarchiver::isNull(const char *key) const
{
    const BinaryPlistReader::Ref node = d->field(key);
    uint64_t uid = 0;
    return node == BinaryPlistReader::npos || (d->reader.uid(node, uid) && uid == 0);
}

// An absent field gives a null variant and does not fail the archive.
QVariant KeyedUnarchiver::decodeValue(const char *key)
{
    if (!d->valid)
        return QVariant();
    const BinaryPlistReader::Ref node = d->field(key);
    if (node == BinaryPlistReader::npos)
        return QVariant();
    // Scalars the platform encodes inline (integers, booleans, reals, bytes)
    // sit in the object's own dictionary; everything else is a reference.
    switch (d->reader.type(node)) {
    case BinaryPlistReader::Type::Uid: {
        uint64_t uid = 0;
        if (!d->uidOf(node, uid))
            return QVariant();
        return d->valueAt(uid);
    }
    case BinaryPlistReader::Type::Array:
    case BinaryPlistReader::Type::Set:
    case BinaryPlistReader::Type::Dict:
        d->fail(QStringLiteral("a field holds a container instead of a reference"));
        return QVariant();
    default:
        return d->plainValue(node);
    }
}

// A missing field gives nullptr without failing; a field holding something other than a UID fails
// the archive.
std::shared_ptr<KeyedArchivable> KeyedUnarchiver::decodeObject(const char *key)
{
    if (!d->valid)
        return nullptr;
    const BinaryPlistReader::Ref node = d->field(key);
    if (node == BinaryPlistReader::npos)
        return nullptr;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return nullptr;
    return d->objectAt(uid);
}

// nullopt covers both a missing or null field and a failure; isValid tells them apart.
std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> KeyedUnarchiver::decodeObjectArray(
    const char *key)
{
    if (!d->valid)
        return std::nullopt;
    const BinaryPlistReader::Ref node = d->field(key);
    if (node == BinaryPlistReader::npos)
        return std::nullopt;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return std::nullopt;
    return d->objectArrayAt(uid);
}
