#include "AlarmSound.h"

#include "Bundle.h"
#include "SharedInstance.h"

#include <QGuiApplication>
#include <QSoundEffect>
#include <QUrl>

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
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl::fromLocalFile(Bundle::pathForResource(QStringLiteral("Ballsuchtimer-Alarm"),
            QStringLiteral("wav"))));
        m_effect->setLoopCount(QSoundEffect::Infinite);
    }
    m_effect->play();
}

void AlarmSound::stop()
{
    m_playing = false;
    if (m_effect)
        m_effect->stop();
}
