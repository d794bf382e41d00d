// Feeds arbitrary bytes to the reader of the account backend's replies. The
// first byte picks the HTTP status, the rest is the reply body.
#include "ParseReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const long statuses[] = { 200, 201, 400, 401, 403, 404, 500, 502, 0 };
    const long status = statuses[data[0] % (sizeof(statuses) / sizeof(statuses[0]))];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ParseReply reply = ParseReply::read(status, body);
    // A reply is either a success with its object or an error with a code.
    if (reply.ok() == reply.error.isError())
        __builtin_trap();
    if (!reply.ok() && !reply.object.isEmpty())
        __builtin_trap();
    return 0;
}
