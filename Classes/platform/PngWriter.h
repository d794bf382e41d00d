#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG files of the app's own drawings (sheets, rule pictures): flat colours
// and text, where the encoder's usual search for the best filter of every
// row costs more than the drawing. Rows are written unfiltered and
// compressed for speed; the pixels are exactly those of the image.
// Any thread.
class PngWriter
{
public:
    // The PNG bytes of the image; empty when it could not be encoded.
    static QByteArray encode(const QImage &image);
    // Writes the PNG to path through AtomicFile; false (with the reason in
    // *error, and reported) when that failed.
    static bool save(const QImage &image, const QString &path, QString *error = nullptr);
};
