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
        m_source = file;
        m_wantsToPlay = false;
        // Without a sound device (no sound server runs) the engine's audio
        // sink fails and stops the whole video with it: the video then
        // plays without sound.
        startPlayer(!QMediaDevices::audioOutputs().isEmpty(), 0);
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
    // A new engine player for the source, from the given position.
    void startPlayer(bool withSound, qint64 positionMs)
    {
        dropPlayer();
        ++m_generation;
        m_withSound = withSound;
        m_player = std::make_unique<QMediaPlayer>();
        connectPlayer(m_player.get());
        m_player->setSource(m_source);
        if (positionMs > 0)
            m_player->setPosition(positionMs);
        if (m_wantsToPlay)
            m_player->play();
    }

    // A listed sound device may still not open (a sound server that went
    // away, a remote session, a device another program holds): the engine
    // then fails the whole video. The pictures matter more than the sound,
    // so the video goes on without it from where it was; only a video that
    // fails without sound too can't be played.
    bool playWithoutSoundAfter(QMediaPlayer *failed)
    {
        if (!m_withSound)
            return false;
        QObject::disconnect(failed, nullptr, nullptr, nullptr);
        const qint64 position = failed->position();
        const int generation = m_generation;
        // Not inside the failed player's own signal: it is deleted here.
        QTimer::singleShot(0, &m_sink, [this, generation, position] {
            if (generation == m_generation)
                startPlayer(false, position);
        });
        return true;
    }

    void connectPlayer(QMediaPlayer *player)
    {
        if (m_withSound)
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
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
            [this, player](QMediaPlayer::Error, const QString &message) {
                if (playWithoutSoundAfter(player))
                    return;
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

    Listener *m_listener;
    QUrl m_source;
    // Play was asked for last (not pause): a new engine player plays on.
    bool m_wantsToPlay = false;
    // The engine player has the audio output.
    bool m_withSound = false;
    // Counts engine players: a delayed start meant for an earlier one is
    // dropped.
    int m_generation = 0;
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
