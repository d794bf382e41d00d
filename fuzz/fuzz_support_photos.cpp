// Feeds arbitrary bytes to the reader of the picture files attached to
// support requests: any format Qt reads, with the size caps checked before
// decoding and the orientation flag applied.
#include "SupportPhoto.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SupportPhoto::Result photo = SupportPhoto::read(bytes);
    // A picture is read or refused with a reason, and never over the caps.
    if (photo.image.isNull() == photo.error.isEmpty())
        __builtin_trap();
    if (!photo.image.isNull()
        && std::max(photo.image.width(), photo.image.height()) > SupportPhoto::kAttachSide)
        __builtin_trap();
    return 0;
}
