#include "VideoPlayer.h"
#include "TestPaths.h"

#include "Localization.h"
#include "SoundEffect.h"
#include "TestSandbox.h"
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
    // One file per language: the same file again would not be opened anew.
    for (const char *language : { "en", "de" }) {
        QFile file(folder.filePath(QStringLiteral("broken-%1.mp4").arg(QLatin1String(language))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video at all");
    }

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
    // The user reads why in their language, not the engine's words.
    struct Case
    {
        const char *language;
        QString expected;
    };
    const Case cases[] = {
        { "en", QStringLiteral("This video can't be played.") },
        { "de", QStringLiteral("Dieses Video kann nicht abgespielt werden.") },
    };
    const QString previous = Localization::shared().language();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        Localization::shared().setLanguage(QLatin1String(c.language));
        errors.clear();
        player.open(folder.filePath(QStringLiteral("broken-%1.mp4").arg(QLatin1String(c.language))));
        player.play();
        EXPECT_TRUE(webtest::waitUntil([&] { return !errors.isEmpty(); }, 10000));
        EXPECT_EQ(errors.value(0), c.expected);
        EXPECT_FALSE(player.isPlaying());
    }
    Localization::shared().setLanguage(previous);
}

// Where no sound server runs (none at all, as on a desktop without sound,
// or one that can't be reached), a video with a sound track plays its
// pictures to its end without sound rather than stopping on an error.
TEST(VideoPlayerTest, AVideoWithSoundPlaysToItsEndWithoutASoundDevice)
{
    const char *const servers[] = { nullptr, "unix:/nonexistent/pinlore-no-sound-server" };
    for (const char *server : servers) {
        SCOPED_TRACE(server ? server : "no sound server");
        const ScopedEnvironment noSoundServer("PULSE_SERVER", server);
        VideoPlayer player;
        ASSERT_TRUE(player.isAvailable());
        QWidget parent;
        parent.resize(160, 120);
        QWidget *frames = player.videoWidget(&parent);
        frames->resize(parent.size());
        parent.show();
        QStringList errors;
        bool finished = false;
        qint64 furthest = 0;
        QObject::connect(&player, &VideoPlayer::errorOccurred, &player,
            [&](const QString &message) { errors << message; });
        QObject::connect(&player, &VideoPlayer::finished, &player, [&] { finished = true; });
        QObject::connect(&player, &VideoPlayer::positionChanged, &player,
            [&](qint64 ms) { furthest = std::max(furthest, ms); });
        // Three seconds of a moving ball with a 440 Hz tone (VP8 and Vorbis).
        player.open(TestPaths::fixturesDir() + QStringLiteral("/media/with-sound.webm"));
        player.play();
        EXPECT_TRUE(webtest::waitUntil([&] { return finished || !errors.isEmpty(); }, 30000));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(finished);
        EXPECT_GT(furthest, 2000);
        // The pictures were drawn on the screen, not only decoded.
        EXPECT_GT(frames->property("framesPainted").toInt(), 10);
    }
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
