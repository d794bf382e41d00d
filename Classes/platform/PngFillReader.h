#pragma once

#include <QImage>
#include <QIODevice>
#include <QSize>

// Reads an opaque PNG straight into the part of it that fills an area: the
// picture scaled to cover the area (keeping its aspect) and cut to it at the
// centre, as a full-screen background shows it. Rows are scaled as they are
// read, so neither the whole picture nor its scaled, uncut size is ever in
// memory: a start screen pays only for the pixels it shows.
// Any thread.
class PngFillReader
{
public:
    // The filled area as an RGB888 image of `area`'s size: three bytes a
    // pixel, as the picture is opaque, rather than the four of RGB32, which
    // for a full window is a third of a megabyte more. Null when the
    // bytes are not a PNG this reader takes (interlaced, with transparency,
    // shrunk by more than half, or damaged) or the area is empty: the caller
    // then reads the picture the usual way.
    // `png` is read from where it stands, a little at a time.
    static QImage read(QIODevice &png, const QSize &area);
};
