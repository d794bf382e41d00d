#include "VideoPlayer.h"

#include "SoundEffect.h"
#include "WebPageTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

// Qt Multimedia comes as a plugin on first use: the player shows frames in a
// widget of its own and reports a file it can't play.
TEST(VideoPlayerTest, ReportsAFileItCannotPlay)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("broken.mp4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();

    VideoPlayer player;
    ASSERT_TRUE(player.isAvailable());
    QWidget parent;
    QWidget *frames = player.videoWidget(&parent);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->parent(), &parent);
    EXPECT_EQ(player.videoWidget(&parent), frames);

    QStringList errors;
    QObject::connect(
        &player, &VideoPlayer::errorOccurred, &player, [&](const QString &message) { errors << message; });
    player.open(path);
    player.play();
    EXPECT_TRUE(webtest::waitUntil([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_FALSE(errors.value(0).isEmpty());
    EXPECT_FALSE(player.isPlaying());
}

TEST(VideoPlayerTest, SoundEffectPlaysInAGuiApplication)
{
    QTemporaryDir folder;
    // A 10 ms silent 8 kHz mono WAV.
    QByteArray wav(
        "RIFF\x00\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
        "\x02\x00\x10\x00data\xa0\x00\x00\x00",
        44);
    wav.append(QByteArray(160, '\0'));
    const QString path = folder.filePath("tick.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    SoundEffect sound(path);
    EXPECT_TRUE(sound.play());
}
