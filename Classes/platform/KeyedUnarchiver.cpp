/*
 * Reads a keyed archive lazily: the constructor checks the root layout, lists the "$objects" nodes
 * and gives each UID a slot, and nothing is decoded until a root key is asked for. valueAt,
 * objectAt and objectArrayAt decode a UID on first use and remember the result in its slot, so
 * shared entries decode once; a Busy slot catches cycles, depth caps nesting and charge caps how
 * many values are handed out in all. An object is built by the factory registered for its class,
 * which reads its fields back through decodeValue, decodeObject and decodeObjectArray from the
 * dictionary on top of current. The first failure clears valid and keeps its reason, and every
 * later call then returns nothing. The tables a decode needs are taken from a per-thread spare and
 * given back afterwards.
 */
#include "KeyedUnarchiver.h"

#include "BinaryPlistReader.h"
#include "KeyedArchivable.h"
#include "KeyedArchiveFormat.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <mutex>
#include <unordered_map>

using namespace KeyedArchiveFormat;

namespace {

// Class name to factory for the whole process; the mutex is needed because unarchivers on
// different threads look factories up at once.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<QString, KeyedUnarchiver::Factory> factories;
};

Registry &registry()
{
    // Never destroyed: records are read as long as the process runs.
    static Registry &instance = *new Registry;
    return instance;
}

KeyedUnarchiver::Factory factoryFor(const QString &name)
{
    // Hands back a copy of the factory, so it can be called after the lock is released; an unknown
    // name gives an empty Factory.
    Registry &r = registry();
    std::lock_guard guard(r.mutex);
    const auto it = r.factories.find(name);
    return it == r.factories.end() ? KeyedUnarchiver::Factory() : it->second;
}

} // namespace

struct KeyedUnarchiver::Private
{
    using Ref = BinaryPlistReader::Ref;
    using Type = BinaryPlistReader::Type;
    // ObjectArray: decoded once as an array of objects, whose entries are
    // Done; a value of the same UID is still Fresh.
    enum State : uint8_t { Fresh, Busy, Done, ObjectArray };

    // The UIDs of one archived list, on the shared stack of lists being
    // decoded (a list stays while its entries decode, and those push their
    // own lists above it); taken off again when it goes. Saves an
    // allocation for every record, dictionary and array decoded.
    class UidList
    {
    public:
        // The list starts at the current top of the stack; lists must end in the reverse order
        // they began, since the destructor cuts the stack back to this start.
        explicit UidList(std::vector<uint64_t> &stack)
            : m_stack(stack)
            , m_start(stack.size())
        { }
        ~UidList() { m_stack.resize(m_start); }
        UidList(const UidList &) = delete;
        UidList &operator=(const UidList &) = delete;

        size_t size() const { return m_size; }
        // Indexes relative to the start rather than by pointer, because pushes by nested lists may
        // move the stack's storage.
        uint64_t operator[](size_t index) const { return m_stack[m_start + index]; }
        // Only valid while this list is the topmost one on the stack; uidList fills a list
        // completely before anything above it begins.
        void append(uint64_t uid)
        {
            m_stack.push_back(uid);
            ++m_size;
        }

    private:
        std::vector<uint64_t> &m_stack;
        size_t m_start;
        size_t m_size = 0;
    };

    // What a class description names, worked out once per description.
    struct ClassInfo
    {
        // The "$classname", used for error texts.
        QString name;
        ValueClass valueClass = ValueClass::None;
        // Empty when a value class matched or no factory is registered under any name of the
        // chain.
        KeyedUnarchiver::Factory factory;
    };

    // What the archive's object with one UID decoded to.
    struct Slot
    {
        // Set for value-class and plain entries; empty for objects.
        QVariant value;
        // Set only when the entry decoded to an object.
        std::shared_ptr<KeyedArchivable> object;
        // Values within it, counted again every time another owner reaches
        // it.
        uint64_t weight = 0;
        State state = Fresh;
    };

    // The tables of one decode, kept for the thread's next one: a decode
    // then allocates nothing in proportion to the archive but what it hands
    // out, and the allocator is spared a large request (and the sweep of
    // its free lists that comes with it) per archive. Tables of a larger
    // archive go with it.
    struct Tables
    {
        std::vector<Ref> objects; // index = UID
        // One slot per UID, sized once in the constructor and never resized during a decode.
        std::vector<Slot> slots;
        std::vector<uint64_t> uidStack;
        // Filled by each uidList call, so its contents are only good until the next one.
        std::vector<Ref> entries;
    };
    // 65536 slots; tables of an archive with more are freed with it instead of kept.
    static constexpr size_t kKeptSlots = 1 << 16;
    static Tables &spareTables()
    {
        // One spare per thread, so unarchivers on different threads never share tables.
        thread_local Tables spare;
        return spare;
    }

    // std::exchange leaves an empty spare behind; the reference members are declared after tables,
    // so they bind to vectors already moved in, and reordering those members would break that.
    explicit Private(const QByteArray &data)
        : reader(data)
        // A decode inside a decode on the same thread finds none spare.
        , tables(std::exchange(spareTables(), Tables()))
        , objects(tables.objects)
        , slots(tables.slots)
        , uidStack(tables.uidStack)
        , entries(tables.entries)
    { }

    ~Private()
    {
        // Tables of a large archive are not kept, so one big file does not pin its memory for the
        // rest of the thread.
        if (slots.size() > kKeptSlots)
            return;
        // What was handed out stays with its owners; the tables go back.
        slots.clear();
        objects.clear();
        uidStack.clear();
        spareTables() = std::move(tables);
    }

    // Set by the KeyedUnarchiver constructor right after this is built; factories receive it.
    KeyedUnarchiver *q = nullptr;
    BinaryPlistReader reader;
    Ref top = BinaryPlistReader::npos;
    Tables tables;
    std::vector<Ref> &objects;
    std::vector<Slot> &slots;
    std::vector<uint64_t> &uidStack;
    std::vector<Ref> &entries; // scratch of uidList
    // Values charged so far, including shared content counted once for each owner.
    uint64_t handedOut = 0;
    // Class UID to resolved class, so each description's chain and factory are worked out once per
    // decode.
    std::unordered_map<uint64_t, ClassInfo> classes;
    // The dictionaries of objects whose factories are running, innermost last.
    std::vector<Ref> current; // dictionaries of the objects being decoded
    QString error;
    // False until the constructor has checked the archive; once cleared it never comes back.
    bool valid = false;
    int depth = 0;

    void fail(const QString &reason)
    {
        // Only the first failure of a valid archive sets the reason; later ones keep it, and a
        // failure before validation sets one only if none was given.
        if (valid || error.isEmpty())
            error = reason;
        valid = false;
    }

    // The archive UID a field holds; false (and the archive failed) when it
    // is no UID or points outside the archive.
    bool uidOf(Ref field, uint64_t &uid)
    {
        // A missing field (npos) fails like any other non-UID.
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

    // Counts values handed out; false (and the archive failed) past the cap.
    bool charge(uint64_t count)
    {
        // A cap of 4,000,000 means the call that brings the total to 4,000,001 fails.
        handedOut += count;
        if (handedOut > kMaxDecodedValues) {
            fail(QStringLiteral("the archive holds more than %1 values").arg(kMaxDecodedValues));
            return false;
        }
        return true;
    }

    bool enter()
    {
        // On failure depth stays raised; nothing decodes afterwards, so it is never balanced.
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
    // The decoded value; a reference into the tables, valid while the
    // decode lasts (none on failure).
    const QVariant &valueAt(uint64_t uid);
    std::shared_ptr<KeyedArchivable> objectAt(uint64_t uid);
    std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> objectArrayAt(uint64_t uid);
    bool uidList(Ref dict, const char *key, UidList &uids);
    Ref field(const char *key) const
    {
        // Outside a factory call current is empty, so field lookups find nothing.
        return current.empty() ? BinaryPlistReader::npos : reader.dictValue(current.back(), key);
    }
};

// A value class anywhere in the chain wins over every factory: a registered class whose chain also
// names NSDictionary decodes as a plain dictionary.
const KeyedUnarchiver::Private::ClassInfo *KeyedUnarchiver::Private::classOf(Ref dict)
{
    uint64_t classUid = 0;
    if (!uidOf(reader.dictValue(dict, "$class"), classUid))
        return nullptr;
    const auto known = classes.find(classUid);
    if (known != classes.end())
        return &known->second;

    // uidOf has already checked the index against objects.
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
    for (uint64_t i = 0; i < count; ++i) {
        QString entry;
        // Entries of "$classes" that are not texts are skipped without failing.
        if (reader.string(reader.arrayEntry(list, i), entry))
            chain.append(entry);
    }
    ClassInfo result;
    result.name = name;
    for (const QString &entry : chain) {
        result.valueClass = valueClassFor(entry);
        if (result.valueClass != ValueClass::None)
            break;
    }
    if (result.valueClass == ValueClass::None) {
        for (const QString &entry : chain) {
            result.factory = factoryFor(entry);
            if (result.factory)
                break;
        }
    }
    return &classes.emplace(classUid, std::move(result)).first->second;
}

bool KeyedUnarchiver::Private::uidList(Ref dict, const char *key, UidList &uids)
{
    const Ref list = reader.dictValue(dict, key);
    if (list == BinaryPlistReader::npos || reader.type(list) != Type::Array
        || !reader.arrayEntries(list, entries)) {
        fail(QStringLiteral("%1 is missing").arg(QString::fromLatin1(key)));
        return false;
    }
    for (const Ref entry : entries) {
        uint64_t uid = 0;
        if (!uidOf(entry, uid))
            return false;
        uids.append(uid);
    }
    return true;
}

// A node of any other type, or one the reader cannot read, fails the archive.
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
        // Native plist dates must be finite and within 8e12 seconds of the epoch before being
        // turned into milliseconds.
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
    // The wrapped node must have exactly the expected type; a text under "NS.data" fails.
    if (node == BinaryPlistReader::npos || reader.type(node) != type) {
        fail(QStringLiteral("an archived %1 is missing").arg(QString::fromLatin1(key)));
        return QVariant();
    }
    return plainValue(node);
}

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
        // Seconds may be stored as a real or as an integer; the integer counts whole seconds.
        if (reader.real(time, seconds)) {
        } else if (reader.integer(time, whole)) {
            seconds = double(whole);
        } else {
            fail(QStringLiteral("a date object has no time"));
            return QVariant();
        }
        // Notes digits finer than a millisecond so that writing the date back keeps them.
        const std::optional<qint64> msecs = msecsOfArchiveSeconds(seconds);
        if (!msecs) {
            fail(QStringLiteral("a date is out of range"));
            return QVariant();
        }
        return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    }
    case ValueClass::Array: {
        // On the shared stack; it is cut back when this case returns.
        UidList uids(uidStack);
        if (!uidList(dict, "NS.objects", uids))
            return QVariant();
        QVariantList list;
        list.reserve(qsizetype(uids.size()));
        for (size_t i = 0; i < uids.size(); ++i) {
            // valueAt returns a reference into the slots; append copies it into the list.
            list.append(valueAt(uids[i]));
            if (!valid)
                return QVariant();
        }
        return list;
    }
    case ValueClass::Dictionary: {
        UidList keys(uidStack);
        if (!uidList(dict, "NS.keys", keys))
            return QVariant();
        // Stacked above keys, so both lists end when the case returns, values first.
        UidList values(uidStack);
        if (!uidList(dict, "NS.objects", values))
            return QVariant();
        if (keys.size() != values.size()) {
            fail(QStringLiteral("a dictionary has not as many keys as values"));
            return QVariant();
        }
        QVariantMap map;
        for (size_t i = 0; i < keys.size(); ++i) {
            const QVariant &key = valueAt(keys[i]);
            if (!valid)
                return QVariant();
            // Keys must decode to texts; the archiver writes only text keys.
            if (key.typeId() != QMetaType::QString) {
                fail(QStringLiteral("a dictionary key is not a text"));
                return QVariant();
            }
            const QVariant &entry = valueAt(values[i]);
            if (!valid)
                return QVariant();
            // Archives list keys in order as often as not; the hint makes
            // that case cheap.
            map.insert(map.cend(), key.toString(), entry);
        }
        return map;
    }
    // NSNull decodes to a null QVariant, the same as UID 0.
    case ValueClass::Null:
        return QVariant();
    case ValueClass::None:
        break;
    }
    // A class resolved to an object class or to nothing at all cannot stand where a value is
    // expected.
    fail(QStringLiteral("an object of class %1 where a value was expected").arg(info->name));
    return QVariant();
}

// UID 0 gives the null value without failing; on failure the shared static empty value is
// returned.
const QVariant &KeyedUnarchiver::Private::valueAt(uint64_t uid)
{
    static const QVariant none;
    if (!valid || uid == 0)
        return none;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return none;
    }
    // Held across the recursion below; this works because slots is never resized during a decode.
    Slot &slot = slots[uid];
    if (slot.state == Done)
        return charge(slot.weight) ? slot.value : none;
    if (slot.state == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return none;
    }
    const Ref node = objects[uid];
    const uint64_t before = handedOut;
    // The entry itself is charged before its content, which is charged by the nested calls.
    if (!charge(1))
        return none;
    QVariant result;
    if (reader.type(node) == Type::Dict) {
        if (!enter())
            return none;
        // Only dictionaries can refer onward, so only they are marked Busy; plain nodes cannot
        // start a cycle.
        slot.state = Busy;
        result = classedValue(node);
        --depth;
    } else {
        result = plainValue(node);
    }
    if (!valid)
        return none;
    slot.state = Done;
    slot.value = std::move(result);
    // Everything charged while this entry decoded, itself included.
    slot.weight = handedOut - before;
    return slot.value;
}

std::shared_ptr<KeyedArchivable> KeyedUnarchiver::Private::objectAt(uint64_t uid)
{
    if (!valid || uid == 0)
        return nullptr;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return nullptr;
    }
    // A slot decoded as a value has no object; it fails, yet the charge still runs.
    if (slots[uid].state == Done) {
        if (!slots[uid].object)
            fail(QStringLiteral("a value where an object was expected"));
        return charge(slots[uid].weight) ? slots[uid].object : nullptr;
    }
    if (slots[uid].state == Busy) {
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
    // No factory means either an unregistered class or a value class standing where an object is
    // expected; the error says which.
    if (!info->factory) {
        fail(info->valueClass == ValueClass::None ? QStringLiteral("unknown class %1").arg(info->name)
                                                  : QStringLiteral("a value where an object was expected"));
        return nullptr;
    }
    const uint64_t before = handedOut;
    if (!charge(1) || !enter())
        return nullptr;
    // Marked Busy and pushed on current before the factory runs, so the factory's decode calls
    // read this dictionary and a reference back to it is a cycle.
    slots[uid].state = Busy;
    current.push_back(node);
    // The factory may call fail on the unarchiver; a failure is checked after it returns.
    std::shared_ptr<KeyedArchivable> object = info->factory(*q);
    current.pop_back();
    --depth;
    // A factory that returns null without having failed still fails the archive, naming the class.
    if (!object && valid)
        fail(QStringLiteral("an object of class %1 could not be decoded").arg(info->name));
    if (!valid)
        return nullptr;
    // Indexed again, as the factory's nested decodes ran in between.
    Slot &slot = slots[uid];
    slot.state = Done;
    slot.object = object;
    slot.weight = handedOut - before;
    return object;
}

std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> KeyedUnarchiver::Private::objectArrayAt(
    uint64_t uid)
{
    if (!valid || uid == 0)
        return std::nullopt;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return std::nullopt;
    }
    if (slots[uid].state == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return std::nullopt;
    }
    // A shared array is decoded once; each further owner gets the same
    // objects again (decoded already) and pays for its whole content.
    const bool again = slots[uid].state == ObjectArray;
    const Ref node = objects[uid];
    // Only a dictionary can be an archived array; for other nodes info stays null and the check
    // below fails.
    const ClassInfo *info = reader.type(node) == Type::Dict ? classOf(node) : nullptr;
    if (!valid)
        return std::nullopt;
    if (!info || info->valueClass != ValueClass::Array) {
        fail(QStringLiteral("an array of objects is not an archived array"));
        return std::nullopt;
    }
    UidList uids(uidStack);
    if (!uidList(node, "NS.objects", uids) || !enter())
        return std::nullopt;
    // Busy while its entries decode, so an array inside itself is a cycle.
    const State before = slots[uid].state;
    // Only the array itself is charged here; each entry is charged by objectAt, in full when it
    // was decoded before.
    if (!charge(1))
        return std::nullopt;
    slots[uid].state = Busy;
    std::vector<std::shared_ptr<KeyedArchivable>> result;
    result.reserve(uids.size());
    for (size_t i = 0; i < uids.size(); ++i) {
        const uint64_t entry = uids[i];
        // "$null" entries are skipped, so the result can be shorter than the archived list.
        if (entry == 0)
            continue;
        auto object = objectAt(entry);
        if (!valid)
            break;
        result.push_back(std::move(object));
    }
    --depth;
    if (!valid)
        return std::nullopt;
    // Fresh or ObjectArray becomes ObjectArray; Done stays Done, so a later objectAt or valueAt on
    // the same UID sees the value it held before.
    slots[uid].state = again || before == Fresh ? ObjectArray : before;
    return result;
}

KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data)
    : d(std::make_unique<Private>(data))
{
    d->q = this;
    const BinaryPlistReader &reader = d->reader;
    const BinaryPlistReader::Ref root = reader.top();
    // Each failed check sets the reason directly and returns with valid still false, so every
    // later call returns nothing.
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
    // One unreadable entry fails the whole archive before any decode starts.
    for (BinaryPlistReader::Ref object : d->objects) {
        if (object == BinaryPlistReader::npos) {
            d->error = QStringLiteral("damaged object list");
            return;
        }
    }
    const size_t count = d->objects.size();
    // One slot per UID, all Fresh; the only sizing of slots during this decode.
    d->slots.resize(count);
    d->valid = true;
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// A second registration under the same name replaces the first; always returns true.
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

std::shared_ptr<KeyedArchivable> KeyedUnarchiver::decodeRootObject(const char *key)
{
    if (!d->valid)
        return nullptr;
    uint64_t uid = 0;
    // A missing key or a non-UID in "$top" fails the archive.
    if (!d->uidOf(d->reader.dictValue(d->top, key), uid))
        return nullptr;
    auto object = d->objectAt(uid);
    // objectAt may already have handed out a null; the check also covers an object decoded before
    // a later failure.
    return d->valid ? object : nullptr;
}

QVariant KeyedUnarchiver::decodeRootValue(const char *key)
{
    if (!d->valid)
        return QVariant();
    uint64_t uid = 0;
    if (!d->uidOf(d->reader.dictValue(d->top, key), uid))
        return QVariant();
    // Copied out of the tables, since the reference valueAt returns is only good while the decode
    // lasts.
    QVariant value = d->valueAt(uid);
    return d->valid ? value : QVariant();
}

bool KeyedUnarchiver::containsKey(const char *key) const
{
    // Only meaningful inside a factory; with no object being decoded, every key is reported
    // missing.
    return d->field(key) != BinaryPlistReader::npos;
}

bool KeyedUnarchiver::isNull(const char *key) const
{
    const BinaryPlistReader::Ref node = d->field(key);
    uint64_t uid = 0;
    // A missing field or a UID 0 counts as null; an inline scalar is not null.
    return node == BinaryPlistReader::npos || (d->reader.uid(node, uid) && uid == 0);
}

QVariant KeyedUnarchiver::decodeValue(const char *key)
{
    if (!d->valid)
        return QVariant();
    const BinaryPlistReader::Ref node = d->field(key);
    // A missing field gives a null value without failing the archive.
    if (node == BinaryPlistReader::npos)
        return QVariant();
    // Scalars the platform encodes inline (integers, booleans, reals, bytes)
    // sit in the object's own dictionary; everything else is a reference.
    switch (d->reader.type(node)) {
    case BinaryPlistReader::Type::Uid: {
        uint64_t uid = 0;
        if (!d->uidOf(node, uid))
            return QVariant();
        // A UID of 0 gives the null value without failing.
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

std::shared_ptr<KeyedArchivable> KeyedUnarchiver::decodeObject(const char *key)
{
    if (!d->valid)
        return nullptr;
    const BinaryPlistReader::Ref node = d->field(key);
    // A missing field or UID 0 gives null without failing; callers tell that apart from a failure
    // through isValid.
    if (node == BinaryPlistReader::npos)
        return nullptr;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return nullptr;
    return d->objectAt(uid);
}

std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> KeyedUnarchiver::decodeObjectArray(
    const char *key)
{
    if (!d->valid)
        return std::nullopt;
    const BinaryPlistReader::Ref node = d->field(key);
    // A missing field or UID 0 gives no array without failing the archive.
    if (node == BinaryPlistReader::npos)
        return std::nullopt;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return std::nullopt;
    return d->objectArrayAt(uid);
}
