/*
 * Plays the alarm for the shared instance. Every start is counted and marked as playing, but the
 * looping sound is built once, and played, only under a GUI application. Stop clears the flag and
 * stops any sound.
 */
#include "AlarmSound.h"

#include "Bundle.h"
#include "SharedInstance.h"
#include "SoundEffect.h"

#include <QGuiApplication>

AlarmSound &AlarmSound::shared()
{
    static SharedInstance<AlarmSound> instance;
    return instance.get([] { return std::make_unique<AlarmSound>(); });
}

AlarmSound::~AlarmSound() = default;

void AlarmSound::start()
{
    ++m_starts;
    m_playing = true;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!m_effect) {
        m_effect = std::make_unique<SoundEffect>(
            Bundle::pathForResource(QStringLiteral("Ballsuchtimer-Alarm"), QStringLiteral("wav")));
        m_effect->setLooping(true);
    }
    m_effect->play();
}

void AlarmSound::stop()
{
    m_playing = false;
    if (m_effect)
        m_effect->stop();
}
