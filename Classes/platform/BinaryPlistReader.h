#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Random access to the objects of a binary property list ("bplist00"),
// straight from its bytes. Nothing is parsed ahead and nothing recurses, so
// a damaged or hostile file costs no more than its size: every read checks
// its bounds and answers false (or Invalid) instead of reading outside the
// data. Keyed archives are flat tables of small objects; reading them in
// place avoids building a tree of tens of thousands of nodes.
// Threads: a reader is immutable once made; any number of threads may read
// through one.
class BinaryPlistReader
{
public:
    using Ref = uint64_t; // an object's index in the object table
    static constexpr Ref npos = UINT64_MAX;

    enum class Type { Invalid, Null, Bool, Integer, Real, Date, Data, String, Uid, Array, Set, Dict };

    explicit BinaryPlistReader(const QByteArray &data);

    bool isValid() const { return m_valid; }
    Ref top() const { return m_top; }
    uint64_t count() const { return m_count; }

    Type type(Ref object) const;

    bool boolValue(Ref object, bool &value) const;
    bool integer(Ref object, qint64 &value) const;
    bool real(Ref object, double &value) const; // reals and dates (seconds since 2001)
    bool data(Ref object, QByteArray &value) const;
    bool string(Ref object, QString &value) const;
    bool uid(Ref object, uint64_t &value) const;
    // True when the object is a text equal to the given ASCII text.
    bool stringEquals(Ref object, const char *ascii) const;

    // Arrays (and sets): the number of entries and the entry at an index.
    uint64_t arraySize(Ref array) const;
    Ref arrayEntry(Ref array, uint64_t index) const;
    // All entries at once; entries that point outside the table are npos.
    bool arrayEntries(Ref array, std::vector<Ref> &entries) const;
    // Dictionaries: the value stored under an ASCII key, or npos.
    Ref dictValue(Ref dict, const char *key) const;
    // All keys and values at once; entries that point outside the table are
    // npos.
    bool dictEntries(Ref dict, std::vector<Ref> &keys, std::vector<Ref> &values) const;

private:
    struct Header
    {
        uint8_t kind = 0; // high nibble of the marker
        uint8_t info = 0; // low nibble
        uint64_t count = 0; // length for texts, data and containers
        uint64_t at = 0; // where the payload starts
    };

    bool header(Ref object, Header &header) const;
    bool payloadFits(const Header &header, uint64_t unit) const;
    Ref refAt(uint64_t at) const;
    uint64_t readBigEndian(uint64_t at, int size) const;

    QByteArray m_data;
    const unsigned char *m_bytes = nullptr;
    bool m_valid = false;
    int m_offsetSize = 0;
    int m_refSize = 0;
    uint64_t m_count = 0;
    Ref m_top = npos;
    uint64_t m_tableOffset = 0;
};
