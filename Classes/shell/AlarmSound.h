#pragma once

#include <QObject>

#include <memory>

class SoundEffect;

// The ball-search timer's alarm: the packaged "Ballsuchtimer-Alarm.wav"
// looping until stopped, through Qt Multimedia loaded on the first alarm.
// Without a GUI (tests of the core) it only counts.
// Main thread only.
class AlarmSound
{
public:
    static AlarmSound &shared();
    ~AlarmSound();

    void start();
    void stop();
    bool isPlaying() const { return m_playing; }
    int startCount() const { return m_starts; }

private:
    bool m_playing = false;
    int m_starts = 0;
    std::unique_ptr<SoundEffect> m_effect;
};
