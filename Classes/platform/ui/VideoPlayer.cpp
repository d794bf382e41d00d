/*
 * Plays a local video file through a backend loaded as a platform plugin, when one is available.
 * An internal listener forwards backend callbacks to this object's signals and routes errors
 * through reportError. Without a backend, every control does nothing, queries return zero or
 * false, the widget is a centred message, and open reports the reason after the call returns.
 */
#include "VideoPlayer.h"

#include "Console.h"
#include "Localization.h"
#include "MediaBackend.h"
#include "PlatformPlugin.h"

#include <QLabel>
#include <QTimer>

// Adapts backend callbacks to VideoPlayer's signals; the player owns it through m_listener, and
// its raw pointer is valid as long as the player is.
class VideoPlayerListener : public VideoPlayerBackend::Listener
{
public:
    explicit VideoPlayerListener(VideoPlayer *player)
        : m_player(player)
    { }
    void positionChanged(qint64 positionMs) override { Q_EMIT m_player->positionChanged(positionMs); }
    void durationChanged(qint64 durationMs) override { Q_EMIT m_player->durationChanged(durationMs); }
    void playingChanged(bool playing) override { Q_EMIT m_player->playingChanged(playing); }
    // Errors pass through reportError, which logs them and sends a localized message.
    void errorOccurred(const QString &message) override { m_player->reportError(message); }
    void finished() override { Q_EMIT m_player->finished(); }

private:
    VideoPlayer *m_player;
};

VideoPlayer::VideoPlayer(QObject *parent)
    : QObject(parent)
    , m_listener(std::make_unique<VideoPlayerListener>(this))
{
    // On failure, load returns null and m_unavailable gets the reason, which open later reports.
    if (auto *factory
        = PlatformPlugin::load<MultimediaFactory>(QStringLiteral("pinlore_multimedia"), &m_unavailable))
        m_backend.reset(factory->createVideoPlayer(m_listener.get()));
}

VideoPlayer::~VideoPlayer()
{
    // The backend reports to the listener until it is gone.
    m_backend.reset();
}

QWidget *VideoPlayer::videoWidget(QWidget *parent)
{
    // Made once: later calls return the same widget, whatever parent they pass.
    if (m_widget)
        return m_widget;
    if (m_backend) {
        m_widget = m_backend->videoWidget(parent);
    } else {
        auto *message = new QLabel(Localization::text(QStringLiteral("VideoPlayerUnavailable")), parent);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        m_widget = message;
    }
    return m_widget;
}

void VideoPlayer::open(const QString &path)
{
    // The path is kept for the log message; m_failed is cleared for the new file.
    m_path = path;
    m_failed = false;
    if (m_backend) {
        m_backend->open(QUrl::fromLocalFile(path));
        return;
    }
    // As a backend would: the error arrives after the call.
    QTimer::singleShot(0, this, [this] { reportError(m_unavailable); });
}

void VideoPlayer::reportError(const QString &reason)
{
    m_failed = true;
    // The log keeps the path and the raw reason; the signal carries localized text, chosen by
    // whether a backend exists.
    Console::warning(lcPlatform, QStringLiteral("Video %1 can't be played: %2").arg(m_path, reason));
    Q_EMIT errorOccurred(Localization::text(
        m_backend ? QStringLiteral("VideoCannotPlay") : QStringLiteral("VideoPlayerUnavailable")));
}

void VideoPlayer::play()
{
    if (m_backend)
        m_backend->play();
}

void VideoPlayer::pause()
{
    if (m_backend)
        m_backend->pause();
}

void VideoPlayer::seek(qint64 positionMs)
{
    if (m_backend)
        m_backend->seek(positionMs);
}

qint64 VideoPlayer::position() const
{
    return m_backend ? m_backend->position() : 0;
}

qint64 VideoPlayer::duration() const
{
    return m_backend ? m_backend->duration() : 0;
}

bool VideoPlayer::isPlaying() const
{
    return m_backend && m_backend->isPlaying();
}

void VideoPlayer::setMuted(bool muted)
{
    if (m_backend)
        m_backend->setMuted(muted);
}

void VideoPlayer::setVolume(float volume)
{
    if (m_backend)
        m_backend->setVolume(volume);
}

float VideoPlayer::volume() const
{
    return m_backend ? m_backend->volume() : 0.0f;
}

void VideoPlayer::setAspectFill(bool fill)
{
    if (m_backend)
        m_backend->setAspectFill(fill);
}
