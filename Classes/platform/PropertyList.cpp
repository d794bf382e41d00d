/*
 * Converts Qt values to property-list bytes through libplist, and reads bytes back through
 * PropertyListReader. toNode walks a QVariant recursively into a tree of libplist nodes, and each
 * container takes the nodes built for its entries. exported serialises that tree to binary or XML
 * and then frees it. Around the XML writer, it switches the thread to the C numeric locale. A
 * value libplist cannot hold becomes nullptr and is dropped from its container. When the top value
 * itself cannot be held, the result is empty bytes: writeBinary reports this as an error, and
 * normalized returns an invalid QVariant.
 */
#include "PropertyList.h"

#include "AtomicFile.h"
#include "PlainFile.h"
#include "PropertyListReader.h"

#include <QDateTime>
#include <QStringList>

#include <clocale>
#include <cstdlib>
#include <limits>

#include <locale.h>

#include <memory>

#include <plist/plist.h>

namespace {

// libplist writes and reads the reals of XML property lists through the C
// library, which follows the process locale (Qt sets it from the
// environment): under a German locale 47.5 would become "47,5" and read back
// as 47. The C numeric locale is switched in for this thread only.
class CNumericLocale
{
public:
    // newlocale starts from a copy of the global locale and replaces only its numeric category.
    // When it fails, m_c is null and the thread keeps its own locale.
    CNumericLocale()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
        , m_previous(m_c ? uselocale(m_c) : nullptr)
    { }
    ~CNumericLocale()
    {
        // The thread's previous locale is put back before the C locale is freed, because freeing a
        // locale the thread still uses is undefined.
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

// Owns a libplist node; release() hands it to a container, which frees it.
struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

plist_t toNode(const QVariant &value);

plist_t newString(const QString &text)
{
    return plist_new_string(text.toUtf8().constData());
}

plist_t newDate(const QDateTime &date)
{
    // Plist dates count from 2001, so the offset is subtracted in milliseconds and the result is
    // split into seconds and microseconds. Division truncates toward zero, so a negative remainder
    // is folded into the previous second. For example, 1 ms before 2001 gives msecs -1, then
    // seconds 0 and remainder -1, and finally seconds -1 and remainder 999, written as 999000
    // microseconds.
    const qint64 msecs = date.toMSecsSinceEpoch() - PropertyList::referenceDateOffset * 1000;
    qint64 seconds = msecs / 1000;
    qint64 remainder = msecs % 1000;
    if (remainder < 0) {
        remainder += 1000;
        --seconds;
    }
    // Seconds outside 32 bits (about 68 years either side of 2001) give nullptr, so the date is
    // dropped like any other value plists cannot hold.
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return nullptr;
    return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(remainder * 1000));
}

plist_t newDict(const QVariantMap &map)
{
    plist_t dict = plist_new_dict();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Entries are added in the map's key order. An entry whose value toNode cannot convert is
        // left out, and the dictionary takes each item it is given.
        if (plist_t item = toNode(it.value()))
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
    }
    return dict;
}

plist_t newArray(const QVariantList &list)
{
    plist_t array = plist_new_array();
    for (const QVariant &value : list) {
        if (plist_t item = toNode(value))
            plist_array_append_item(array, item);
    }
    return array;
}

QByteArray exported(const QVariant &value, bool binary)
{
    // The PlistNode frees the whole tree, entries included, on every return path.
    const PlistNode root(toNode(value));
    if (!root)
        return {};
    char *buffer = nullptr;
    uint32_t length = 0;
    if (binary) {
        plist_to_bin(root.get(), &buffer, &length);
    } else {
        // Only the XML writer formats reals as text, so only it needs the locale switch.
        CNumericLocale cLocale;
        plist_to_xml(root.get(), &buffer, &length);
    }
    // A null buffer gives empty bytes instead of reading length bytes from it.
    QByteArray result(buffer, buffer ? static_cast<qsizetype>(length) : 0);
    if (binary)
        plist_to_bin_free(buffer);
    else
        plist_to_xml_free(buffer);
    return result;
}

// A new node owned by the caller; nullptr for values plists cannot hold.
// Only the app's own values come here, never a file's, so recursing is safe.
plist_t toNode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        // Negative values keep their two's-complement bits, which the
        // binary and XML writers put out as signed integers.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return newString(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? newDate(date) : nullptr;
    }
    case QMetaType::QVariantMap:
        return newDict(value.toMap());
    case QMetaType::QVariantHash: {
        // The hash is copied into a map first, so its keys come out sorted, as for a QVariantMap.
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return newDict(map);
    }
    case QMetaType::QVariantList:
    // toList turns a QStringList into a list of string variants, so both kinds become arrays of
    // strings.
    case QMetaType::QStringList:
        return newArray(value.toList());
    default:
        return nullptr;
    }
}

} // namespace

QVariant PropertyList::fromData(const QByteArray &data, QString *error)
{
    return PropertyListReader::read(data, error);
}

QVariant PropertyList::read(const QString &path, QString *error)
{
    const PlainFile::Contents file = PlainFile::read(path);
    if (!file.ok()) {
        if (error)
            *error = file.error;
        return {};
    }
    return fromData(file.bytes, error);
}

QByteArray PropertyList::toBinary(const QVariant &value)
{
    return exported(value, true);
}

QByteArray PropertyList::toXml(const QVariant &value)
{
    return exported(value, false);
}

bool PropertyList::writeBinary(const QString &path, const QVariant &value, QString *error)
{
    const QByteArray data = toBinary(value);
    // Empty bytes mean the top value itself could not become a node, as with an invalid QVariant;
    // an empty map still gives non-empty bytes.
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("value cannot be written as a property list");
        return false;
    }
    return AtomicFile::write(path, data, error);
}

QVariant PropertyList::normalized(const QVariant &value)
{
    // This round-trips the value through the binary form, so the result has exactly the types
    // PropertyListReader produces. A value that cannot be written gives an invalid QVariant.
    return fromData(toBinary(value));
}
