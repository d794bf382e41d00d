#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A quick hash of texts for the archive writers' tables, which look up every
// text of a record tree. Seeded once per process at random, so that texts
// from outside cannot be chosen to collide. Any thread.
struct FastStringHash
{
    static uint64_t seed();

    size_t operator()(QStringView text) const noexcept
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        size_t size = size_t(text.size()) * sizeof(char16_t);
        uint64_t h = seed() ^ (uint64_t(size) * 0x9E3779B97F4A7C15ull);
        while (size >= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, bytes, 8);
            h = mix(h ^ chunk);
            bytes += 8;
            size -= 8;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, bytes, size);
        return size_t(mix(h ^ tail));
    }
    size_t operator()(const QString &text) const noexcept { return (*this)(QStringView(text)); }

private:
    static uint64_t mix(uint64_t h)
    {
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }
};
