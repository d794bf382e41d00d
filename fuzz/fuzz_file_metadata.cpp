// The file store's metadata and download-address replies.
#include "HttpCloudFileStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying, so these bytes live only for this
    // call; both parsers read the same input.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpCloudFileStore::parseMetadata(bytes);
    HttpCloudFileStore::parseDownloadUrl(bytes);
    return 0;
}
