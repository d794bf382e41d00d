/*
 * Builds in memory a zip of one entry of raw-deflated zeros, with the real CRC-32 and both sizes
 * in its local header and central directory entry, followed by the end record. zipBomb builds it
 * on first use and returns the same string afterwards.
 */
#include "ZipBomb.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr uLong kUnpackedBytes = 64ul * 1024 * 1024;
const char kEntryName[] = "normal_images/bomb.png";

// Writes little-endian, as zip fields are stored: 0x1234 appends 0x34 and then 0x12.
void put16(std::string &out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void put32(std::string &out, uint32_t value)
{
    put16(out, uint16_t(value & 0xFFFF));
    put16(out, uint16_t(value >> 16));
}

// Raw deflate (no zlib header), as zip entries hold it.
std::string deflateZeros(uLong size)
{
    z_stream stream {};
    // Negative window bits select raw deflate, and level 9 with memory level 9 gives the tightest
    // output for the zeros.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const std::vector<Bytef> zeros(1024 * 1024, 0);
    std::string out;
    std::vector<Bytef> buffer(64 * 1024);
    uLong left = size;
    int flush = Z_NO_FLUSH;
    do {
        // Input is handed over one zero megabyte at a time from the same buffer, 64 times for 64
        // MiB.
        if (stream.avail_in == 0 && left > 0) {
            const uLong chunk = std::min<uLong>(left, uLong(zeros.size()));
            stream.next_in = const_cast<Bytef *>(zeros.data());
            stream.avail_in = uInt(chunk);
            left -= chunk;
        }
        // Z_FINISH is requested once all input has been handed over. The loop ends when a
        // finishing call leaves output space, which means deflate has written everything.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        deflate(&stream, flush);
        out.append(reinterpret_cast<const char *>(buffer.data()), buffer.size() - stream.avail_out);
    } while (!(flush == Z_FINISH && stream.avail_out != 0));
    deflateEnd(&stream);
    return out;
}

uLong crcOfZeros(uLong size)
{
    const std::vector<Bytef> zeros(1024 * 1024, 0);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uLong done = 0; done < size; done += zeros.size())
        crc = crc32(crc, zeros.data(), uInt(std::min<uLong>(size - done, uLong(zeros.size()))));
    return crc;
}

std::string build()
{
    const std::string packed = deflateZeros(kUnpackedBytes);
    const uint32_t crc = uint32_t(crcOfZeros(kUnpackedBytes));
    const uint16_t nameLength = uint16_t(sizeof kEntryName - 1);
    // These fields appear, in the same order, in both the local header and the central directory
    // entry.
    auto common = [&](std::string &out) {
        put16(out, 20); // version needed
        put16(out, 0); // flags
        put16(out, 8); // deflate
        put16(out, 0); // time
        put16(out, 0x21); // date 1980-01-01
        put32(out, crc);
        put32(out, uint32_t(packed.size()));
        put32(out, uint32_t(kUnpackedBytes));
        put16(out, nameLength);
        put16(out, 0); // extra
    };
    std::string zip;
    put32(zip, 0x04034b50);
    common(zip);
    zip += kEntryName;
    zip += packed;
    const uint32_t directoryAt = uint32_t(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, 20); // made by
    common(zip);
    put16(zip, 0); // comment
    put16(zip, 0); // disk
    put16(zip, 0); // internal attributes
    put32(zip, 0); // external attributes
    // The entry's local header is the first record, at offset 0.
    put32(zip, 0); // local header offset
    zip += kEntryName;
    const uint32_t directorySize = uint32_t(zip.size()) - directoryAt;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    // Counts one entry on this disk and one entry in total.
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directoryAt);
    put16(zip, 0);
    return zip;
}

} // namespace

const std::string &zipBomb()
{
    static std::once_flag once;
    static std::string bomb;
    // call_once makes concurrent first callers wait for a single build.
    std::call_once(once, [] { bomb = build(); });
    return bomb;
}
