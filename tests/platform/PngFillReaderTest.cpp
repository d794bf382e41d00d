#include "PngFillReader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// A background-like picture: a sky gradient over stripes of grass, with a
// flag near the left edge that a wrong cut would move or lose.
QImage landscape(const QSize &size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height() / 2.0);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(150, 200, 230));
    painter.fillRect(0, 0, size.width(), size.height() / 2, sky);
    for (int stripe = 0; stripe < 8; ++stripe)
        painter.fillRect(stripe * size.width() / 8, size.height() / 2, size.width() / 8, size.height() / 2,
            stripe % 2 ? QColor(40, 120, 50) : QColor(60, 150, 60));
    painter.fillRect(size.width() / 5, size.height() / 3, size.width() / 20, size.height() / 4, Qt::red);
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage readToFill(const QByteArray &png, const QSize &area)
{
    QByteArray copy = png;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return PngFillReader::read(buffer, area);
}

// What the screen showed before: the whole picture smoothly scaled to cover
// the area, cut at the centre.
QImage expectedFill(const QImage &picture, const QSize &area)
{
    const QImage scaled = picture.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2,
        area.width(), area.height());
}

} // namespace

TEST(PngFillReaderTest, ShowsTheCentreOfThePictureScaledToCoverTheArea)
{
    struct Case
    {
        QSize picture;
        QSize area;
    };
    const Case cases[] = {
        { { 640, 960 }, { 390, 844 } }, // a wide picture on a tall window: the sides go
        { { 1125, 2436 }, { 780, 1688 } }, // the same shape, scaled only
        { { 640, 960 }, { 600, 400 } }, // a tall picture on a wide area: top and bottom go
        { { 300, 200 }, { 300, 200 } }, // already the area's size
        { { 200, 300 }, { 390, 844 } }, // smaller than the area: scaled up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 into %3x%4")
                         .arg(c.picture.width())
                         .arg(c.picture.height())
                         .arg(c.area.width())
                         .arg(c.area.height())
                         .toStdString());
        const QImage picture = landscape(c.picture);
        const QImage read = readToFill(pngOf(picture), c.area);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), c.area);
        // Opaque, so three bytes a pixel.
        EXPECT_EQ(read.format(), QImage::Format_RGB888);
        const QImage shown = read.convertToFormat(QImage::Format_RGB32);
        const QImage expected = expectedFill(picture, c.area).convertToFormat(QImage::Format_RGB32);
        double total = 0;
        int worst = 0;
        for (int y = 0; y < c.area.height(); ++y) {
            const auto *got = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = 0; x < c.area.width(); ++x) {
                for (int d : { qRed(got[x]) - qRed(want[x]), qGreen(got[x]) - qGreen(want[x]),
                         qBlue(got[x]) - qBlue(want[x]) }) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        }
        // Bilinear against Qt's area average: alike everywhere, apart from
        // a pixel's worth at the sharp edges.
        EXPECT_LT(total / (3.0 * c.area.width() * c.area.height()), 2.0);
        EXPECT_LT(worst, 160);
    }
}

TEST(PngFillReaderTest, LeavesToTheUsualReaderWhatItDoesNotTake)
{
    const QByteArray opaque = pngOf(landscape({ 640, 960 }));
    const QImage translucent = [] {
        QImage image = landscape({ 64, 96 }, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(1, 2, 3, 100));
        return image;
    }();
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QSize area;
    };
    const Case cases[] = {
        { "transparency", pngOf(translucent), { 32, 48 } },
        { "shrunk by more than half", opaque, { 100, 100 } },
        { "an empty area", opaque, { 0, 844 } },
        { "cut short", opaque.left(opaque.size() / 2), { 390, 844 } },
        { "not a PNG", QByteArray("GIF89a not a png at all"), { 390, 844 } },
        { "nothing", QByteArray(), { 390, 844 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(readToFill(c.bytes, c.area).isNull());
        QByteArray copy = c.bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        int rows = 0;
        const bool read = PngFillReader::readRows(buffer, c.area, 0, c.area.height(),
            [&rows](int, const QImage &strip) { rows += strip.height(); });
        // A file cut short may have given its first strips before it ended.
        EXPECT_FALSE(read);
        if (QByteArray(c.what) != "cut short") {
            EXPECT_EQ(rows, 0);
        }
    }
    EXPECT_FALSE(readToFill(opaque, { 390, 844 }).isNull());
}

// Rows handed out strip by strip are the rows of the whole fill, each once,
// top to bottom, whatever the range and the strip's height.
TEST(PngFillReaderTest, HandsOutTheRowsOfTheFillInStrips)
{
    const QSize area(390, 844);
    const QByteArray png = pngOf(landscape({ 640, 960 }));
    const QImage whole = readToFill(png, area);
    ASSERT_FALSE(whole.isNull());
    struct Case
    {
        int first;
        int end;
        int stripRows;
    };
    const Case cases[] = {
        { 0, 844, 32 }, // the whole area; the last strip is shorter
        { 300, 358, 32 }, // a button's rows
        { 843, 844, 32 }, // the last row alone
        { 100, 2000, 7 }, // past the bottom: up to the last row
        { -5, 10, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("rows %1 to %2 by %3").arg(c.first).arg(c.end).arg(c.stripRows).toStdString());
        QByteArray copy = png;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const int first = std::max(c.first, 0);
        const int end = std::min(c.end, area.height());
        int next = first;
        bool same = true;
        const bool read = PngFillReader::readRows(
            buffer, area, c.first, c.end,
            [&](int firstRow, const QImage &strip) {
                same = same && firstRow == next && strip.width() == area.width()
                    && strip.height() <= c.stripRows && strip.format() == QImage::Format_RGB888;
                for (int y = 0; same && y < strip.height(); ++y)
                    same = std::memcmp(strip.constScanLine(y), whole.constScanLine(firstRow + y),
                               size_t(area.width()) * 3)
                        == 0;
                next = firstRow + strip.height();
            },
            c.stripRows);
        EXPECT_TRUE(read);
        EXPECT_TRUE(same);
        EXPECT_EQ(next, end);
    }
}
