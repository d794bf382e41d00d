/*
 * Resolves each setting from a process override, then the environment, then the INI file, then the
 * key's default. The file is read on first need into m_file; reload reads it without the lock and
 * swaps the whole map in under m_mutex. setFileValue writes one key through QSettings, keeps the
 * file owner-only and reloads so later reads see the change.
 */
#include "AppConfig.h"

#include "FileFailure.h"
#include "NumberText.h"
#include "PlainFile.h"
#include "Sandbox.h"
#include "SharedInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Matches how QSettings names INI keys: {"directory", "base_url"} gives "directory/base_url", the
// name used in both m_file and m_overrides.
QString fullName(const ConfigKey &key)
{
    return QString::fromUtf8(key.section) + QLatin1Char('/') + QString::fromUtf8(key.key);
}

} // namespace

QString ConfigKey::environmentName() const
{
    // For {"directory", "base_url"} this gives "PINLORE_DIRECTORY_BASE_URL"; dots and hyphens
    // become underscores, so "a.b-c" turns into "A_B_C".
    return (QStringLiteral("PINLORE_") + QString::fromUtf8(section) + QLatin1Char('_') + QString::fromUtf8(key))
        .toUpper()
        .replace(QLatin1Char('.'), QLatin1Char('_'))
        .replace(QLatin1Char('-'), QLatin1Char('_'));
}

AppConfig &AppConfig::shared()
{
    static SharedInstance<AppConfig> shared;
    return shared.get([] { return std::make_unique<AppConfig>(); });
}

QString AppConfig::filePath()
{
    return Sandbox::library() + QStringLiteral("/pinlore.conf");
}

void AppConfig::reload()
{
    // When the path is not a plain file the map stays empty, so every key falls back to the
    // environment or its default.
    QVariantMap values;
    // QSettings opens the file itself and would wait on a pipe for good;
    // anything but a plain file is refused (and named) first.
    if (PlainFile::isAbsentOrPlain(filePath())) {
        QSettings settings(filePath(), QSettings::IniFormat);
        for (const QString &name : settings.allKeys())
            values.insert(name, settings.value(name));
    }
    // Swapping the full map under the lock means a reader sees either the old or the new file
    // contents, never a mix.
    std::lock_guard lock(m_mutex);
    m_file = values;
    m_loaded = true;
}

QString AppConfig::fileValue(const ConfigKey &key) const
{
    // Called with m_mutex held.
    const auto it = m_file.constFind(fullName(key));
    // A missing key gives a null string, which value() uses to fall through to the default.
    if (it == m_file.cend())
        return QString();
    return it->toString();
}

QString AppConfig::value(const ConfigKey &key) const
{
    {
        // The lock is held only in this scope because reload below takes the same non-recursive
        // mutex.
        std::lock_guard lock(m_mutex);
        const auto overridden = m_overrides.constFind(fullName(key));
        if (overridden != m_overrides.cend())
            return overridden->toString();
    }
    const QByteArray environment = qgetenv(key.environmentName().toUtf8().constData());
    // isNull, not isEmpty, tells whether qgetenv found the variable.
    if (!environment.isNull())
        return QString::fromUtf8(environment);
    // The file is read on the first lookup that reaches it.
    if (!m_loaded)
        const_cast<AppConfig *>(this)->reload();
    std::lock_guard lock(m_mutex);
    const QString fromFile = fileValue(key);
    if (!fromFile.isNull())
        return fromFile;
    return QString::fromUtf8(key.defaultValue);
}

int AppConfig::intValue(const ConfigKey &key) const
{
    return static_cast<int>(NumberText::integerValue(value(key)));
}

double AppConfig::doubleValue(const ConfigKey &key) const
{
    return NumberText::doubleValue(value(key));
}

bool AppConfig::boolValue(const ConfigKey &key) const
{
    return NumberText::boolValue(value(key));
}

void AppConfig::setOverride(const ConfigKey &key, const QString &value)
{
    std::lock_guard lock(m_mutex);
    // A second override for the same key replaces the first.
    m_overrides.insert(fullName(key), value);
}

void AppConfig::clearOverrides()
{
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
}

bool AppConfig::setFileValue(const ConfigKey &key, const QString &value)
{
    const QString path = filePath();
    // Creates the Library folder so the first save has somewhere to write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Saving reads the file first.
    if (!PlainFile::isAbsentOrPlain(path)) {
        FileFailure::saveFailed(path, QStringLiteral("it is not a plain file"));
        return false;
    }
    {
        // QSettings saves through a temporary file and a rename, so a failed
        // write leaves the old file whole.
        QSettings settings(path, QSettings::IniFormat);
        // Removing the key lets later reads fall back to the key's default.
        if (value.isEmpty())
            settings.remove(fullName(key));
        else
            settings.setValue(fullName(key), value);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            FileFailure::saveFailed(path,
                settings.status() == QSettings::AccessError ? QStringLiteral("not writable")
                                                            : QStringLiteral("not readable as settings"));
            // Reloading keeps m_file in step with what is on disk after a failed save.
            reload();
            return false;
        }
    }
    // The file may hold keys and tokens, so only its owner may read or write it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // value() sees the new value only if no override or environment variable decides the key.
    reload();
    return true;
}

bool AppConfig::isSetOutsideFile(const ConfigKey &key) const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_overrides.contains(fullName(key)))
            return true;
    }
    // The file is not consulted: a key it sets still counts as set inside the file.
    return !qgetenv(key.environmentName().toUtf8().constData()).isNull();
}
