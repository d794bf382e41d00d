/*
 * Plays a WAV file through a backend made on the first play() from the multimedia plugin; m_tried
 * limits that attempt to once, so a missing plugin or non-GUI application makes every play()
 * return false without retrying.
 */
#include "SoundEffect.h"

#include "MediaBackend.h"
#include "PlatformPlugin.h"

#include <QGuiApplication>

SoundEffect::SoundEffect(const QString &wavFile)
    : m_file(wavFile)
{ }

SoundEffect::~SoundEffect() = default;

bool SoundEffect::play()
{
    if (!m_backend && !m_tried) {
        m_tried = true;
        // Audio output needs the GUI application's event loop.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            if (auto *factory = PlatformPlugin::load<MultimediaFactory>(QStringLiteral("pinlore_multimedia")))
                m_backend.reset(factory->createSoundEffect(QUrl::fromLocalFile(m_file)));
        }
    }
    if (!m_backend)
        return false;
    // Looping is applied on each play, so a setLooping between plays takes effect on the next one.
    m_backend->setLooping(m_looping);
    m_backend->play();
    return true;
}

void SoundEffect::stop()
{
    if (m_backend)
        m_backend->stop();
}
