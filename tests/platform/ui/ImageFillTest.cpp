#include "Bundle.h"
#include "Image.h"
#include "PngFillReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

// A start screen's background on a desktop screen (an opaque PNG of
// 640x960), and a window of a phone's size.
const QString kPicture = QStringLiteral("QS_Menu_Screen_640x960");
const QSize kWindow(390, 844);
const QColor kUntouched(255, 0, 255);

// The whole fill as the reader gives it, in pixels of the area.
QImage wholeFill(const QSize &area)
{
    QFile file(Bundle::pathForPicture(kPicture));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PngFillReader::read(file, area).convertToFormat(QImage::Format_RGB32);
}

// What drawToFill leaves on a canvas of the window at the scale, given the
// exposed part (points); null when it drew nothing.
QImage drawn(qreal scale, const QRect &exposed)
{
    QImage canvas((QSizeF(kWindow) * scale).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(kUntouched);
    QPainter painter(&canvas);
    if (!Image::drawToFill(painter, kPicture, kWindow, exposed))
        return {};
    painter.end();
    canvas.setDevicePixelRatio(1);
    return canvas;
}

} // namespace

// A paint draws the rows it exposes, as the whole fill has them, and leaves
// the rest of the canvas alone; at twice the scale too.
TEST(ImageFill, DrawsTheExposedRowsOfTheFill)
{
    const struct
    {
        qreal scale;
        QRect exposed;
    } cases[] = {
        { 1, QRect(QPoint(), kWindow) },
        { 1, QRect(40, 300, 100, 58) }, // a button's place: whole rows of it
        { 1, QRect(0, 800, 390, 100) }, // reaching past the bottom
        { 2, QRect(0, 0, 390, 200) },
        { 2, QRect(0, 501, 390, 3) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("scale %1, rows %2 to %3")
                         .arg(c.scale)
                         .arg(c.exposed.top())
                         .arg(c.exposed.bottom())
                         .toStdString());
        const QImage canvas = drawn(c.scale, c.exposed);
        ASSERT_FALSE(canvas.isNull());
        const QImage fill = wholeFill(canvas.size());
        ASSERT_EQ(fill.size(), canvas.size());
        const int top = int(c.exposed.top() * c.scale);
        const int bottom = std::min(canvas.height(), int((c.exposed.bottom() + 1) * c.scale));
        int wrong = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            const bool exposed = y >= top && y < bottom;
            const auto *got = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
            const auto *want = reinterpret_cast<const QRgb *>(fill.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x)
                wrong += (exposed ? got[x] != want[x] : got[x] != kUntouched.rgb()) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A picture with transparency is not one drawn so: the caller decodes it.
TEST(ImageFill, LeavesOtherPicturesToTheCaller)
{
    QImage canvas(kWindow, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_FALSE(Image::drawToFill(painter, QStringLiteral("Rules_ButtonStroke"), kWindow, canvas.rect()));
    EXPECT_FALSE(Image::drawToFill(painter, QStringLiteral("NoSuchPicture"), kWindow, canvas.rect()));
    EXPECT_FALSE(Image::drawToFill(painter, QStringLiteral("../Images/") + kPicture, kWindow, canvas.rect()));
    EXPECT_FALSE(Image::drawToFill(painter, kPicture, kWindow, QRect()));
}
