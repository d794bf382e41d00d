#pragma once

#include <QString>

#include <memory>

class SoundEffectBackend;

// A short sound from a WAV file, once or looping until stopped. Qt
// Multimedia is loaded (as a plugin) on the first play, not before; without
// it, or without a GUI application, nothing sounds and play() says so.
// Main thread only.
class SoundEffect
{
public:
    explicit SoundEffect(const QString &wavFile);
    ~SoundEffect();

    // Takes effect on the next play.
    void setLooping(bool looping) { m_looping = looping; }
    // Starts the sound; false when it can't be played here.
    bool play();
    void stop();

private:
    QString m_file;
    bool m_looping = false;
    std::unique_ptr<SoundEffectBackend> m_backend;
    bool m_tried = false;
};
