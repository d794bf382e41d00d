#include "Image.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A packaged 600x140 picture with an alpha channel (a rule book button).
const QString kPicture = QStringLiteral("Rules_ButtonStroke");
const QSize kFile(600, 140);

} // namespace

// Read at the size asked for, never larger than the file in either
// direction; nothing for an empty size, an unknown picture or a name that
// leaves the package.
TEST(ImageScaled, ReadsAtTheSizeAskedForBoundedByTheFile)
{
    const struct
    {
        QSize asked;
        QSize read;
    } cases[] = {
        { { 358, 80 }, { 358, 80 } },
        { { 300, 70 }, { 300, 70 } },
        { { 1200, 280 }, kFile },
        { { 1200, 80 }, { 600, 80 } },
        { { 600, 140 }, kFile },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.asked.width()).arg(c.asked.height()).toStdString());
        EXPECT_EQ(Image::namedScaled(kPicture, c.asked).size(), c.read);
    }
    EXPECT_TRUE(Image::namedScaled(kPicture, QSize()).isNull());
    EXPECT_TRUE(Image::namedScaled(kPicture, QSize(0, 80)).isNull());
    EXPECT_TRUE(Image::namedScaled(QStringLiteral("NoSuchPicture"), QSize(100, 20)).isNull());
    EXPECT_TRUE(Image::namedScaled(QStringLiteral("../Resources/Rules_ButtonStroke"), QSize(100, 20)).isNull());
}

// The smaller read shows the picture: each pixel as the whole file scaled
// down smoothly to that size shows it, within what two smooth scalings may
// differ by.
TEST(ImageScaled, TheSmallerReadIsThePictureScaledDown)
{
    const QSize size(358, 80);
    const QImage read = Image::namedScaled(kPicture, size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage whole = Image::named(kPicture).toImage();
    ASSERT_EQ(whole.size(), kFile);
    const QImage expected = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), size);
    int far = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = read.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qAlpha(a) - qAlpha(b)) > 40 || (qAlpha(b) == 255
                    && (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40
                        || std::abs(qBlue(a) - qBlue(b)) > 40)))
                ++far;
        }
    }
    // Edges of the symbol may land a pixel apart; the picture itself not.
    EXPECT_LT(far, size.width() * size.height() / 50) << far << " pixels differ";
}
