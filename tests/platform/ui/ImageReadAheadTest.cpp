#include "Executor.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <QPixmapCache>

namespace {

// A start screen's background, and the window it fills.
const QString kPicture = QStringLiteral("QS_Menu_Screen_640x960");
const QSize kWindow(390, 844);

QImage readOnTheSpot(const QSize &area)
{
    QPixmapCache::clear();
    return Image::namedToFill(kPicture, area).toImage();
}

} // namespace

// What a worker read ahead is what the screen would have read itself, for
// the area asked for; another area is read on the spot, and a read ahead
// is taken once.
TEST(ImageReadAhead, GivesThePictureAReadOnTheSpotGives)
{
    const QImage expected = readOnTheSpot(kWindow);
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(expected.size(), kWindow);

    for (bool waitForTheWorker : { true, false }) {
        SCOPED_TRACE(waitForTheWorker ? "read before it is asked for" : "asked for at once");
        QPixmapCache::clear();
        Image::readToFillAhead(kPicture, kWindow);
        if (waitForTheWorker) {
            ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(30)));
        }
        EXPECT_EQ(Image::namedToFill(kPicture, kWindow).toImage(), expected);
        QPixmapCache::clear();
        EXPECT_EQ(Image::namedToFill(kPicture, kWindow).toImage(), expected);
    }

    const QSize smaller(300, 500);
    const QImage expectedSmaller = readOnTheSpot(smaller);
    Image::readToFillAhead(kPicture, kWindow);
    ASSERT_TRUE(Executor::shared().waitForIdle(std::chrono::seconds(30)));
    QPixmapCache::clear();
    EXPECT_EQ(Image::namedToFill(kPicture, smaller).toImage(), expectedSmaller);
    EXPECT_EQ(Image::namedToFill(kPicture, kWindow).toImage(), expected);
}
