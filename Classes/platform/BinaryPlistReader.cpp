/*
 * Answers typed questions about single objects of a binary property list by reading its bytes
 * where they lie. The constructor copies the QByteArray, reads the trailer's sizes, count, top
 * object and table offset, and sets m_valid only when these fit the data. Every accessor goes
 * through header, which fails for an invalid reader, an object index out of range or an offset
 * outside the object area. It decodes the marker into kind, info, count and payload start, and
 * accessors then check that the payload ends before the table. Container accessors hand out
 * references through refAt, which turns indices past the object count into npos.
 */
#include "BinaryPlistReader.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kHeaderSize = 8;
constexpr uint64_t kTrailerSize = 32;

} // namespace

// m_bytes points into the member copy rather than the argument, so it stays valid as long as the
// reader does; m_data is declared first and so is initialized first.
BinaryPlistReader::BinaryPlistReader(const QByteArray &data)
    : m_data(data)
    , m_bytes(reinterpret_cast<const unsigned char *>(m_data.constData()))
{
    const uint64_t size = uint64_t(m_data.size());
    // On a short file or a wrong magic the reader stays invalid, and every accessor then fails.
    if (size < kHeaderSize + kTrailerSize || std::memcmp(m_bytes, "bplist00", 8) != 0)
        return;
    const uint64_t trailer = size - kTrailerSize;
    m_offsetSize = m_bytes[trailer + 6];
    m_refSize = m_bytes[trailer + 7];
    m_count = readBigEndian(trailer + 8, 8);
    m_top = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
    // The count is checked by division: 100 bytes between table and trailer with 4-byte offsets
    // allow at most 25 objects.
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0
        || m_top >= m_count || m_tableOffset < kHeaderSize || m_tableOffset > trailer
        || m_count > (trailer - m_tableOffset) / uint64_t(m_offsetSize))
        return;
    m_valid = true;
}

uint64_t BinaryPlistReader::readBigEndian(uint64_t at, int size) const
{
    // Offsets, references and UIDs take 1, 2 or 4 bytes, numbers 8: those
    // in one load each (the hottest read of a keyed archive).
    const unsigned char *bytes = m_bytes + at;
    switch (size) {
    case 1:
        return bytes[0];
    case 2:
        return qFromBigEndian<quint16>(bytes);
    case 4:
        return qFromBigEndian<quint32>(bytes);
    case 8:
        return qFromBigEndian<quint64>(bytes);
    default:
        break;
    }
    // The other sizes (3, 5, 6 and 7, which the trailer's offset and reference sizes allow) are
    // folded in byte by byte.
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | m_bytes[at + uint64_t(i)];
    return value;
}

bool BinaryPlistReader::header(Ref object, Header &h) const
{
    if (!m_valid || object >= m_count)
        return false;
    // The entry lies inside the table because the constructor bounded count times offset size by
    // the room before the trailer.
    const uint64_t offset = readBigEndian(m_tableOffset + object * uint64_t(m_offsetSize), m_offsetSize);
    // Objects live between the header and the offset table.
    if (offset < kHeaderSize || offset >= m_tableOffset)
        return false;
    const uint8_t marker = m_bytes[offset];
    h.kind = marker >> 4;
    h.info = marker & 0x0F;
    h.at = offset + 1;
    // For kinds without a length, the low nibble is kept as the count; only the sized kinds read
    // it as one.
    h.count = h.info;
    // Data, the three text kinds, arrays, sets and dictionaries carry a length in the low nibble;
    // 15 there means the length follows as an integer object.
    const bool sized = h.kind == 0x4 || h.kind == 0x5 || h.kind == 0x6 || h.kind == 0x7 || h.kind == 0xA
        || h.kind == 0xC || h.kind == 0xD;
    if (sized && h.info == 0x0F) {
        if (h.at >= m_tableOffset)
            return false;
        const uint8_t intMarker = m_bytes[h.at];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return false;
        const int size = 1 << (intMarker & 0x0F);
        // A count marker of 0x12 gives a size of 1 << 2 = 4 bytes, which must end before the
        // table.
        if (h.at + 1 + uint64_t(size) > m_tableOffset)
            return false;
        h.count = readBigEndian(h.at + 1, size);
        h.at += 1 + uint64_t(size);
    }
    return true;
}

// Division keeps count times unit from overflowing: a UTF-16 text of count 10 starting 15 bytes
// before the table fails, since only 7 two-byte units fit.
bool BinaryPlistReader::payloadFits(const Header &h, uint64_t unit) const
{
    return h.at <= m_tableOffset && h.count <= (m_tableOffset - h.at) / unit;
}

BinaryPlistReader::Type BinaryPlistReader::type(Ref object) const
{
    Header h;
    if (!header(object, h))
        return Type::Invalid;
    switch (h.kind) {
    case 0x0:
        // In kind 0, info 0 is null, 8 is false and 9 is true; anything else is refused.
        return h.info == 0 ? Type::Null : (h.info == 8 || h.info == 9) ? Type::Bool : Type::Invalid;
    case 0x1:
        // Integers take 1 << info bytes, so info 0 to 4 means 1 to 16 bytes.
        return h.info <= 4 ? Type::Integer : Type::Invalid;
    case 0x2:
        return h.info == 2 || h.info == 3 ? Type::Real : Type::Invalid;
    case 0x3:
        return h.info == 3 ? Type::Date : Type::Invalid;
    case 0x4:
        return Type::Data;
    case 0x5:
    case 0x6:
    case 0x7:
        return Type::String;
    case 0x8:
        // A UID holds info + 1 bytes, 1 to 8.
        return h.info < 8 ? Type::Uid : Type::Invalid;
    case 0xA:
        return Type::Array;
    case 0xC:
        return Type::Set;
    case 0xD:
        return Type::Dict;
    default:
        return Type::Invalid;
    }
}

bool BinaryPlistReader::boolValue(Ref object, bool &value) const
{
    Header h;
    if (!header(object, h) || h.kind != 0x0 || (h.info != 8 && h.info != 9))
        return false;
    value = h.info == 9;
    return true;
}

bool BinaryPlistReader::integer(Ref object, qint64 &value) const
{
    Header h;
    if (!header(object, h) || h.kind != 0x1 || h.info > 4)
        return false;
    // Info 3 gives 8 bytes. Info 4 gives 16, and the read then starts at h.at + 16 - 8, taking
    // only the last 8.
    const int size = 1 << h.info;
    if (h.at + uint64_t(size) > m_tableOffset)
        return false;
    // 1, 2 and 4 bytes are unsigned, 8 are signed; of 16 bytes (numbers past
    // the signed range) the low 8 are kept.
    value = qint64(readBigEndian(h.at + uint64_t(size) - uint64_t(std::min(size, 8)), std::min(size, 8)));
    return true;
}

bool BinaryPlistReader::real(Ref object, double &value) const
{
    Header h;
    if (!header(object, h))
        return false;
    // Info 2 is a 4-byte float widened to double; info 3 is an 8-byte double, a form that kind 3
    // (dates) shares.
    if (h.kind == 0x2 && h.info == 2) {
        if (h.at + 4 > m_tableOffset)
            return false;
        value = double(std::bit_cast<float>(uint32_t(readBigEndian(h.at, 4))));
        return true;
    }
    if ((h.kind == 0x2 || h.kind == 0x3) && h.info == 3) {
        if (h.at + 8 > m_tableOffset)
            return false;
        value = std::bit_cast<double>(readBigEndian(h.at, 8));
        return true;
    }
    return false;
}

bool BinaryPlistReader::data(Ref object, QByteArray &value) const
{
    Header h;
    if (!header(object, h) || h.kind != 0x4 || !payloadFits(h, 1))
        return false;
    // The result is a copy of the payload, so it does not depend on the reader staying alive.
    value = QByteArray(reinterpret_cast<const char *>(m_bytes + h.at), qsizetype(h.count));
    return true;
}

bool BinaryPlistReader::string(Ref object, QString &value) const
{
    Header h;
    if (!header(object, h))
        return false;
    const char *bytes = reinterpret_cast<const char *>(m_bytes + h.at);
    switch (h.kind) {
    // Kind 5 has one byte per character, read as Latin-1; kind 7 is read as UTF-8.
    case 0x5:
        if (!payloadFits(h, 1))
            return false;
        value = QString::fromLatin1(bytes, qsizetype(h.count));
        return true;
    case 0x7:
        if (!payloadFits(h, 1))
            return false;
        value = QString::fromUtf8(bytes, qsizetype(h.count));
        return true;
    // Kind 6 holds count big-endian UTF-16 units of two bytes each, so the payload check uses unit
    // 2 and the text is sized to count before it is filled.
    case 0x6: {
        if (!payloadFits(h, 2))
            return false;
        value.resize(qsizetype(h.count));
        QChar *out = value.data();
        for (uint64_t i = 0; i < h.count; ++i)
            out[i] = QChar(char16_t((m_bytes[h.at + 2 * i] << 8) | m_bytes[h.at + 2 * i + 1]));
        return true;
    }
    default:
        return false;
    }
}

bool BinaryPlistReader::stringEquals(Ref object, const char *ascii) const
{
    Header h;
    if (!header(object, h) || h.kind != 0x5 || !payloadFits(h, 1))
        return false;
    const size_t length = std::strlen(ascii);
    // Only kind 5 texts compare; a key stored as UTF-16 never equals the ASCII argument, even when
    // its characters match.
    return h.count == length && std::memcmp(m_bytes + h.at, ascii, length) == 0;
}

bool BinaryPlistReader::uid(Ref object, uint64_t &value) const
{
    Header h;
    if (!header(object, h) || h.kind != 0x8 || h.info >= 8)
        return false;
    const int size = h.info + 1;
    if (h.at + uint64_t(size) > m_tableOffset)
        return false;
    value = readBigEndian(h.at, size);
    return true;
}

// References past the object count become npos, so callers can skip them without a second check.
BinaryPlistReader::Ref BinaryPlistReader::refAt(uint64_t at) const
{
    const Ref ref = readBigEndian(at, m_refSize);
    return ref < m_count ? ref : npos;
}

uint64_t BinaryPlistReader::arraySize(Ref array) const
{
    Header h;
    // Any failure reads as an empty array, so a damaged container and an empty one look alike
    // here.
    if (!header(array, h) || (h.kind != 0xA && h.kind != 0xC) || !payloadFits(h, uint64_t(m_refSize)))
        return 0;
    return h.count;
}

BinaryPlistReader::Ref BinaryPlistReader::arrayEntry(Ref array, uint64_t index) const
{
    Header h;
    if (!header(array, h) || (h.kind != 0xA && h.kind != 0xC) || !payloadFits(h, uint64_t(m_refSize))
        || index >= h.count)
        return npos;
    // index < count and the payload check together keep this read before the table.
    return refAt(h.at + index * uint64_t(m_refSize));
}

bool BinaryPlistReader::arrayEntries(Ref array, std::vector<Ref> &entries) const
{
    Header h;
    if (!header(array, h) || (h.kind != 0xA && h.kind != 0xC) || !payloadFits(h, uint64_t(m_refSize)))
        return false;
    entries.resize(size_t(h.count));
    for (uint64_t i = 0; i < h.count; ++i)
        entries[size_t(i)] = refAt(h.at + i * uint64_t(m_refSize));
    return true;
}

BinaryPlistReader::Ref BinaryPlistReader::dictValue(Ref dict, const char *key) const
{
    Header h;
    // Testing against UINT64_MAX / 2 first keeps count * 2 from wrapping; the doubled count is
    // then checked as a payload of references.
    if (!header(dict, h) || h.kind != 0xD || h.count > UINT64_MAX / 2
        || !payloadFits(Header { h.kind, h.info, h.count * 2, h.at }, uint64_t(m_refSize)))
        return npos;
    // A linear scan over the keys; the value for key i sits count references later, after all the
    // keys.
    for (uint64_t i = 0; i < h.count; ++i) {
        const Ref keyRef = refAt(h.at + i * uint64_t(m_refSize));
        if (keyRef != npos && stringEquals(keyRef, key))
            return refAt(h.at + (h.count + i) * uint64_t(m_refSize));
    }
    // npos both when the key is missing and when the dictionary cannot be read.
    return npos;
}

bool BinaryPlistReader::dictEntries(Ref dict, std::vector<Ref> &keys, std::vector<Ref> &values) const
{
    Header h;
    if (!header(dict, h) || h.kind != 0xD || h.count > UINT64_MAX / 2
        || !payloadFits(Header { h.kind, h.info, h.count * 2, h.at }, uint64_t(m_refSize)))
        return false;
    keys.resize(size_t(h.count));
    values.resize(size_t(h.count));
    for (uint64_t i = 0; i < h.count; ++i) {
        keys[size_t(i)] = refAt(h.at + i * uint64_t(m_refSize));
        values[size_t(i)] = refAt(h.at + (h.count + i) * uint64_t(m_refSize));
    }
    return true;
}
