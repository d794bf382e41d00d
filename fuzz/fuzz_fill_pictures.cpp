// Background pictures read straight into the part that fills a screen: the
// first four bytes choose the area, the next two the rows a paint asks for,
// the rest is the file. Whatever the bytes, the answer is nothing or a
// picture of exactly that area, and the rows come as strips of the area's
// width, in order, within the rows asked for.
#include "FuzzSupport.h"
#include "PngFillReader.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    if (size < 6)
        return 0;
    const QSize area(1 + (data[0] | (data[1] & 0x03) << 8), 1 + (data[2] | (data[3] & 0x03) << 8));
    const int firstRow = data[4] * area.height() / 256;
    const int endRow = firstRow + 1 + data[5] * area.height() / 256;
    QByteArray bytes = FuzzSupport::bytes(data + 6, size - 6);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage shown = PngFillReader::read(buffer, area);
    if (!shown.isNull() && shown.size() != area)
        std::abort();
    buffer.seek(0);
    int next = firstRow;
    PngFillReader::readRows(
        buffer, area, firstRow, endRow,
        [&](int row, const QImage &strip) {
            if (row != next || strip.width() != area.width() || strip.height() < 1 || strip.height() > 16)
                std::abort();
            next = row + strip.height();
            if (next > std::min(endRow, area.height()))
                std::abort();
        },
        16);
    return 0;
}
