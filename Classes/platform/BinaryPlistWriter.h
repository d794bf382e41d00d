#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "FastStringHash.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// Writes a binary property list ("bplist00") object by object. Each add
// returns the object's index, which containers refer to; equal texts,
// integers, booleans and UIDs are written once. A keyed archive is a flat
// table of tens of thousands of small objects, which a general tree writer
// handles slowly; this one writes them in one pass.
// Threads: one writer is used by one thread at a time.
class BinaryPlistWriter
{
public:
    using Ref = uint32_t;

    Ref addString(const QString &text);
    Ref addString(const char *latin1); // plain ASCII keys such as "$class"
    Ref addInteger(qint64 value);
    Ref addReal(double value);
    Ref addBool(bool value);
    Ref addData(QByteArrayView bytes);
    Ref addUid(uint64_t value);
    Ref addArray(std::span<const Ref> entries);
    Ref addDict(std::span<const Ref> keys, std::span<const Ref> values);

    // The finished list with the given top object.
    QByteArray finish(Ref top) const;

private:
    struct Object
    {
        uint32_t at; // scalars: offset of the encoded bytes; containers: first reference
        uint32_t size; // scalars: byte count; containers: number of references
        uint8_t marker; // 0 for a scalar, else 0xA0 (array) or 0xD0 (dictionary)
    };

    Ref addScalar(const char *bytes, qsizetype size);
    void appendHeader(uint8_t kind, uint64_t count);

    std::vector<Object> m_objects;
    QByteArray m_scalars;
    std::vector<Ref> m_refs;
    std::unordered_map<QString, Ref, FastStringHash> m_strings;
    std::unordered_map<std::string, Ref> m_asciiKeys;
    std::unordered_map<qint64, Ref> m_integers;
    // UIDs are small and dense (archive indexes): a table by value, with a
    // map for the rare large one.
    std::vector<Ref> m_smallUids;
    std::unordered_map<uint64_t, Ref> m_uids;
    Ref m_bools[2] = { UINT32_MAX, UINT32_MAX };
};
