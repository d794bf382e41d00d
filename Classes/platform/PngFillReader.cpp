#include "PngFillReader.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

namespace {

// Larger pictures are refused before anything is allocated for them.
constexpr png_uint_32 kMaxSide = 16384;

void readBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "truncated");
}

void quietWarning(png_structp, png_const_charp)
{ }

// A damaged file is the caller's cue to read it the usual way, which says
// what is wrong with it: nothing is printed here.
[[noreturn]] void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Where an output column or row samples the source: the two neighbours and
// the weight of the second, for bilinear scaling of the centred cut.
struct Tap
{
    int first = 0;
    int second = 0;
    float weight = 0;
};

std::vector<Tap> taps(int outCount, int offset, double scale, int sourceCount)
{
    std::vector<Tap> result(static_cast<size_t>(outCount));
    for (int i = 0; i < outCount; ++i) {
        const double at = std::clamp((i + offset + 0.5) * scale - 0.5, 0.0, double(sourceCount - 1));
        Tap &tap = result[size_t(i)];
        tap.first = int(at);
        tap.second = std::min(tap.first + 1, sourceCount - 1);
        tap.weight = float(at - tap.first);
    }
    return result;
}

// Where the scaled rows go: `row(y)` is the memory of output row y, and
// `done(y)` follows once it is written.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual uchar *row(int y) = 0;
    virtual void done(int y) = 0;
};

// The libpng part: no C++ object with a destructor lives across setjmp, so
// a longjmp out of libpng leaves nothing behind; the buffers belong to the
// caller. Output rows [firstRow, endRow) go to the sink.
bool decode(QIODevice &device, const QSize &area, int firstRow, int endRow, RowSink *sink,
    std::vector<png_byte> *rowA, std::vector<png_byte> *rowB, std::vector<Tap> *columns,
    std::vector<Tap> *lines)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &device, readBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool opaque = !(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !opaque
        || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const QSize full { int(width), int(height) };
    const QSize fill = full.scaled(area, Qt::KeepAspectRatioByExpanding);
    // Shrinking by more than half would skip source pixels: the caller's
    // area-averaging reader does that better.
    if (fill.width() * 2 < full.width() || fill.height() * 2 < full.height() || fill.width() < area.width()
        || fill.height() < area.height()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Every row as 8-bit R, G, B.
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    *columns = taps(
        area.width(), (fill.width() - area.width()) / 2, double(full.width()) / fill.width(), full.width());
    *lines = taps(area.height(), (fill.height() - area.height()) / 2, double(full.height()) / fill.height(),
        full.height());
    rowA->resize(size_t(width) * 3);
    rowB->resize(size_t(width) * 3);
    // rowA holds source row `haveA`, rowB the one after it.
    int haveA = -1;
    int haveB = -1;
    int next = 0; // the next source row libpng gives
    for (int y = 0; y < endRow; ++y) {
        const Tap &line = (*lines)[size_t(y)];
        while (haveB < line.second) {
            std::swap(*rowA, *rowB);
            haveA = haveB;
            png_read_row(png, rowB->data(), nullptr);
            haveB = next++;
        }
        if (y < firstRow)
            continue;
        const png_byte *top = haveA == line.first ? rowA->data() : rowB->data();
        const png_byte *bottom = rowB->data();
        const float wy = haveA == line.first ? line.weight : 0.0f;
        uchar *target = sink->row(y);
        for (int x = 0; x < area.width(); ++x) {
            const Tap &column = (*columns)[size_t(x)];
            const png_byte *a = top + column.first * 3;
            const png_byte *b = top + column.second * 3;
            const png_byte *c = bottom + column.first * 3;
            const png_byte *d = bottom + column.second * 3;
            for (int k = 0; k < 3; ++k) {
                const float upper = a[k] + (b[k] - a[k]) * column.weight;
                const float lower = c[k] + (d[k] - c[k]) * column.weight;
                target[x * 3 + k] = uchar(int(upper + (lower - upper) * wy + 0.5f));
            }
        }
        sink->done(y);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Buffers of one decode, outside the frame that calls setjmp.
struct Buffers
{
    std::vector<png_byte> rowA;
    std::vector<png_byte> rowB;
    std::vector<Tap> columns;
    std::vector<Tap> lines;
};

// Rows straight into one image of the whole area.
class ImageSink : public RowSink
{
public:
    explicit ImageSink(QImage &image)
        : m_image(image)
    { }
    uchar *row(int y) override { return m_image.scanLine(y); }
    void done(int) override { }

private:
    QImage &m_image;
};

// Rows gathered into strips, each handed out once full or at the end.
class StripSink : public RowSink
{
public:
    StripSink(int width, int stripRows, int endRow, const PngFillReader::Strip &strip)
        : m_strip(width, stripRows, QImage::Format_RGB888)
        , m_endRow(endRow)
        , m_handOut(strip)
    { }
    bool isNull() const { return m_strip.isNull(); }
    uchar *row(int y) override
    {
        if (m_first < 0)
            m_first = y;
        return m_strip.scanLine(y - m_first);
    }
    void done(int y) override
    {
        if (y - m_first + 1 < m_strip.height() && y + 1 < m_endRow)
            return;
        // The last strip may be shorter: a view of its rows, not a copy.
        const int rows = y - m_first + 1;
        const QImage part(
            m_strip.constBits(), m_strip.width(), rows, m_strip.bytesPerLine(), m_strip.format());
        m_handOut(m_first, part);
        m_first = -1;
    }

private:
    QImage m_strip;
    int m_first = -1;
    int m_endRow;
    const PngFillReader::Strip &m_handOut;
};

} // namespace

QImage PngFillReader::read(QIODevice &png, const QSize &area)
{
    if (area.isEmpty() || !png.isReadable())
        return {};
    QImage image(area, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    ImageSink sink(image);
    Buffers buffers;
    if (!decode(png, area, 0, area.height(), &sink, &buffers.rowA, &buffers.rowB, &buffers.columns,
            &buffers.lines))
        return {};
    return image;
}

bool PngFillReader::readRows(
    QIODevice &png, const QSize &area, int firstRow, int endRow, const Strip &strip, int stripRows)
{
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, area.height());
    if (area.isEmpty() || !png.isReadable() || firstRow >= endRow || stripRows < 1 || !strip)
        return false;
    StripSink sink(area.width(), std::min(stripRows, endRow - firstRow), endRow, strip);
    if (sink.isNull())
        return false;
    Buffers buffers;
    return decode(
        png, area, firstRow, endRow, &sink, &buffers.rowA, &buffers.rowB, &buffers.columns, &buffers.lines);
}
