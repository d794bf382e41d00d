#include "SupportPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

namespace {

// The orientation flag of a file (EXIF) as Qt reports it, in the phone's terms.
SupportPhoto::Orientation orientationOf(QImageIOHandler::Transformations transformation)
{
    using O = SupportPhoto::Orientation;
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return O::UpMirrored;
    case QImageIOHandler::TransformationRotate180:
        return O::Down;
    case QImageIOHandler::TransformationFlip:
        return O::DownMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return O::LeftMirrored;
    case QImageIOHandler::TransformationRotate90:
        return O::Right;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return O::RightMirrored;
    case QImageIOHandler::TransformationRotate270:
        return O::Left;
    default:
        return O::Up;
    }
}

// Qt refuses to decode a picture over its own allocation limit (128 MB by
// default, about 33.5 megapixels, so a 48 megapixel phone photo). The caps
// of this reader are checked before anything is decoded, so Qt's limit
// only has to fit the largest picture they let through: 8 bytes a pixel,
// as a PNG of 16 bits a channel decodes to 64-bit pixels.
void fitAllocationLimitToTheCaps()
{
    static const bool fitted = [] {
        constexpr qint64 bytesPerPixel = 8;
        constexpr int needed = int(SupportPhoto::kMaxPixels * bytesPerPixel / (1024 * 1024)) + 1;
        const int limit = QImageReader::allocationLimit();
        if (limit > 0 && limit < needed)
            QImageReader::setAllocationLimit(needed);
        return true;
    }();
    Q_UNUSED(fitted);
}

SupportPhoto::Result readFrom(QIODevice *device)
{
    fitAllocationLimitToTheCaps();
    QImageReader reader(device);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return { {}, QStringLiteral("not a picture") };
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return { {}, QStringLiteral("picture without a size") };
    if (size.width() > SupportPhoto::kMaxSide || size.height() > SupportPhoto::kMaxSide
        || qint64(size.width()) * size.height() > SupportPhoto::kMaxPixels)
        return { {}, QStringLiteral("picture too large (%1 x %2)").arg(size.width()).arg(size.height()) };
    const auto orientation = orientationOf(reader.transformation());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return { {}, reader.errorString() };
    // A file may report one size and hold another.
    if (image.width() > SupportPhoto::kMaxSide || image.height() > SupportPhoto::kMaxSide)
        return { {}, QStringLiteral("picture too large") };
    image = SupportPhoto::fixRotation(image, orientation);
    if (std::max(image.width(), image.height()) > SupportPhoto::kAttachSide)
        image = image.scaled(SupportPhoto::kAttachSide, SupportPhoto::kAttachSide, Qt::KeepAspectRatio,
            Qt::SmoothTransformation);
    // An attachment is 8 bits a channel, whatever the file held.
    if (image.depth() > 32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return { image, {} };
}

} // namespace

SupportPhoto::Result SupportPhoto::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { {}, file.errorString() };
    if (file.size() > kMaxFileBytes)
        return { {}, QStringLiteral("file too large (%1 bytes)").arg(file.size()) };
    return readFrom(&file);
}

SupportPhoto::Result SupportPhoto::read(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return { {}, QStringLiteral("file too large (%1 bytes)").arg(bytes.size()) };
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer);
}

QImage SupportPhoto::fixRotation(const QImage &image, Orientation orientation)
{
    // Mirroring first, then the turn, as the stored pixels were written by
    // a sensor turned by the orientation.
    QTransform turn;
    bool mirror = false;
    switch (orientation) {
    case Orientation::Up:
        return image;
    case Orientation::UpMirrored:
        mirror = true;
        break;
    case Orientation::Down:
        turn.rotate(180);
        break;
    case Orientation::DownMirrored:
        mirror = true;
        turn.rotate(180);
        break;
    case Orientation::Left:
        turn.rotate(-90);
        break;
    case Orientation::LeftMirrored:
        mirror = true;
        turn.rotate(-90);
        break;
    case Orientation::Right:
        turn.rotate(90);
        break;
    case Orientation::RightMirrored:
        mirror = true;
        turn.rotate(90);
        break;
    }
    const QImage source = mirror ? image.mirrored(true, false) : image;
    return source.transformed(turn);
}

QByteArray SupportPhoto::jpegData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 100))
        return {};
    return bytes;
}
