/*
 * Builds a keyed archive by adding every node to a BinaryPlistWriter and keeping, in objects, the
 * writer reference of each "$objects" entry, so a UID is simply an index into that vector. Texts,
 * integers, booleans and class descriptions are looked up in maps before they are written, and
 * archivable objects are looked up by pointer, so a repeated one is written once and shared. An
 * object writes its fields through encodeValue, encodeObject and encodeObjectArray into the frame
 * that reference() opens for it, while its UID is already reserved. finish() wraps "$top" and
 * "$objects" into the root dictionary once; after it, root calls do nothing and a second finish
 * returns an empty array.
 */
#include "KeyedArchiver.h"

#include "BinaryPlistWriter.h"
#include "Console.h"
#include "ExactDateTable.h"
#include "FastStringHash.h"
#include "KeyedArchivable.h"
#include "KeyedArchiveFormat.h"

#include <QDateTime>
#include <QHash>

#include <unordered_map>

using namespace KeyedArchiveFormat;

// Everything one archive accumulates; the writer owns every node, and the vectors and maps hold
// only references into it or UIDs.
struct KeyedArchiver::Private
{
    using Ref = BinaryPlistWriter::Ref;
    // Placeholder for a UID reserved before its content is known; list, map and reference each
    // overwrite it before they return.
    static constexpr Ref kPending = UINT32_MAX;

    // One object's fields as parallel vectors: keys[i] is the name and values[i] the UID node of
    // the same field.
    struct Frame
    {
        std::vector<Ref> keys;
        std::vector<Ref> values;
    };

    BinaryPlistWriter writer;
    // Slot 0 is written by the constructor, so UID 0 always means "$null" and the encoders return
    // 0 for anything absent.
    std::vector<Ref> objects; // index = UID; 0 is "$null"
    // Text to UID, so equal texts share one "$objects" entry wherever they occur.
    std::unordered_map<QString, uint64_t, FastStringHash> strings;
    // Keyed by the first name of a chain only: a second chain with the same first name reuses the
    // description written for the first.
    std::unordered_map<QString, uint64_t, FastStringHash> classes;
    // Identity by address: the same object reached through several owners gets one UID.
    std::unordered_map<const KeyedArchivable *, uint64_t> objectUids;
    // Every integer type is keyed by its qint64 value, so 7 as int and 7 as qint64 share one
    // entry.
    std::unordered_map<qint64, uint64_t> integers;
    // 0 marks "not written yet", which cannot clash with a real entry because UID 0 is "$null".
    uint64_t boolUids[2] = { 0, 0 };
    // Fields of the objects being encoded, innermost last; frames are kept
    // for reuse, depth says how many are in use.
    std::vector<Frame> frames;
    size_t depth = 0;
    // The fields of "$top"; kept apart from frames, so root calls work at depth 0.
    Frame top;
    bool finished = false;

    // The new entry's index is its UID: the first append after "$null" returns 1.
    uint64_t append(Ref ref)
    {
        objects.push_back(ref);
        return objects.size() - 1;
    }

    // A plist UID node pointing at the "$objects" entry with that index.
    Ref uid(uint64_t value) { return writer.addUid(value); }

    uint64_t string(const QString &text)
    {
        // One hash lookup: the placeholder 0 is replaced only when the text was not there yet.
        const auto [it, added] = strings.try_emplace(text, 0);
        if (added)
            it->second = append(writer.addString(text));
        return it->second;
    }

    // The description's "$classname" is the first name and "$classes" lists the whole chain; the
    // mutable array chain gives {"$classes": ["NSMutableArray", "NSArray", "NSObject"],
    // "$classname": "NSMutableArray"}.
    uint64_t classReference(const QStringList &chain)
    {
        const QString &name = chain.first();
        const auto it = classes.find(name);
        if (it != classes.end())
            return it->second;
        std::vector<Ref> names;
        names.reserve(size_t(chain.size()));
        for (const QString &entry : chain)
            names.push_back(writer.addString(entry));
        const Ref keys[] = { writer.addString("$classes"), writer.addString("$classname") };
        const Ref values[] = { writer.addArray(names), writer.addString(name) };
        const uint64_t uid = append(writer.addDict(keys, values));
        classes.emplace(name, uid);
        return uid;
    }

    // A value-class object: "$class" and one field.
    uint64_t classed(const QStringList &chain, const char *key, Ref value)
    {
        const Ref keys[] = { writer.addString("$class"), writer.addString(key) };
        const Ref values[] = { uid(classReference(chain)), value };
        return append(writer.addDict(keys, values));
    }

    // Reuses the storage of the frame last used at this depth and empties it, so nested objects
    // allocate only when the nesting is deeper than ever before.
    Frame &beginFrame()
    {
        if (frames.size() <= depth)
            frames.emplace_back();
        Frame &frame = frames[depth++];
        frame.keys.clear();
        frame.values.clear();
        return frame;
    }

    void setField(Frame &frame, const char *key, uint64_t value)
    {
        frame.keys.push_back(writer.addString(key));
        frame.values.push_back(uid(value));
    }

    uint64_t value(const QVariant &value, Form form);
    uint64_t list(const QVariantList &list, Form form);
    template <typename Map> uint64_t map(const Map &map, Form form);
};

// The form picks only the container's class; its entries are always written in the immutable form.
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
    const uint64_t uid = append(kPending);
    std::vector<Ref> keyRefs;
    std::vector<Ref> valueRefs;
    keyRefs.reserve(size_t(map.size()));
    valueRefs.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Keys are written as plain texts through string(), so a key name repeated across
        // dictionaries is shared.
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

// Returns the UID of the written value, or 0 for anything written as "$null".
uint64_t KeyedArchiver::Private::value(const QVariant &value, Form form)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QString:
        // Immutable texts are plain shared strings; the mutable form wraps the text in a class
        // object under "NS.string", never shared.
        if (form == Form::Immutable)
            return string(*static_cast<const QString *>(value.constData()));
        return classed(stringClasses(form), "NS.string", writer.addString(value.toString()));
    case QMetaType::Bool: {
        const bool flag = value.toBool();
        // A reference into boolUids, so the first true and the first false are each written once
        // and reused.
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
        // Reals are not looked up: each one is a new entry.
        return append(writer.addReal(value.toDouble()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date becomes "$null" instead of a date object.
        if (!date.isValid())
            return 0;
        // archiveSeconds hands back the exact seconds a date was read with, so a date read from an
        // archive is written back bit for bit.
        return classed(dateClasses(), "NS.time", writer.addReal(archiveSeconds(date.toMSecsSinceEpoch())));
    }
    case QMetaType::QByteArray: {
        const Ref data = writer.addData(*static_cast<const QByteArray *>(value.constData()));
        // The immutable form stores the bytes inline as an entry of their own; the mutable form
        // wraps them in a class object under "NS.data".
        if (form == Form::Immutable)
            return append(data);
        return classed(dataClasses(), "NS.data", data);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return list(value.toList(), form);
    case QMetaType::QVariantMap:
        return map(*static_cast<const QVariantMap *>(value.constData()), form);
    case QMetaType::QVariantHash:
        return map(*static_cast<const QVariantHash *>(value.constData()), form);
    default:
        // Unsupported types are not an error: the field gets "$null" and a warning is logged.
        Console::warning(lcPlatform,
            QStringLiteral("KeyedArchiver: a value of type %1 cannot be archived; written as none")
                .arg(QString::fromLatin1(value.typeName())));
        return 0;
    }
}

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<Private>())
{
    d->objects.reserve(64);
    // Must come first so that "$null" takes UID 0.
    d->append(d->writer.addString("$null"));
}

KeyedArchiver::~KeyedArchiver() = default;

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

QByteArray KeyedArchiver::finish()
{
    if (d->finished)
        return QByteArray();
    d->finished = true;
    BinaryPlistWriter &w = d->writer;
    const Private::Ref keys[]
        = { w.addString("$version"), w.addString("$archiver"), w.addString("$top"), w.addString("$objects") };
    // "$top" and "$objects" are handed to the writer only now, after every entry exists.
    const Private::Ref values[] = { w.addInteger(qint64(kArchiveVersion)), w.addString("NSKeyedArchiver"),
        w.addDict(d->top.keys, d->top.values), w.addArray(d->objects) };
    return w.finish(w.addDict(keys, values));
}

void KeyedArchiver::encodeValue(const char *key, const QVariant &value, Form form)
{
    // Depth 0 means no encodeWithArchiver is running, so there is no object to take the field; the
    // call is ignored.
    if (d->depth == 0)
        return;
    const uint64_t uid = d->value(value, form);
    d->setField(d->frames[d->depth - 1], key, uid);
}

void KeyedArchiver::encodeObject(const char *key, const KeyedArchivable *object)
{
    if (d->depth == 0)
        return;
    const uint64_t uid = reference(object);
    d->setField(d->frames[d->depth - 1], key, uid);
}

uint64_t KeyedArchiver::reference(const KeyedArchivable *object)
{
    // A null object and any call after finish give UID 0, that is "$null".
    if (!object || d->finished)
        return 0;
    const auto it = d->objectUids.find(object);
    if (it != d->objectUids.end())
        return it->second;
    // The UID is taken before the fields, as the platform does, so an object
    // that refers back to itself gets its own UID.
    const uint64_t uid = d->append(Private::kPending);
    // Recorded before encodeWithArchiver runs, so a nested reference back to this object finds the
    // UID instead of recursing forever.
    d->objectUids.emplace(object, uid);
    // The frame is opened before the object encodes itself so its encodeValue calls land in it;
    // nested objects open frames above it and close them again.
    d->beginFrame();
    object->encodeWithArchiver(*this);
    QStringList chain = object->archiveClasses();
    if (chain.isEmpty())
        chain = { QStringLiteral("NSObject") };
    const uint64_t classUid = d->classReference(chain);
    // Looked up again by index: nested objects may have grown frames and moved this frame in
    // memory, so no reference to it can be held across encodeWithArchiver.
    Private::Frame &frame = d->frames[d->depth - 1];
    frame.keys.push_back(d->writer.addString("$class"));
    frame.values.push_back(d->uid(classUid));
    d->objects[uid] = d->writer.addDict(frame.keys, frame.values);
    --d->depth;
    return uid;
}

// Entry UIDs were taken by reference() before this runs, so here the array's own entry comes after
// its objects, unlike list(); a null object yields a "$null" entry.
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
    const uint64_t uid = d->append(d->writer.addDict(keys, values));
    d->setField(d->frames[d->depth - 1], key, uid);
}
