/*
 * Checks that PngWriter::encode makes a PNG that Qt decodes back to exactly the source pixels, for
 * opaque and translucent images of several sizes, and that an empty image encodes to nothing.
 * Noisy images come from a seeded generator, so every run compares the same pixels. The file test
 * saves into the sandbox root, reads the file back, then puts a folder where the file should go,
 * so that save has to return false and fill in its error.
 */
#include "PngWriter.h"

#include "TestSandbox.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// Pixels that any filter or byte-order slip would change: noise, with
// flat runs between.
QImage noisyImage(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Columns come in runs of seven: x 0 to 6 are white, 7 to 20 random, 21 to 27 white
            // again, and so on.
            const quint32 value = (x / 7) % 3 == 0 ? 0xFFFFFFFFu : random.generate();
            // An opaque image gets its alpha forced to 0xFF, so a random value cannot give it a
            // see-through pixel that RGB32 would not keep.
            image.setPixel(x, y, format == QImage::Format_RGB32 ? (value | 0xFF000000u) : value);
        }
    }
    // One pass through the premultiplied form leaves each translucent pixel with only the colour
    // that form can hold, for example none under alpha 0. The exact comparison then does not fail
    // on colour that no PNG round trip could bring back.
    return format == QImage::Format_ARGB32
        ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32)
        : image;
}

} // namespace

TEST(PngWriterTest, DecodesToTheSamePixels)
{
    for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32 }) {
        // Covers a single pixel, a tiny odd size and a row 257 pixels wide.
        for (const QSize size : { QSize(1, 1), QSize(3, 5), QSize(257, 31) }) {
            const QImage image = noisyImage(format, size.width(), size.height());
            const QByteArray bytes = PngWriter::encode(image);
            ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            const QImage decoded = QImage::fromData(bytes, "PNG");
            ASSERT_FALSE(decoded.isNull());
            // An opaque source must decode without an alpha channel, so the writer has to choose
            // the PNG colour type from the format.
            EXPECT_EQ(decoded.hasAlphaChannel(), format == QImage::Format_ARGB32);
            EXPECT_EQ(decoded.convertToFormat(format), image) << size.width() << "x" << size.height();
        }
    }
    EXPECT_TRUE(PngWriter::encode(QImage()).isEmpty());
}

class PngWriterFileTest : public TestSandbox
{
};

TEST_F(PngWriterFileTest, SaveReportsWhyItFailed)
{
    const QImage image = noisyImage(QImage::Format_RGB32, 8, 8);
    const QString path = root() + "/sheet.png";
    QString error;
    ASSERT_TRUE(PngWriter::save(image, path, &error)) << error.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image);
    ASSERT_TRUE(QDir().mkpath(root() + "/taken.png"));
    EXPECT_FALSE(PngWriter::save(image, root() + "/taken.png", &error));
    EXPECT_FALSE(error.isEmpty());
}
