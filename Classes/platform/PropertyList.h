#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Property lists as Qt values. A plist maps onto QVariant as follows:
// dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, boolean <-> bool, date <-> QDateTime
// (UTC), data <-> QByteArray. Plists have no null: invalid values inside a
// container are left out when writing. Stateless: any thread.
class PropertyList
{
public:
    // Reads an XML or a binary property list (told apart by its first
    // bytes) with PropertyListReader's limits on nesting and size. A
    // missing, empty, unreadable or oversized file gives an invalid QVariant
    // and, when asked, the reason.
    static QVariant read(const QString &path, QString *error = nullptr);
    static QVariant fromData(const QByteArray &data, QString *error = nullptr);

    static QByteArray toBinary(const QVariant &value);
    static QByteArray toXml(const QVariant &value);

    // Writes the binary form through AtomicFile: the target is replaced only
    // once the new file is complete, and a failure is reported there.
    static bool writeBinary(const QString &path, const QVariant &value, QString *error = nullptr);

    // The value as it reads back from a file: numbers become qint64 or
    // double, string lists become lists, and so on.
    static QVariant normalized(const QVariant &value);

    // Seconds between 1970-01-01 and the plist epoch 2001-01-01 (UTC).
    static constexpr qint64 referenceDateOffset = 978307200;
};
