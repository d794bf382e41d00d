/*
 * Builds a binary property list in memory and lays it out in one pass at the end. Each add call
 * appends an Object record and returns its index, which other objects use as their reference.
 * Scalars and texts keep their finished bytes, marker included, in m_scalars; arrays and
 * dictionaries keep their child references in m_refs and get their bytes only in finish. Texts,
 * integers, booleans and UIDs are looked up before they are added, so equal values share one
 * object, while reals and data are added anew on every call. finish computes the exact size, then
 * writes the objects, the offset table and the trailer.
 */
#include "BinaryPlistWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Picks the smallest of 1, 2, 4 or 8 bytes that holds the value; 300 needs 2.
int bytesFor(uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

// Fills from the last byte back, so 0x0102 in 2 bytes becomes 0x01 0x02.
void putBigEndian(char *out, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
}

// How many bytes a container's marker and count take.
uint64_t countBytes(uint64_t count)
{
    // A count of 15 or more takes the marker, an integer marker and 1 to 8 bytes: a count of 300
    // takes 2 + 2 = 4 bytes.
    return count < 15 ? 1 : 2 + uint64_t(bytesFor(count));
}

// Writes a container's marker and count; returns the byte after them.
char *putCount(char *out, uint8_t kind, uint64_t count)
{
    if (count < 15) {
        *out = char(kind | uint8_t(count));
        return out + 1;
    }
    out[0] = char(kind | 0x0F);
    const int size = bytesFor(count);
    // The integer marker's low nibble is the power of two of the size: 4 bytes have countr_zero 2,
    // which gives 0x12.
    out[1] = char(0x10 | std::countr_zero(unsigned(size)));
    putBigEndian(out + 2, count, size);
    return out + 2 + size;
}

// The integer object that follows a marker whose count does not fit in it.
void appendCount(QByteArray &out, uint8_t kind, uint64_t count)
{
    // Ten bytes cover the largest case: marker, integer marker and an 8-byte count.
    char bytes[10];
    const char *end = putCount(bytes, kind, count);
    out.append(bytes, end - bytes);
}

} // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(const char *bytes, qsizetype size)
{
    // Offsets and sizes are stored as 32 bits; a marker of 0 marks an object whose bytes are
    // already finished in m_scalars.
    m_objects.push_back({ uint32_t(m_scalars.size()), uint32_t(size), 0 });
    m_scalars.append(bytes, size);
    return Ref(m_objects.size() - 1);
}

void BinaryPlistWriter::appendHeader(uint8_t kind, uint64_t count)
{
    // The size stays 0 here; addString and addData set it once their payload follows the header.
    m_objects.push_back({ uint32_t(m_scalars.size()), 0, 0 });
    appendCount(m_scalars, kind, count);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &text)
{
    // Equal texts get the first object's reference, so a key repeated across dictionaries is
    // stored once.
    const auto found = m_strings.find(text);
    if (found != m_strings.end())
        return found->second;
    const qsizetype start = m_scalars.size();
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // A text with any character of 0x80 or above is stored as UTF-16 at two bytes per unit, any
    // other at one byte per character; the count is in UTF-16 units either way.
    appendHeader(ascii ? 0x50 : 0x60, uint64_t(text.size()));
    // Written in place: appending byte by byte costs more than the text.
    const qsizetype at = m_scalars.size();
    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype count = text.size();
    m_scalars.resize(at + (ascii ? count : 2 * count));
    char *out = m_scalars.data() + at;
    if (ascii) {
        for (qsizetype i = 0; i < count; ++i)
            out[i] = char(chars[i]);
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            out[2 * i] = char(chars[i] >> 8);
            out[2 * i + 1] = char(chars[i] & 0xFF);
        }
    }
    // The size covers header and payload: a 3-character ASCII text takes 1 + 3 = 4 bytes.
    m_objects.back().size = uint32_t(m_scalars.size() - start);
    const Ref ref = Ref(m_objects.size() - 1);
    m_strings.emplace(text, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const char *latin1)
{
    // A second cache in front of the QString one, so a repeated key skips building a QString; the
    // 0 placed here is overwritten below.
    auto [it, inserted] = m_asciiKeys.try_emplace(latin1, 0);
    if (!inserted)
        return it->second;
    it->second = addString(QString::fromLatin1(latin1));
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    const auto found = m_integers.find(value);
    if (found != m_integers.end())
        return found->second;
    // Readers take 1, 2 and 4 byte integers as unsigned and 8 bytes as
    // signed, so negative numbers always take 8.
    const int size = value < 0 ? 8 : bytesFor(uint64_t(value));
    char bytes[9];
    // For 300 the marker is 0x11 followed by 0x01 0x2C; for -1 it is 0x13 followed by eight 0xFF
    // bytes.
    bytes[0] = char(0x10 | std::countr_zero(unsigned(size)));
    putBigEndian(bytes + 1, uint64_t(value), size);
    const Ref ref = addScalar(bytes, 1 + size);
    m_integers.emplace(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    char bytes[9];
    // Always the 8-byte double form with marker 0x23, written big-endian.
    bytes[0] = char(0x23);
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = char((bits >> (8 * (7 - i))) & 0xFF);
    return addScalar(bytes, 9);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    // Each of the two values is added at most once; a slot holding UINT32_MAX has no object yet.
    Ref &ref = m_bools[value ? 1 : 0];
    if (ref == UINT32_MAX) {
        const char marker = value ? char(0x09) : char(0x08);
        ref = addScalar(&marker, 1);
    }
    return ref;
}

// Each call adds a new object, even for bytes added before.
BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    const qsizetype start = m_scalars.size();
    appendHeader(0x40, uint64_t(bytes.size()));
    m_scalars.append(bytes.data(), bytes.size());
    m_objects.back().size = uint32_t(m_scalars.size() - start);
    return Ref(m_objects.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(uint64_t value)
{
    // UIDs below 1 << 22 are cached in a vector indexed by value and larger ones in a map;
    // UINT32_MAX marks an empty vector slot.
    constexpr uint64_t kSmall = 1u << 22;
    if (value < kSmall) {
        if (value < m_smallUids.size() && m_smallUids[size_t(value)] != UINT32_MAX)
            return m_smallUids[size_t(value)];
    } else if (const auto found = m_uids.find(value); found != m_uids.end()) {
        return found->second;
    }
    const int size = bytesFor(value);
    char bytes[9];
    // The low nibble holds the size minus one: value 300 gives 0x81 0x01 0x2C.
    bytes[0] = char(0x80 | (size - 1));
    putBigEndian(bytes + 1, value, size);
    const Ref ref = addScalar(bytes, 1 + size);
    if (value < kSmall) {
        if (value >= m_smallUids.size())
            m_smallUids.resize(std::max<size_t>(size_t(value) + 1, m_smallUids.size() * 2), UINT32_MAX);
        m_smallUids[size_t(value)] = ref;
    } else {
        m_uids.emplace(value, ref);
    }
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> entries)
{
    // A container keeps only where its children start in m_refs, how many there are and its
    // marker; its bytes are written in finish, once the reference size is known.
    m_objects.push_back({ uint32_t(m_refs.size()), uint32_t(entries.size()), 0xA0 });
    m_refs.insert(m_refs.end(), entries.begin(), entries.end());
    return Ref(m_objects.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDict(std::span<const Ref> keys, std::span<const Ref> values)
{
    // Keys then values, matching the layout the reader expects; keys.size() is taken as the entry
    // count and finish reads twice that many references, so values must be as long as keys.
    m_objects.push_back({ uint32_t(m_refs.size()), uint32_t(keys.size()), 0xD0 });
    m_refs.insert(m_refs.end(), keys.begin(), keys.end());
    m_refs.insert(m_refs.end(), values.begin(), values.end());
    return Ref(m_objects.size() - 1);
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    // Every reference must hold the largest index: 300 objects need 2-byte references.
    const int refSize = bytesFor(m_objects.empty() ? 0 : m_objects.size() - 1);
    // The exact size first, then every byte written in place.
    uint64_t objectBytes = 0;
    for (const Object &object : m_objects) {
        if (object.marker == 0) {
            objectBytes += object.size;
            continue;
        }
        // A dictionary of n entries writes 2n references.
        const uint32_t refCount = object.marker == 0xD0 ? object.size * 2 : object.size;
        objectBytes += countBytes(object.size) + uint64_t(refCount) * uint64_t(refSize);
    }
    // The offset table follows the 8-byte magic and the objects; since offsets must reach up to
    // the table's start, their size is chosen from it.
    const uint64_t tableOffset = 8 + objectBytes;
    const int offsetSize = bytesFor(tableOffset);
    // The table plus the 32-byte trailer gives the exact length, so every write below lands inside
    // `out`.
    QByteArray out(qsizetype(tableOffset + m_objects.size() * uint64_t(offsetSize) + 32), Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, "bplist00", 8);
    char *objects = p + 8;
    char *table = p + tableOffset;
    for (const Object &object : m_objects) {
        // Each object's offset is recorded just before it is written, so the table order matches
        // the object indices.
        putBigEndian(table, uint64_t(objects - p), offsetSize);
        table += offsetSize;
        if (object.marker == 0) {
            std::memcpy(objects, m_scalars.constData() + object.at, object.size);
            objects += object.size;
            continue;
        }
        objects = putCount(objects, object.marker, object.size);
        const uint32_t refCount = object.marker == 0xD0 ? object.size * 2 : object.size;
        const Ref *refs = m_refs.data() + object.at;
        for (uint32_t i = 0; i < refCount; ++i) {
            putBigEndian(objects, refs[i], refSize);
            objects += refSize;
        }
    }
    // The trailer holds six zero bytes, the offset and reference sizes, then the count, the top
    // object and the table offset, each in 8 bytes.
    std::memset(table, 0, 6);
    table[6] = char(offsetSize);
    table[7] = char(refSize);
    putBigEndian(table + 8, m_objects.size(), 8);
    putBigEndian(table + 16, top, 8);
    putBigEndian(table + 24, tableOffset, 8);
    return out;
}
