#pragma once

#include <QString>
#include <QVariant>

#include <mutex>

// One setting of pinlore.conf: its INI section, its key and the value used
// when neither the file nor the environment sets it. The subsystem that owns
// a setting declares it once, as a constant:
//     inline const ConfigKey kDirectoryBaseUrl { "directory", "base_url", "https://..." };
struct ConfigKey
{
    const char *section;
    const char *key;
    const char *defaultValue;

    // "PINLORE_<SECTION>_<KEY>", upper case.
    QString environmentName() const;
};

// The build-time settings of the app (service addresses, ids, keys and
// tokens): read from Library/pinlore.conf (INI) in the sandbox, then
// overridden by PINLORE_<SECTION>_<KEY> from the environment. The repository
// only ever holds placeholders; values are never logged here.
// Thread-safe: any thread may read; tests may set values.
class AppConfig
{
public:
    static AppConfig &shared();

    // Library/pinlore.conf of the current sandbox.
    static QString filePath();

    // Environment first, then the file, then the key's default.
    QString value(const ConfigKey &key) const;
    int intValue(const ConfigKey &key) const;
    double doubleValue(const ConfigKey &key) const;
    bool boolValue(const ConfigKey &key) const;

    // Overrides for this process (tests, the run script's embedded default);
    // an override wins over the environment and the file.
    void setOverride(const ConfigKey &key, const QString &value);
    void clearOverrides();

    // Writes the key into pinlore.conf (an empty value removes it), keeping
    // its other keys, and reads the file again; the file stays private to
    // its user. False, with the failure reported, when it could not be saved.
    bool setFileValue(const ConfigKey &key, const QString &value);
    // Whether the environment or an override decides the key (the file's
    // value then does not count).
    bool isSetOutsideFile(const ConfigKey &key) const;

    // Reads the file again (after the sandbox root changed).
    void reload();

private:
    QString fileValue(const ConfigKey &key) const;

    mutable std::mutex m_mutex;
    QVariantMap m_file;
    QVariantMap m_overrides;
    bool m_loaded = false;
};
