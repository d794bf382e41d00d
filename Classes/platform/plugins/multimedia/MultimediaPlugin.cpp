#include "MultimediaPlugin.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QImage>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <memory>

namespace {

// Paints the player's frames itself. A QVideoWidget shows them in a native
// window of its own, which on X11 stays above every sibling widget, so the
// control panel laid over the video could neither be seen nor tapped.
class FrameView : public QWidget
{
public:
    // The sink belongs to the player, which may outlive this view or go first.
    FrameView(QVideoSink *sink, QWidget *parent)
        : QWidget(parent)
    {
        // Named, and counting the frames it painted, so that a measurement
        // of the video start can see the first one on screen.
        setObjectName(QStringLiteral("videoFrame"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_frame = frame.toImage();
            update();
        });
    }

    void setFill(bool fill)
    {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // Fit shows the whole frame; fill covers the view and crops.
        QSize size = m_frame.size().scaled(
            this->size(), m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
        setProperty("framesPainted", property("framesPainted").toInt() + 1);
    }

private:
    QImage m_frame;
    bool m_fill = false;
};

class Sound : public SoundEffectBackend
{
public:
    explicit Sound(const QUrl &file) { m_effect.setSource(file); }
    void setLooping(bool looping) override { m_effect.setLoopCount(looping ? QSoundEffect::Infinite : 1); }
    void play() override { m_effect.play(); }
    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};

class Player : public VideoPlayerBackend
{
public:
    explicit Player(Listener *listener)
        : m_listener(listener)
    { }

    ~Player() override { dropPlayer(); }

    QWidget *videoWidget(QWidget *parent) override
    {
        if (!m_widget) {
            m_widget = new FrameView(&m_sink, parent);
            m_widget->setFill(m_fill);
        }
        return m_widget;
    }
    // An engine player of its own for every file: what the engine still
    // reports about the last one (a late error of a file it could not play)
    // is not heard, and does not stop the new one.
    void open(const QUrl &file) override
    {
        m_file = file;
        m_wantsToPlay = false;
        m_restartsLeft = kRestarts;
        startPlayer(0);
    }
    void play() override
    {
        m_wantsToPlay = true;
        if (m_player)
            m_player->play();
    }
    void pause() override
    {
        m_wantsToPlay = false;
        if (m_player)
            m_player->pause();
    }
    void seek(qint64 positionMs) override
    {
        if (m_player)
            m_player->setPosition(positionMs);
    }
    qint64 position() const override { return m_player ? m_player->position() : 0; }
    qint64 duration() const override { return m_player ? m_player->duration() : 0; }
    bool isPlaying() const override
    {
        return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    }
    void setMuted(bool muted) override { m_audio.setMuted(muted); }
    void setVolume(float volume) override { m_audio.setVolume(qBound(0.0f, volume, 1.0f)); }
    float volume() const override { return m_audio.volume(); }
    void setAspectFill(bool fill) override
    {
        m_fill = fill;
        if (m_widget)
            m_widget->setFill(fill);
    }

private:
    // Starts the file again in a new engine player, from the given position.
    void startPlayer(qint64 positionMs)
    {
        dropPlayer();
        m_player = std::make_unique<QMediaPlayer>();
        connectPlayer(m_player.get());
        m_player->setSource(m_file);
        if (positionMs > 0) {
            QMediaPlayer *player = m_player.get();
            QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                [player, positionMs](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::LoadedMedia)
                        player->setPosition(positionMs);
                },
                Qt::SingleShotConnection);
        }
        if (m_wantsToPlay)
            m_player->play();
    }

    void connectPlayer(QMediaPlayer *player)
    {
        // Without a sound device (no sound server runs) the engine's audio
        // sink fails and stops the whole video with it: the video then
        // plays without sound.
        if (!QMediaDevices::audioOutputs().isEmpty())
            player->setAudioOutput(&m_audio);
        player->setVideoSink(&m_sink);
        QObject::connect(player, &QMediaPlayer::positionChanged, player,
            [this](qint64 position) { m_listener->positionChanged(position); });
        QObject::connect(player, &QMediaPlayer::durationChanged, player,
            [this](qint64 duration) { m_listener->durationChanged(duration); });
        QObject::connect(
            player, &QMediaPlayer::playbackStateChanged, player, [this](QMediaPlayer::PlaybackState state) {
                m_listener->playingChanged(state == QMediaPlayer::PlayingState);
            });
        // A frame on screen shows the stream plays: a later failure gets
        // its restarts anew.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, player, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                m_restartsLeft = kRestarts;
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
            [this, player](QMediaPlayer::Error, const QString &message) {
                // The engine's video sink hands each frame to the GUI thread
                // and ends the whole stream ("Internal data stream error")
                // when that thread was busy for a few hundred milliseconds,
                // as it is while a page loads or on a loaded machine. The
                // file is whole, so it starts again where it stood; a file
                // that shows no frame in several tries is reported.
                if (m_restartsLeft > 0) {
                    --m_restartsLeft;
                    const qint64 position = player->position();
                    QObject::disconnect(player, nullptr, nullptr, nullptr);
                    // Not from within the failing player's own signal.
                    QTimer::singleShot(0, &m_sink, [this, position] { startPlayer(position); });
                    return;
                }
                // A file that can't be played leaves the player stopped, not
                // "playing" nothing.
                player->stop();
                m_listener->errorOccurred(
                    message.isEmpty() ? QStringLiteral("the video can't be played") : message);
            });
        QObject::connect(
            player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    m_listener->finished();
            });
    }

    void dropPlayer()
    {
        if (!m_player)
            return;
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        m_player->stop();
        m_player->setVideoSink(nullptr);
        m_player->setAudioOutput(nullptr);
        m_player.reset();
    }

    static constexpr int kRestarts = 3;

    Listener *m_listener;
    QUrl m_file;
    bool m_wantsToPlay = false;
    int m_restartsLeft = kRestarts;
    QAudioOutput m_audio;
    QVideoSink m_sink;
    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<FrameView> m_widget;
    bool m_fill = false;
};

} // namespace

SoundEffectBackend *MultimediaPlugin::createSoundEffect(const QUrl &wavFile)
{
    return new Sound(wavFile);
}

VideoPlayerBackend *MultimediaPlugin::createVideoPlayer(VideoPlayerBackend::Listener *listener)
{
    return new Player(listener);
}
