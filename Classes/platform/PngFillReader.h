#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>

#include <functional>

// Reads an opaque PNG straight into the part of it that fills an area: the
// picture scaled to cover the area (keeping its aspect) and cut to it at the
// centre, as a full-screen background shows it. Rows are scaled as they are
// read, so neither the whole picture nor its scaled, uncut size is ever in
// memory: a start screen pays only for the pixels it shows.
// Any thread.
class PngFillReader
{
public:
    // Hands out rows of the filled area, from its top, as RGB888 images of
    // the area's width.
    using Strip = std::function<void(int firstRow, const QImage &rows)>;

    // The filled area as an RGB888 image of `area`'s size: three bytes a
    // pixel, as the picture is opaque, rather than the four of RGB32, which
    // for a full window is a third of a megabyte more. Null when the
    // bytes are not a PNG this reader takes (interlaced, with transparency,
    // shrunk by more than half, or damaged) or the area is empty: the caller
    // then reads the picture the usual way.
    // `png` is read from where it stands, a little at a time.
    static QImage read(QIODevice &png, const QSize &area);

    // The rows [firstRow, endRow) of what read() gives, handed out in strips
    // of at most `stripRows` rows that stay valid for the call only: a
    // screen draws them as they come and never holds the picture whole.
    // Rows above firstRow are read but not scaled. False when the bytes are
    // not a PNG this reader takes; strips handed out before a damaged part
    // was met stay handed out, the rest is not.
    static bool readRows(
        QIODevice &png, const QSize &area, int firstRow, int endRow, const Strip &strip, int stripRows = 32);
};
