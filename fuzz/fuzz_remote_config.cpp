// The remote configuration's reply body.
#include "HttpRemoteConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QHash<QString, QString> values;
    // fromRawData wraps the fuzzer's bytes without copying, so they are valid only during this
    // call; the parsed values are then discarded.
    HttpRemoteConfig::parse(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), values);
    return 0;
}
