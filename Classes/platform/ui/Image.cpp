#include "Image.h"

#include "Bundle.h"
#include "PlainFile.h"
#include "PngFillReader.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <cmath>
#include <memory>

namespace {

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('/'))
        && !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The packaged pictures are PNG or JPEG, named so. Asked by its type, the
// reader takes Qt's own PNG reader without loading (and asking) every
// picture plugin; other files are read by their content.
void openPicture(QImageReader &reader, const QString &path)
{
    reader.setFileName(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
}

QPixmap readPicture(const QString &path)
{
    QImageReader reader;
    openPicture(reader, path);
    QImage image = reader.read();
    // Handed over, not copied: the pixmap takes the decoded pixels in place
    // instead of holding a converted copy beside them.
    if (!image.isNull())
        return QPixmap::fromImage(std::move(image));
    // A file whose content is another type than its name says.
    QPixmap picture;
    picture.load(path);
    return picture;
}

// The part of the picture at `path` that fills `area`, as namedToFill
// shows it; null when the picture is not larger than the fill (it is then
// shown whole) or can't be read. Any thread.
QImage readToFill(const QString &path, const QSize &area)
{
    QImageReader reader;
    openPicture(reader, path);
    const QSize full = reader.size();
    if (!full.isValid())
        return {};
    const QSize fill = full.scaled(area, Qt::KeepAspectRatioByExpanding);
    if (fill.width() >= full.width())
        return {};
    // Only the shown part is decoded, scaled row by row as it is read. Other
    // pictures go through the PNG reader, which scales row by row too but
    // keeps the parts cut off at the sides.
    QFile file(path);
    QImage shown;
    if (file.open(QIODevice::ReadOnly))
        shown = PngFillReader::read(file, area);
    file.close();
    if (shown.isNull()) {
        reader.setScaledSize(fill);
        shown = reader.read();
    }
    return shown;
}

} // namespace

QPixmap Image::named(const QString &name)
{
    if (!isPlainName(name))
        return {};
    const QString path = Bundle::pathForPicture(name);
    if (path.isEmpty())
        return {};
    QPixmap picture;
    if (QPixmapCache::find(path, &picture))
        return picture;
    picture = readPicture(path);
    if (!picture.isNull())
        QPixmapCache::insert(path, picture);
    return picture;
}

QPixmap Image::namedToFill(const QString &name, const QSize &area)
{
    if (!isPlainName(name) || area.isEmpty())
        return named(name);
    const QString path = Bundle::pathForPicture(name);
    if (path.isEmpty())
        return {};
    QImageReader reader;
    openPicture(reader, path);
    const QSize full = reader.size();
    if (!full.isValid())
        return named(name);
    const QSize fill = full.scaled(area, Qt::KeepAspectRatioByExpanding);
    if (fill.width() >= full.width())
        return named(name);
    const QString key = path + QStringLiteral("@%1x%2").arg(fill.width()).arg(fill.height());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Kept in the format read: an opaque background read at three bytes a
    // pixel would otherwise be widened to four.
    picture = QPixmap::fromImage(readToFill(path, area), Qt::NoFormatConversion);
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

QPixmap Image::namedScaled(const QString &name, const QSize &size)
{
    if (!isPlainName(name) || size.isEmpty())
        return {};
    const QString path = Bundle::pathForPicture(name);
    if (path.isEmpty())
        return {};
    QImageReader reader;
    openPicture(reader, path);
    const QSize full = reader.size();
    if (!full.isValid())
        return {};
    const QSize scaled = size.boundedTo(full);
    if (scaled != full)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(std::move(image));
}

bool Image::drawToFill(QPainter &painter, const QString &name, const QSize &size, const QRect &exposed)
{
    if (!isPlainName(name) || size.isEmpty() || exposed.isEmpty())
        return false;
    const QString path = Bundle::pathForPicture(name);
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize area = (QSizeF(size) * ratio).toSize();
    const QRect shown = exposed.intersected(QRect(QPoint(), size));
    const int top = int(std::floor(shown.top() * ratio));
    const int bottom = int(std::ceil((shown.bottom() + 1) * ratio));
    return PngFillReader::readRows(file, area, top, bottom, [&](int firstRow, const QImage &rows) {
        painter.drawImage(QRectF(0, firstRow / ratio, area.width() / ratio, rows.height() / ratio), rows);
    });
}

QPixmap Image::cached(const QString &name)
{
    if (!isPlainName(name))
        return {};
    // Cached files change when a download finishes, so they are read anew.
    QPixmap picture;
    picture.loadFromData(PlainFile::read(QDir(Sandbox::pictures()).filePath(name)).bytes);
    return picture;
}

QPixmap Image::withColor(const QColor &color)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    // Whole pixels per point: one point stays one point.
    const int side = std::max(1, qRound(scale));
    // With an alpha channel, also for an opaque colour: drawn stretched
    // over other pictures it blends the same way whatever the colour.
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(side);
    picture.fill(color);
    return QPixmap::fromImage(picture, Qt::NoOpaqueDetection);
}

QPixmap Image::tinted(const QPixmap &picture, const QColor &color)
{
    if (picture.isNull() || !color.isValid())
        return picture;
    QPixmap result(picture.size());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

void Image::drawStretchable(
    QPainter &painter, const QRect &target, const QPixmap &picture, int leftCap, int topCap)
{
    if (picture.isNull() || target.isEmpty())
        return;
    const int w = picture.width();
    const int h = picture.height();
    const int lc = std::clamp(leftCap, 0, w / 2);
    const int tc = std::clamp(topCap, 0, h / 2);
    // Columns and rows: left cap, stretched middle, right cap (same width).
    const int srcX[] = { 0, lc, w - lc, w };
    const int srcY[] = { 0, tc, h - tc, h };
    const int dstX[] = { target.left(), target.left() + lc, target.right() + 1 - lc, target.right() + 1 };
    const int dstY[] = { target.top(), target.top() + tc, target.bottom() + 1 - tc, target.bottom() + 1 };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect source(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            const QRect dest(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
            if (source.isEmpty() || dest.isEmpty())
                continue;
            painter.drawPixmap(dest, picture, source);
        }
    }
}
