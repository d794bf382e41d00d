#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

// Keyed archives in the layout of the phone platform's keyed archiver: a
// binary property list {"$archiver": "NSKeyedArchiver", "$version": 100000,
// "$top": {key: UID}, "$objects": ["$null", ...]} where objects refer to each
// other by UID (an index into "$objects"), so files written on a phone read
// here and the other way round.
//
// Plain values travel as QVariant: QString, bool, integers, double,
// QDateTime, QByteArray, QVariantList, QVariantMap; a null QVariant is the
// archive's "$null". Anything else is an object that archives itself.

class KeyedArchiver;
class KeyedUnarchiver;

class KeyedArchivable
{
public:
    virtual ~KeyedArchivable() = default;

    // The class chain written as "$classes", most derived first and ending
    // in "NSObject"; the first entry is the "$classname".
    virtual QStringList archiveClasses() const = 0;
    virtual void encodeWithArchiver(KeyedArchiver &archiver) const = 0;
};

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

class KeyedUnarchiver
{
public:
    // Makes an object of an archived class from the fields of the object
    // being decoded; returns null when the fields do not fit.
    using Factory = std::function<std::shared_ptr<KeyedArchivable>(KeyedUnarchiver &)>;

    // Registers the class name that objects of a class are decoded from. An
    // archived class without a factory of its own is decoded through the
    // first registered class in its "$classes" chain.
    static bool registerClass(const QString &className, Factory factory);

    // Reads a binary property list. A file that is not a keyed archive, or
    // that is damaged, leaves the unarchiver invalid and decodes nothing.
    explicit KeyedUnarchiver(const QByteArray &data);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    // False once anything failed to decode; the reason is in error().
    bool isValid() const;
    QString error() const;

    // Entries of "$top"; none (and invalid) when they fail to decode.
    std::shared_ptr<KeyedArchivable> decodeRootObject(const char *key);
    QVariant decodeRootValue(const char *key);

    // Fields of the object being decoded; only valid inside a Factory.
    bool containsKey(const char *key) const;
    // True when the field is missing or refers to "$null".
    bool isNull(const char *key) const;
    QVariant decodeValue(const char *key);
    std::shared_ptr<KeyedArchivable> decodeObject(const char *key);
    // None when the field is missing or "$null"; an archived array of
    // objects otherwise. Entries that are "$null" are left out.
    std::optional<std::vector<std::shared_ptr<KeyedArchivable>>> decodeObjectArray(const char *key);

    // Marks the archive as undecodable (a factory that finds a field of the
    // wrong kind calls this).
    void fail(const QString &reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
