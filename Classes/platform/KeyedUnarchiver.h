#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KeyedArchivable;

// Reads a keyed archive (see KeyedArchive.h). One unarchiver reads one
// archive on one thread; registerClass may be called from any thread.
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
