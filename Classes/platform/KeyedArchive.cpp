#include "KeyedArchive.h"

#include "BinaryPlistCheck.h"
#include "Console.h"

#include <QDateTime>
#include <QHash>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

constexpr uint64_t kArchiveVersion = 100000;
// Seconds between 1970-01-01 and the archive epoch 2001-01-01 (UTC).
constexpr double kReferenceDateOffset = 978307200.0;
// Nesting the decoder follows before it gives up; far deeper than any real
// record tree, far shallower than the stack allows.
constexpr int kMaxDepth = 256;

enum class ValueClass { None, String, Data, Date, Array, Dictionary, Null };

ValueClass valueClassFor(const char *name)
{
    static const std::unordered_map<std::string, ValueClass> table = {
        { "NSString", ValueClass::String },
        { "NSMutableString", ValueClass::String },
        { "NSData", ValueClass::Data },
        { "NSMutableData", ValueClass::Data },
        { "NSDate", ValueClass::Date },
        { "NSArray", ValueClass::Array },
        { "NSMutableArray", ValueClass::Array },
        { "NSDictionary", ValueClass::Dictionary },
        { "NSMutableDictionary", ValueClass::Dictionary },
        { "NSNull", ValueClass::Null },
    };
    const auto it = table.find(name);
    return it == table.end() ? ValueClass::None : it->second;
}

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

KeyedUnarchiver::Factory factoryFor(const QString &name)
{
    Registry &r = registry();
    std::lock_guard guard(r.mutex);
    const auto it = r.factories.find(name);
    return it == r.factories.end() ? KeyedUnarchiver::Factory() : it->second;
}

plist_t newUtf8String(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return plist_new_string(utf8.constData());
}

} // namespace

// Encoding

struct KeyedArchiver::Private
{
    std::vector<plist_t> objects; // index = UID; 0 is "$null"
    QHash<QString, uint64_t> strings;
    QHash<QString, uint64_t> classes;
    std::unordered_map<const KeyedArchivable *, uint64_t> objectUids;
    std::unordered_map<qint64, uint64_t> integers;
    uint64_t boolUids[2] = { 0, 0 };
    std::vector<plist_t> current; // dictionaries of the objects being encoded
    plist_t top = nullptr;
    bool finished = false;

    uint64_t append(plist_t node)
    {
        objects.push_back(node);
        return objects.size() - 1;
    }

    uint64_t string(const QString &text)
    {
        const auto it = strings.constFind(text);
        if (it != strings.constEnd())
            return *it;
        const uint64_t uid = append(newUtf8String(text));
        strings.insert(text, uid);
        return uid;
    }

    uint64_t classReference(const QStringList &chain)
    {
        const QString &name = chain.first();
        const auto it = classes.constFind(name);
        if (it != classes.constEnd())
            return *it;
        plist_t dict = plist_new_dict();
        plist_t list = plist_new_array();
        for (const QString &entry : chain)
            plist_array_append_item(list, newUtf8String(entry));
        plist_dict_set_item(dict, "$classes", list);
        plist_dict_set_item(dict, "$classname", newUtf8String(name));
        const uint64_t uid = append(dict);
        classes.insert(name, uid);
        return uid;
    }

    // A dictionary object of a value class, with its "$class" already set.
    plist_t classed(const QStringList &chain)
    {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_uid(classReference(chain)));
        return dict;
    }

    uint64_t value(const QVariant &value, Form form);
};

uint64_t KeyedArchiver::Private::value(const QVariant &value, Form form)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QString: {
        if (form == Form::Immutable)
            return string(value.toString());
        const uint64_t uid = append(nullptr);
        plist_t dict = classed(stringClasses(form));
        plist_dict_set_item(dict, "NS.string", newUtf8String(value.toString()));
        objects[uid] = dict;
        return uid;
    }
    case QMetaType::Bool: {
        const bool flag = value.toBool();
        uint64_t &uid = boolUids[flag ? 1 : 0];
        if (uid == 0)
            uid = append(plist_new_bool(flag));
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
        const qint64 number = value.toLongLong();
        const auto it = integers.find(number);
        if (it != integers.end())
            return it->second;
        const uint64_t uid = append(plist_new_uint(static_cast<uint64_t>(number)));
        integers.emplace(number, uid);
        return uid;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return append(plist_new_real(value.toDouble()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return 0;
        const uint64_t uid = append(nullptr);
        plist_t dict = classed(dateClasses());
        plist_dict_set_item(dict, "NS.time",
            plist_new_real(double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset));
        objects[uid] = dict;
        return uid;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        plist_t data = plist_new_data(bytes.constData(), uint64_t(bytes.size()));
        if (form == Form::Immutable)
            return append(data);
        const uint64_t uid = append(nullptr);
        plist_t dict = classed(dataClasses());
        plist_dict_set_item(dict, "NS.data", data);
        objects[uid] = dict;
        return uid;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        const uint64_t uid = append(nullptr);
        plist_t refs = plist_new_array();
        for (const QVariant &entry : list)
            plist_array_append_item(refs, plist_new_uid(this->value(entry, Form::Immutable)));
        plist_t dict = classed(arrayClasses(form));
        plist_dict_set_item(dict, "NS.objects", refs);
        objects[uid] = dict;
        return uid;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const uint64_t uid = append(nullptr);
        plist_t keys = plist_new_array();
        plist_t refs = plist_new_array();
        auto add = [&](const QString &key, const QVariant &entry) {
            plist_array_append_item(keys, plist_new_uid(string(key)));
            plist_array_append_item(refs, plist_new_uid(this->value(entry, Form::Immutable)));
        };
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                add(it.key(), it.value());
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                add(it.key(), it.value());
        }
        plist_t dict = classed(dictionaryClasses(form));
        plist_dict_set_item(dict, "NS.keys", keys);
        plist_dict_set_item(dict, "NS.objects", refs);
        objects[uid] = dict;
        return uid;
    }
    default:
        Console::log(QStringLiteral("KeyedArchiver: a value of type %1 cannot be archived; written as none")
                         .arg(QString::fromLatin1(value.typeName())));
        return 0;
    }
}

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<Private>())
{
    d->objects.reserve(64);
    d->append(plist_new_string("$null"));
    d->top = plist_new_dict();
}

KeyedArchiver::~KeyedArchiver()
{
    if (d->finished)
        return;
    for (plist_t node : d->objects) {
        if (node)
            plist_free(node);
    }
    plist_free(d->top);
}

void KeyedArchiver::encodeRootObject(const char *key, const KeyedArchivable *object)
{
    if (d->finished)
        return;
    plist_dict_set_item(d->top, key, plist_new_uid(reference(object)));
}

void KeyedArchiver::encodeRootValue(const char *key, const QVariant &value, Form form)
{
    if (d->finished)
        return;
    plist_dict_set_item(d->top, key, plist_new_uid(d->value(value, form)));
}

QByteArray KeyedArchiver::finish()
{
    if (d->finished)
        return QByteArray();
    d->finished = true;
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root, "$top", d->top);
    plist_t objects = plist_new_array();
    for (plist_t node : d->objects)
        plist_array_append_item(objects, node ? node : plist_new_string("$null"));
    plist_dict_set_item(root, "$objects", objects);
    d->objects.clear();
    d->top = nullptr;

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    if (!bytes)
        return QByteArray();
    QByteArray result(bytes, qsizetype(length));
    free(bytes);
    return result;
}

void KeyedArchiver::encodeValue(const char *key, const QVariant &value, Form form)
{
    if (d->current.empty())
        return;
    const uint64_t uid = d->value(value, form);
    plist_dict_set_item(d->current.back(), key, plist_new_uid(uid));
}

void KeyedArchiver::encodeObject(const char *key, const KeyedArchivable *object)
{
    if (d->current.empty())
        return;
    const uint64_t uid = reference(object);
    plist_dict_set_item(d->current.back(), key, plist_new_uid(uid));
}

uint64_t KeyedArchiver::reference(const KeyedArchivable *object)
{
    if (!object || d->finished)
        return 0;
    const auto it = d->objectUids.find(object);
    if (it != d->objectUids.end())
        return it->second;
    // The UID is taken before the fields, as the platform does, so an object
    // that refers back to itself gets its own UID.
    const uint64_t uid = d->append(nullptr);
    d->objectUids.emplace(object, uid);
    plist_t dict = plist_new_dict();
    d->current.push_back(dict);
    object->encodeWithArchiver(*this);
    d->current.pop_back();
    QStringList chain = object->archiveClasses();
    if (chain.isEmpty())
        chain = { QStringLiteral("NSObject") };
    plist_dict_set_item(dict, "$class", plist_new_uid(d->classReference(chain)));
    d->objects[uid] = dict;
    return uid;
}

void KeyedArchiver::encodeReferenceArray(const char *key, const std::vector<uint64_t> &uids, Form form)
{
    if (d->current.empty())
        return;
    plist_t refs = plist_new_array();
    for (uint64_t uid : uids)
        plist_array_append_item(refs, plist_new_uid(uid));
    plist_t dict = d->classed(arrayClasses(form));
    plist_dict_set_item(dict, "NS.objects", refs);
    const uint64_t uid = d->append(dict);
    plist_dict_set_item(d->current.back(), key, plist_new_uid(uid));
}

// Decoding

struct KeyedUnarchiver::Private
{
    enum State : uint8_t { Fresh, Busy, Done };

    KeyedUnarchiver *q = nullptr;
    plist_t root = nullptr;
    plist_t top = nullptr;
    std::vector<plist_t> objects;
    std::vector<State> states;
    std::vector<std::shared_ptr<KeyedArchivable>> decodedObjects;
    std::vector<QVariant> decodedValues;
    std::vector<plist_t> current;
    QString error;
    bool valid = false;
    int depth = 0;

    void fail(const QString &reason)
    {
        if (valid || error.isEmpty())
            error = reason;
        valid = false;
    }

    // The UID a field holds; false (and the archive failed) otherwise.
    bool uidOf(plist_t node, uint64_t &uid)
    {
        if (!node || plist_get_node_type(node) != PLIST_UID) {
            fail(QStringLiteral("a reference is not a UID"));
            return false;
        }
        plist_get_uid_val(node, &uid);
        if (uid >= objects.size()) {
            fail(QStringLiteral("a UID points outside the archive"));
            return false;
        }
        return true;
    }

    // The class name chain of an archived object: "$classname" first, then
    // "$classes". Empty (and the archive failed) when it is missing.
    std::vector<const char *> classChain(plist_t dict);

    ValueClass valueClassOf(const std::vector<const char *> &chain)
    {
        for (const char *name : chain) {
            const ValueClass kind = valueClassFor(name);
            if (kind != ValueClass::None)
                return kind;
        }
        return ValueClass::None;
    }

    QVariant valueAt(uint64_t uid);
    QVariant plainValue(plist_t node);
    QVariant classedValue(plist_t dict);
    // The plain value a string or data object wraps.
    QVariant wrappedValue(plist_t dict, const char *key, plist_type type);
    std::shared_ptr<KeyedArchivable> objectAt(uint64_t uid);
    std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> objectArrayAt(uint64_t uid);
    bool uidList(plist_t dict, const char *key, std::vector<uint64_t> &uids);
};

std::vector<const char *> KeyedUnarchiver::Private::classChain(plist_t dict)
{
    std::vector<const char *> chain;
    uint64_t classUid = 0;
    if (!uidOf(plist_dict_get_item(dict, "$class"), classUid))
        return chain;
    plist_t info = objects[classUid];
    if (plist_get_node_type(info) != PLIST_DICT) {
        fail(QStringLiteral("a class description is not a dictionary"));
        return chain;
    }
    plist_t name = plist_dict_get_item(info, "$classname");
    if (!name || plist_get_node_type(name) != PLIST_STRING) {
        fail(QStringLiteral("a class description has no name"));
        return chain;
    }
    uint64_t length = 0;
    chain.push_back(plist_get_string_ptr(name, &length));
    plist_t classes = plist_dict_get_item(info, "$classes");
    if (classes && plist_get_node_type(classes) == PLIST_ARRAY) {
        const uint32_t count = plist_array_get_size(classes);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t entry = plist_array_get_item(classes, i);
            if (entry && plist_get_node_type(entry) == PLIST_STRING)
                chain.push_back(plist_get_string_ptr(entry, &length));
        }
    }
    return chain;
}

bool KeyedUnarchiver::Private::uidList(plist_t dict, const char *key, std::vector<uint64_t> &uids)
{
    plist_t list = plist_dict_get_item(dict, key);
    if (!list || plist_get_node_type(list) != PLIST_ARRAY) {
        fail(QStringLiteral("%1 is missing").arg(QString::fromLatin1(key)));
        return false;
    }
    const uint32_t count = plist_array_get_size(list);
    uids.reserve(count);
    plist_array_iter iter = nullptr;
    plist_array_new_iter(list, &iter);
    plist_t entry = nullptr;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        plist_array_next_item(list, iter, &entry);
        uint64_t uid = 0;
        ok = uidOf(entry, uid);
        if (ok)
            uids.push_back(uid);
    }
    free(iter);
    return ok;
}

QVariant KeyedUnarchiver::Private::plainValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return bool(flag);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return qint64(number);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return number;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 msecs = (qint64(sec) + qint64(kReferenceDateOffset)) * 1000 + usec / 1000;
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    default:
        fail(QStringLiteral("an archived value has an unexpected type"));
        return QVariant();
    }
}

QVariant KeyedUnarchiver::Private::wrappedValue(plist_t dict, const char *key, plist_type type)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != type) {
        fail(QStringLiteral("an archived %1 is missing").arg(QString::fromLatin1(key)));
        return QVariant();
    }
    return plainValue(node);
}

QVariant KeyedUnarchiver::Private::classedValue(plist_t dict)
{
    const std::vector<const char *> chain = classChain(dict);
    if (!valid)
        return QVariant();
    switch (valueClassOf(chain)) {
    case ValueClass::String:
        return wrappedValue(dict, "NS.string", PLIST_STRING);
    case ValueClass::Data:
        return wrappedValue(dict, "NS.data", PLIST_DATA);
    case ValueClass::Date: {
        plist_t time = plist_dict_get_item(dict, "NS.time");
        double seconds = 0;
        if (time && plist_get_node_type(time) == PLIST_REAL) {
            plist_get_real_val(time, &seconds);
        } else if (time && plist_get_node_type(time) == PLIST_UINT) {
            uint64_t whole = 0;
            plist_get_uint_val(time, &whole);
            seconds = double(qint64(whole));
        } else {
            fail(QStringLiteral("a date object has no time"));
            return QVariant();
        }
        const double msecs = std::round((seconds + kReferenceDateOffset) * 1000.0);
        // Dates beyond what QDateTime holds are damage, not dates.
        if (!std::isfinite(msecs) || std::fabs(msecs) > 8.0e15) {
            fail(QStringLiteral("a date is out of range"));
            return QVariant();
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
    }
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
    case ValueClass::Dictionary: {
        std::vector<uint64_t> keys;
        std::vector<uint64_t> values;
        if (!uidList(dict, "NS.keys", keys) || !uidList(dict, "NS.objects", values))
            return QVariant();
        if (keys.size() != values.size()) {
            fail(QStringLiteral("a dictionary has as many keys as values"));
            return QVariant();
        }
        QVariantMap map;
        for (size_t i = 0; i < keys.size(); ++i) {
            const QVariant key = valueAt(keys[i]);
            if (!valid)
                return QVariant();
            if (key.typeId() != QMetaType::QString) {
                fail(QStringLiteral("a dictionary key is not a text"));
                return QVariant();
            }
            QVariant entry = valueAt(values[i]);
            if (!valid)
                return QVariant();
            map.insert(key.toString(), std::move(entry));
        }
        return map;
    }
    case ValueClass::Null:
        return QVariant();
    case ValueClass::None:
        break;
    }
    fail(QStringLiteral("an object of class %1 where a value was expected")
             .arg(QString::fromUtf8(chain.empty() ? "?" : chain.front())));
    return QVariant();
}

QVariant KeyedUnarchiver::Private::valueAt(uint64_t uid)
{
    if (!valid || uid == 0)
        return QVariant();
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return QVariant();
    }
    if (states[uid] == Done)
        return decodedValues[uid];
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return QVariant();
    }
    plist_t node = objects[uid];
    const plist_type type = plist_get_node_type(node);
    QVariant result;
    if (type == PLIST_DICT) {
        if (++depth > kMaxDepth) {
            fail(QStringLiteral("the archive nests too deeply"));
            return QVariant();
        }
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

std::shared_ptr<KeyedArchivable> KeyedUnarchiver::Private::objectAt(uint64_t uid)
{
    if (!valid || uid == 0)
        return nullptr;
    if (uid >= objects.size()) {
        fail(QStringLiteral("a UID points outside the archive"));
        return nullptr;
    }
    if (states[uid] == Done) {
        if (!decodedObjects[uid])
            fail(QStringLiteral("a value where an object was expected"));
        return decodedObjects[uid];
    }
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return nullptr;
    }
    plist_t node = objects[uid];
    if (plist_get_node_type(node) != PLIST_DICT) {
        fail(QStringLiteral("a value where an object was expected"));
        return nullptr;
    }
    const std::vector<const char *> chain = classChain(node);
    if (!valid)
        return nullptr;
    KeyedUnarchiver::Factory factory;
    for (const char *name : chain) {
        factory = factoryFor(QString::fromUtf8(name));
        if (factory)
            break;
    }
    if (!factory) {
        fail(QStringLiteral("unknown class %1").arg(QString::fromUtf8(chain.front())));
        return nullptr;
    }
    if (++depth > kMaxDepth) {
        fail(QStringLiteral("the archive nests too deeply"));
        return nullptr;
    }
    states[uid] = Busy;
    current.push_back(node);
    std::shared_ptr<KeyedArchivable> object = factory(*q);
    current.pop_back();
    --depth;
    if (!object && valid)
        fail(QStringLiteral("an object of class %1 could not be decoded")
                 .arg(QString::fromUtf8(chain.front())));
    if (!valid)
        return nullptr;
    states[uid] = Done;
    decodedObjects[uid] = object;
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
    if (states[uid] == Busy) {
        fail(QStringLiteral("the archive refers to itself in a cycle"));
        return std::nullopt;
    }
    plist_t node = objects[uid];
    if (plist_get_node_type(node) != PLIST_DICT) {
        fail(QStringLiteral("an array of objects is not an archived array"));
        return std::nullopt;
    }
    const std::vector<const char *> chain = classChain(node);
    if (!valid)
        return std::nullopt;
    if (valueClassOf(chain) != ValueClass::Array) {
        fail(QStringLiteral("an array of objects is not an archived array"));
        return std::nullopt;
    }
    std::vector<uint64_t> uids;
    if (!uidList(node, "NS.objects", uids))
        return std::nullopt;
    if (++depth > kMaxDepth) {
        fail(QStringLiteral("the archive nests too deeply"));
        return std::nullopt;
    }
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
    states[uid] = before;
    --depth;
    if (!valid)
        return std::nullopt;
    return result;
}

KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data)
    : d(std::make_unique<Private>())
{
    d->q = this;
    // libplist follows nesting by recursion without a limit, so the shape of
    // the file is checked first.
    QString problem;
    if (!BinaryPlistCheck::isSafe(data, kMaxDepth * 4, &problem)) {
        d->error = problem;
        return;
    }
    plist_from_bin(data.constData(), uint32_t(data.size()), &d->root);
    if (!d->root || plist_get_node_type(d->root) != PLIST_DICT) {
        d->error = QStringLiteral("not a property list");
        return;
    }
    plist_t archiver = plist_dict_get_item(d->root, "$archiver");
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING
        || plist_string_val_compare(archiver, "NSKeyedArchiver") != 0) {
        d->error = QStringLiteral("not a keyed archive");
        return;
    }
    d->top = plist_dict_get_item(d->root, "$top");
    plist_t objects = plist_dict_get_item(d->root, "$objects");
    if (!d->top || plist_get_node_type(d->top) != PLIST_DICT || !objects
        || plist_get_node_type(objects) != PLIST_ARRAY) {
        d->error = QStringLiteral("a keyed archive without $top or $objects");
        return;
    }
    const uint32_t count = plist_array_get_size(objects);
    d->objects.reserve(count);
    plist_array_iter iter = nullptr;
    plist_array_new_iter(objects, &iter);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t node = nullptr;
        plist_array_next_item(objects, iter, &node);
        if (!node)
            break;
        d->objects.push_back(node);
    }
    free(iter);
    if (d->objects.size() != count) {
        d->error = QStringLiteral("damaged object list");
        return;
    }
    d->states.assign(count, Private::Fresh);
    d->decodedObjects.resize(count);
    d->decodedValues.resize(count);
    d->valid = true;
}

KeyedUnarchiver::~KeyedUnarchiver()
{
    if (d->root)
        plist_free(d->root);
}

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
    if (!d->uidOf(plist_dict_get_item(d->top, key), uid))
        return nullptr;
    auto object = d->objectAt(uid);
    return d->valid ? object : nullptr;
}

QVariant KeyedUnarchiver::decodeRootValue(const char *key)
{
    if (!d->valid)
        return QVariant();
    uint64_t uid = 0;
    if (!d->uidOf(plist_dict_get_item(d->top, key), uid))
        return QVariant();
    QVariant value = d->valueAt(uid);
    return d->valid ? value : QVariant();
}

bool KeyedUnarchiver::containsKey(const char *key) const
{
    return !d->current.empty() && plist_dict_get_item(d->current.back(), key) != nullptr;
}

bool KeyedUnarchiver::isNull(const char *key) const
{
    if (d->current.empty())
        return true;
    plist_t node = plist_dict_get_item(d->current.back(), key);
    return !node || (plist_get_node_type(node) == PLIST_UID && plist_uid_val_compare(node, 0) == 0);
}

QVariant KeyedUnarchiver::decodeValue(const char *key)
{
    if (!d->valid || d->current.empty())
        return QVariant();
    plist_t node = plist_dict_get_item(d->current.back(), key);
    if (!node)
        return QVariant();
    // Scalars the platform encodes inline (integers, booleans, reals, bytes)
    // sit in the object's own dictionary; everything else is a reference.
    if (plist_get_node_type(node) != PLIST_UID) {
        if (plist_get_node_type(node) == PLIST_DICT || plist_get_node_type(node) == PLIST_ARRAY) {
            d->fail(QStringLiteral("a field holds a container instead of a reference"));
            return QVariant();
        }
        return d->plainValue(node);
    }
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return QVariant();
    return d->valueAt(uid);
}

std::shared_ptr<KeyedArchivable> KeyedUnarchiver::decodeObject(const char *key)
{
    if (!d->valid || d->current.empty())
        return nullptr;
    plist_t node = plist_dict_get_item(d->current.back(), key);
    if (!node)
        return nullptr;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return nullptr;
    return d->objectAt(uid);
}

std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> KeyedUnarchiver::decodeObjectArray(
    const char *key)
{
    if (!d->valid || d->current.empty())
        return std::nullopt;
    plist_t node = plist_dict_get_item(d->current.back(), key);
    if (!node)
        return std::nullopt;
    uint64_t uid = 0;
    if (!d->uidOf(node, uid))
        return std::nullopt;
    return d->objectArrayAt(uid);
}
