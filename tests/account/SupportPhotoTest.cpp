#include "TestSandbox.h"

#include "SupportPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

using SupportPhotoTest = TestSandbox;
using O = SupportPhoto::Orientation;

// A 2 x 3 picture whose six pixels differ:  a b / c d / e f.
QImage letters()
{
    QImage image(2, 3, QImage::Format_RGB32);
    const char *names = "abcdef";
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 2, i / 2, qRgb(names[i], 0, 0));
    return image;
}

// The pixels row by row, as letters, rows separated by "/".
std::string pixels(const QImage &image)
{
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0)
            text += '/';
        for (int x = 0; x < image.width(); ++x)
            text += char(qRed(image.pixel(x, y)));
    }
    return text;
}

TEST_F(SupportPhotoTest, EachOrientationIsTurnedUpright)
{
    // What a viewer shows for each of the eight orientation flags (the EXIF
    // meanings 1 to 8), worked out by hand on a b / c d / e f.
    const struct
    {
        O orientation;
        const char *upright;
    } cases[] = {
        { O::Up, "ab/cd/ef" },
        { O::UpMirrored, "ba/dc/fe" },
        { O::Down, "fe/dc/ba" },
        { O::DownMirrored, "ef/cd/ab" },
        { O::LeftMirrored, "ace/bdf" },
        { O::Right, "eca/fdb" },
        { O::RightMirrored, "fdb/eca" },
        { O::Left, "bdf/ace" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(pixels(SupportPhoto::fixRotation(letters(), c.orientation)), c.upright) << int(c.orientation);
}

TEST_F(SupportPhotoTest, AJpegIsReadUprightByItsOrientationFlag)
{
    // Left half red, right half blue, stored with "turn 90 degrees clockwise".
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored)) << writer.errorString().toStdString();

    const SupportPhoto::Result photo = SupportPhoto::read(bytes);
    ASSERT_FALSE(photo.image.isNull()) << photo.error.toStdString();
    EXPECT_EQ(photo.image.size(), QSize(20, 40));
    // The left edge is now the top.
    EXPECT_GT(qRed(photo.image.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(photo.image.pixel(10, 35)), 200);
}

TEST_F(SupportPhotoTest, WhatIsNotAPictureOrTooLargeIsRefusedBeforeDecoding)
{
    // A valid PNG header that claims 20000 x 20000 pixels, with no pixel data.
    const QByteArray hugePng = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200004e2000004e20"
                                                   "0806000000e3704639");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "text", QByteArrayLiteral("Dear support, this is not a picture.") },
        { "empty", QByteArray() },
        { "huge dimensions", hugePng },
        { "truncated png", QByteArray::fromHex("89504e470d0a1a0a0000000d4948") },
    };
    for (const auto &c : cases) {
        const SupportPhoto::Result photo = SupportPhoto::read(c.bytes);
        EXPECT_TRUE(photo.image.isNull()) << c.name;
        EXPECT_FALSE(photo.error.isEmpty()) << c.name;
    }

    // A file over the byte cap is refused without reading it.
    const QString path = root() + QStringLiteral("/big.jpg");
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(SupportPhoto::kMaxFileBytes + 1));
    big.close();
    const SupportPhoto::Result tooBig = SupportPhoto::load(path);
    EXPECT_TRUE(tooBig.image.isNull());
    EXPECT_TRUE(tooBig.error.contains(QStringLiteral("too large"))) << tooBig.error.toStdString();
    EXPECT_TRUE(SupportPhoto::load(root() + QStringLiteral("/missing.jpg")).image.isNull());
}

TEST_F(SupportPhotoTest, LargePhotosAreScaledDownAndSmallOnesKept)
{
    const struct
    {
        QSize stored;
        QSize attached;
    } cases[] = {
        { QSize(3000, 1000), QSize(2560, 853) },
        { QSize(1000, 5120), QSize(500, 2560) },
        { QSize(640, 480), QSize(640, 480) },
        // A 48 megapixel phone photo, beyond the decoder's default limit.
        { QSize(8000, 6000), QSize(2560, 1920) },
    };
    for (const auto &c : cases) {
        QImage image(c.stored, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = root() + QStringLiteral("/photo.png");
        ASSERT_TRUE(image.save(path, "PNG"));
        const SupportPhoto::Result photo = SupportPhoto::load(path);
        EXPECT_EQ(photo.image.size(), c.attached) << photo.error.toStdString();
    }
}

// A PNG of 16 bits a channel decodes to 8 bytes a pixel: 30 megapixels
// (6000 x 5000) are 240 MB, beyond a limit sized for 4 bytes a pixel (the
// caps' 60 megapixels at 4 bytes: 229 MB). It attaches like an 8-bit one.
TEST_F(SupportPhotoTest, SixteenBitPhotosAttachLikeEightBitOnes)
{
    const QString path = root() + QStringLiteral("/photo16.png");
    {
        QImage image(6000, 5000, QImage::Format_RGBX64);
        image.fill(QColor(0, 200, 40));
        QImageWriter writer(path, "png");
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    }
    {
        // The file holds 16 bits a channel (the IHDR's bit depth, byte 24).
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(26);
        ASSERT_EQ(head.size(), 26);
        ASSERT_EQ(int(uchar(head.at(24))), 16);
    }
    const SupportPhoto::Result photo = SupportPhoto::load(path);
    ASSERT_FALSE(photo.image.isNull()) << photo.error.toStdString();
    EXPECT_EQ(photo.image.size(), QSize(2560, 2133));
    EXPECT_LE(photo.image.depth(), 32);
    const QColor middle = photo.image.pixelColor(1280, 1066);
    EXPECT_NEAR(middle.green(), 200, 2);
    EXPECT_NEAR(middle.red(), 0, 2);
    EXPECT_TRUE(SupportPhoto::jpegData(photo.image).startsWith("\xff\xd8\xff"));
}

TEST_F(SupportPhotoTest, AttachmentBytesAreAJpegOfThePhoto)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray jpeg = SupportPhoto::jpegData(image);
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPG"));
    EXPECT_EQ(decoded.size(), QSize(30, 20));
}

} // namespace
