#include "BinaryPlistWriter.h"

#include <bit>
#include <cstring>

namespace {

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

void appendBigEndian(QByteArray &out, uint64_t value, int size)
{
    char bytes[8];
    for (int i = size - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    out.append(bytes, size);
}

// The integer object that follows a marker whose count does not fit in it.
void appendCount(QByteArray &out, uint8_t kind, uint64_t count)
{
    if (count < 15) {
        out.append(char(kind | uint8_t(count)));
        return;
    }
    out.append(char(kind | 0x0F));
    const int size = bytesFor(count);
    out.append(char(0x10 | std::countr_zero(unsigned(size))));
    appendBigEndian(out, count, size);
}

} // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(const char *bytes, qsizetype size)
{
    m_objects.push_back({ uint32_t(m_scalars.size()), uint32_t(size), 0 });
    m_scalars.append(bytes, size);
    return Ref(m_objects.size() - 1);
}

void BinaryPlistWriter::appendHeader(uint8_t kind, uint64_t count)
{
    m_objects.push_back({ uint32_t(m_scalars.size()), 0, 0 });
    appendCount(m_scalars, kind, count);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &text)
{
    const auto found = m_strings.constFind(text);
    if (found != m_strings.constEnd())
        return *found;
    const qsizetype start = m_scalars.size();
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    appendHeader(ascii ? 0x50 : 0x60, uint64_t(text.size()));
    if (ascii) {
        for (QChar c : text)
            m_scalars.append(char(c.unicode()));
    } else {
        for (QChar c : text) {
            m_scalars.append(char(c.unicode() >> 8));
            m_scalars.append(char(c.unicode() & 0xFF));
        }
    }
    m_objects.back().size = uint32_t(m_scalars.size() - start);
    const Ref ref = Ref(m_objects.size() - 1);
    m_strings.insert(text, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const char *latin1)
{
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
    QByteArray bytes;
    bytes.append(char(0x10 | std::countr_zero(unsigned(size))));
    appendBigEndian(bytes, uint64_t(value), size);
    const Ref ref = addScalar(bytes.constData(), bytes.size());
    m_integers.emplace(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    char bytes[9];
    bytes[0] = char(0x23);
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = char((bits >> (8 * (7 - i))) & 0xFF);
    return addScalar(bytes, 9);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    Ref &ref = m_bools[value ? 1 : 0];
    if (ref == UINT32_MAX) {
        const char marker = value ? char(0x09) : char(0x08);
        ref = addScalar(&marker, 1);
    }
    return ref;
}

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
    const auto found = m_uids.find(value);
    if (found != m_uids.end())
        return found->second;
    const int size = bytesFor(value);
    QByteArray bytes;
    bytes.append(char(0x80 | (size - 1)));
    appendBigEndian(bytes, value, size);
    const Ref ref = addScalar(bytes.constData(), bytes.size());
    m_uids.emplace(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> entries)
{
    m_objects.push_back({ uint32_t(m_refs.size()), uint32_t(entries.size()), 0xA0 });
    m_refs.insert(m_refs.end(), entries.begin(), entries.end());
    return Ref(m_objects.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDict(std::span<const Ref> keys, std::span<const Ref> values)
{
    m_objects.push_back({ uint32_t(m_refs.size()), uint32_t(keys.size()), 0xD0 });
    m_refs.insert(m_refs.end(), keys.begin(), keys.end());
    m_refs.insert(m_refs.end(), values.begin(), values.end());
    return Ref(m_objects.size() - 1);
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    const int refSize = bytesFor(m_objects.empty() ? 0 : m_objects.size() - 1);
    QByteArray out;
    out.reserve(
        8 + m_scalars.size() + qsizetype(m_refs.size()) * refSize + qsizetype(m_objects.size()) * 9 + 32);
    out.append("bplist00", 8);
    std::vector<uint64_t> offsets;
    offsets.reserve(m_objects.size());
    for (const Object &object : m_objects) {
        offsets.push_back(uint64_t(out.size()));
        if (object.marker == 0) {
            out.append(m_scalars.constData() + object.at, object.size);
            continue;
        }
        appendCount(out, object.marker, object.size);
        const uint32_t refCount = object.marker == 0xD0 ? object.size * 2 : object.size;
        for (uint32_t i = 0; i < refCount; ++i)
            appendBigEndian(out, m_refs[object.at + i], refSize);
    }
    const uint64_t tableOffset = uint64_t(out.size());
    const int offsetSize = bytesFor(tableOffset);
    for (uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, m_objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}
