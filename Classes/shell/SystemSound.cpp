/*
 * Plays a generated click for system sounds, and counts and logs each request. The first play in a
 * GUI application writes the click WAV to tmp and loads it into a SoundEffect, which is reused
 * afterwards.
 */
#include "SystemSound.h"

#include "Console.h"
#include "AtomicFile.h"
#include "Sandbox.h"
#include "SharedInstance.h"
#include "SoundEffect.h"

#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include <cmath>

namespace {

// A 40 ms click as 16-bit mono PCM WAV, written once to tmp.
QString clickFile()
{
    const QString path = Sandbox::tmp() + QStringLiteral("/click.wav");
    // A file left by an earlier run is reused as it is.
    if (QFile::exists(path))
        return path;
    const int rate = 22050;
    // 22050 / 25 = 882 samples, which is 40 ms; at two bytes each the data is 1764 bytes.
    const int samples = rate / 25;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        // The envelope falls linearly from 1 at the first sample towards 0 at the last, so the
        // click fades out.
        const double envelope = 1.0 - double(i) / samples;
        const auto value = qint16(12000 * envelope * std::sin(2 * M_PI * 1800 * i / rate));
        qToLittleEndian<qint16>(value, pcm.data() + 2 * i);
    }
    QByteArray wav("RIFF");
    auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // The RIFF size is the file length minus 8: the 36 header bytes after it plus 1764 data bytes
    // give 1800.
    put32(36 + pcm.size());
    wav.append("WAVEfmt ");
    // Standard fmt chunk: a 16-byte body, PCM format 1, one channel, the sample rate, a byte rate
    // of rate × 2, block align 2 and 16 bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(pcm.size());
    wav.append(pcm);
    return AtomicFile::write(path, wav) ? path : QString(); // a failure is reported there
}

} // namespace

SystemSound &SystemSound::shared()
{
    static SharedInstance<SystemSound> instance;
    return instance.get([] { return std::make_unique<SystemSound>(); });
}

SystemSound::~SystemSound() = default;

void SystemSound::play(int soundId)
{
    ++m_count;
    Console::detail(lcShell, QStringLiteral("System sound %1 (vibration)").arg(soundId));
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!m_click) {
        const QString file = clickFile();
        if (file.isEmpty())
            return;
        m_click = std::make_unique<SoundEffect>(file);
    }
    m_click->play();
}
