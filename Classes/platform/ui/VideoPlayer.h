#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class VideoPlayerBackend;
class VideoPlayerListener;

// Plays one local video file. Qt Multimedia is loaded (as a plugin) when the
// first player is made, never at start-up; without it the player is
// unavailable: videoWidget() shows a message and open() reports an error.
//
//   auto *player = new VideoPlayer(this);
//   layout->addWidget(player->videoWidget(parentWidget));
//   connect(player, &VideoPlayer::durationChanged, ...);
//   connect(player, &VideoPlayer::positionChanged, ...);
//   connect(player, &VideoPlayer::errorOccurred, ...);
//   player->open(path);
//   player->play();  pause();  seek(ms);
//
// Times are milliseconds. Main thread only.
class VideoPlayer : public QObject
{
    Q_OBJECT

public:
    explicit VideoPlayer(QObject *parent = nullptr);
    ~VideoPlayer() override;

    // Whether Qt Multimedia could be loaded.
    bool isAvailable() const { return m_backend != nullptr; }

    // The widget that shows the frames (a message when the player is
    // unavailable); made on the first call, owned by parent.
    QWidget *videoWidget(QWidget *parent);

    // Opens a file; errorOccurred follows when it can't be played.
    void open(const QString &path);
    void play();
    void pause();
    void seek(qint64 positionMs);
    qint64 position() const;
    qint64 duration() const;
    bool isPlaying() const;
    // The file opened last can't be played (errorOccurred came for it).
    bool hasFailed() const { return m_failed; }
    void setMuted(bool muted);
    // 0 to 1; 0 while the player is unavailable.
    void setVolume(float volume);
    float volume() const;
    void setAspectFill(bool fill);

Q_SIGNALS:
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void playingChanged(bool playing);
    // The file can't be played (or the player is unavailable): `message`
    // says so in the user's language; the engine's own words go to the
    // console with the file.
    void errorOccurred(const QString &message);
    // Playback reached the end of the file.
    void finished();

private:
    friend class VideoPlayerListener;
    void reportError(const QString &reason);

    std::unique_ptr<VideoPlayerListener> m_listener;
    std::unique_ptr<VideoPlayerBackend> m_backend;
    QString m_unavailable;
    QString m_path;
    QPointer<QWidget> m_widget;
    bool m_failed = false;
};
