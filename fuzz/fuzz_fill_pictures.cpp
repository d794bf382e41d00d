// Background pictures read straight into the part that fills a screen: the
// first four bytes choose the area, the rest is the file. Whatever the
// bytes, the answer is nothing or a picture of exactly that area.
#include "FuzzSupport.h"
#include "PngFillReader.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    if (size < 4)
        return 0;
    const QSize area(1 + (data[0] | (data[1] & 0x03) << 8), 1 + (data[2] | (data[3] & 0x03) << 8));
    QByteArray bytes = FuzzSupport::bytes(data + 4, size - 4);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage shown = PngFillReader::read(buffer, area);
    if (!shown.isNull() && shown.size() != area)
        std::abort();
    return 0;
}
