#pragma once

#include <memory>

class SoundEffect;

// The system sounds the app plays. The phone's vibration (sound 4095) is a
// short click here, played through Qt Multimedia (loaded on the first
// click) when a GUI application runs, and logged. Main thread.
class SystemSound
{
public:
    static constexpr int kVibrate = 4095;

    static SystemSound &shared();
    ~SystemSound();

    void play(int soundId);
    int playCount() const { return m_count; }

private:
    int m_count = 0;
    std::unique_ptr<SoundEffect> m_click;
};
