// The realtime database's event stream, fed in two pieces split at the first
// byte's value, and each event's data read as a value; also a one-shot reply.
#include "EventStreamParser.h"
#include "HttpRealtimeDatabase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = size ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    EventStreamParser parser;
    for (const QByteArray &piece : { bytes.left(split), bytes.mid(split) }) {
        for (const EventStreamParser::Event &event : parser.feed(piece))
            HttpRealtimeDatabase::putValue(event.data);
    }
    HttpRealtimeDatabase::replyValue(bytes);
    return 0;
}
