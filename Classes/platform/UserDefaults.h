#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

// The app's user defaults: typed values in a property-list file, read with
// the platform's coercions. Every change is written through to the file at
// once (atomically), so a new instance on the same file - a process restart
// - sees it. Values registered with registerDefaults are seen by every read,
// including presence tests, while no stored value exists, and are never
// saved. Safe to use from any thread.
class UserDefaults
{
public:
    // The app's instance, on Library/Preferences/defaults.plist.
    static UserDefaults &standard();

    explicit UserDefaults(const QString &path);

    QString path() const { return m_path; }

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString &key) const;
    // A string, or a number's text; otherwise a null QString.
    QString stringForKey(const QString &key) const;
    // A number's integer (reals are truncated), a string's leading integer;
    // otherwise 0.
    qint64 integerForKey(const QString &key) const;
    // A number that is not 0, or a string read as the platform's boolValue;
    // otherwise false.
    bool boolForKey(const QString &key) const;
    // A number, or a string's leading real; otherwise 0.
    double doubleForKey(const QString &key) const;
    // The value when it has that type; otherwise empty.
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    // An invalid value removes the key. The value is kept as it will read
    // back from the file (see PropertyList::normalized); a value a property
    // list cannot hold is refused and reported on the console.
    void setObject(const QVariant &value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setBool(bool value, const QString &key);
    void setDouble(double value, const QString &key);
    void removeObjectForKey(const QString &key);

    // Adds to the registration domain (later registrations win per key).
    void registerDefaults(const QVariantMap &defaults);

    // Writes any change the last write could not; true when the file holds
    // every change.
    bool synchronize();

private:
    void load();
    // Called with m_mutex held.
    void store();

    const QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    bool m_dirty = false;
};
