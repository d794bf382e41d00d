#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// The seam between the app's sound and video classes (SoundEffect,
// VideoPlayer, in the program) and Qt Multimedia (the "pinlore_multimedia"
// plugin, loaded on first use). Only plain abstract classes cross it; the
// plugin links Qt Multimedia and nothing of ours. Main thread only.

// A short sound from a WAV file, played with low latency, once or looping
// until stopped.
class SoundEffectBackend
{
public:
    virtual ~SoundEffectBackend() = default;
    virtual void setLooping(bool looping) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
};

// A video player over one local file.
class VideoPlayerBackend
{
public:
    // What the player reports to its owner; times in milliseconds.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void positionChanged(qint64 positionMs) = 0;
        virtual void durationChanged(qint64 durationMs) = 0;
        virtual void playingChanged(bool playing) = 0;
        // The file could not be opened or played; the text names why.
        virtual void errorOccurred(const QString &message) = 0;
        // Playback reached the end.
        virtual void finished() = 0;
    };

    virtual ~VideoPlayerBackend() = default;
    // The widget that shows the frames; made once, owned by parent.
    virtual QWidget *videoWidget(QWidget *parent) = 0;
    virtual void open(const QUrl &file) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void setMuted(bool muted) = 0;
    // 0 (silent) to 1 (full).
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // Fill the widget (cutting the picture) instead of fitting it.
    virtual void setAspectFill(bool fill) = 0;
};

// The plugin's root object.
class MultimediaFactory
{
public:
    virtual ~MultimediaFactory() = default;
    virtual SoundEffectBackend *createSoundEffect(const QUrl &wavFile) = 0;
    virtual VideoPlayerBackend *createVideoPlayer(VideoPlayerBackend::Listener *listener) = 0;
};

#define PinloreMultimediaFactory_iid "org.pinlore.MultimediaFactory/2"
Q_DECLARE_INTERFACE(MultimediaFactory, PinloreMultimediaFactory_iid)
