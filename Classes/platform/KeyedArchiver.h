#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class KeyedArchivable;

// Writes a keyed archive (see KeyedArchive.h). One archiver writes one
// archive on one thread; encoding reads the objects through their own
// (thread-safe) accessors.
class KeyedArchiver
{
public:
    // Which class a container or text is written as: the reader of this
    // system accepts both, other readers may care.
    enum class Form { Immutable, Mutable };

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    // Entries of "$top".
    void encodeRootObject(const char *key, const KeyedArchivable *object);
    void encodeRootValue(const char *key, const QVariant &value, Form form = Form::Immutable);

    // The finished archive as a binary property list.
    QByteArray finish();

    // Fields of the object being encoded; only valid inside
    // KeyedArchivable::encodeWithArchiver.
    void encodeValue(const char *key, const QVariant &value, Form form = Form::Immutable);
    void encodeObject(const char *key, const KeyedArchivable *object);
    // An array of objects; pass any range of pointers or shared pointers.
    template <typename Range>
    void encodeObjectArray(const char *key, const Range &objects, Form form = Form::Immutable)
    {
        std::vector<uint64_t> uids;
        uids.reserve(std::size(objects));
        for (const auto &object : objects)
            uids.push_back(reference(object ? &*object : nullptr));
        encodeReferenceArray(key, uids, form);
    }

    // The UID of an object, encoding it on first sight; the same object
    // encoded twice is written once and shared.
    uint64_t reference(const KeyedArchivable *object);

private:
    void encodeReferenceArray(const char *key, const std::vector<uint64_t> &uids, Form form);

    struct Private;
    std::unique_ptr<Private> d;
};
