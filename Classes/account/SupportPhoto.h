#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A photo for a support request, read from a picture file the user chose:
// the bytes are checked against caps before anything is decoded, the
// picture is turned upright by its orientation flag, scaled down when it is
// larger than a mail should carry, and encoded as JPEG for the attachment.
// Threads: any (no widgets).
class SupportPhoto
{
public:
    // The phone's eight picture orientations: how the stored pixels must be
    // turned to be seen upright.
    enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

    // Caps on what is read: a file larger than kMaxFileBytes or a picture
    // larger than kMaxSide on a side or kMaxPixels in all is refused before
    // it is decoded; an accepted picture is scaled down to kAttachSide on
    // its longer side.
    static constexpr qint64 kMaxFileBytes = 40 * 1024 * 1024;
    static constexpr int kMaxSide = 12000;
    static constexpr qint64 kMaxPixels = 60LL * 1000 * 1000;
    static constexpr int kAttachSide = 2560;

    struct Result
    {
        QImage image; // upright, at most kAttachSide on its longer side; null on failure
        QString error; // what was wrong, for the log
    };

    // Reads a picture file (the caps above apply).
    static Result load(const QString &path);
    // Reads the bytes of a picture file.
    static Result read(const QByteArray &bytes);

    // The picture as seen upright.
    static QImage fixRotation(const QImage &image, Orientation orientation);

    // The attachment's bytes: JPEG at the highest quality.
    static QByteArray jpegData(const QImage &image);
};
