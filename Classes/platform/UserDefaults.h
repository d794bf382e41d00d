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
// saved. Any thread: reads and changes take the instance's lock only for
// the moment of the change; the file is written from a snapshot after that
// lock is released, one writer at a time, so a slow disk never holds up a
// reader and an older snapshot never lands after a newer one. A write that
// fails is reported with the file and the reason (FileFailure), and a file
// that cannot be read is kept beside as "<file>.damaged" while the app goes
// on with the registered defaults.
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
    // Called with m_mutex held: the values to write and their change number.
    struct Snapshot
    {
        QVariantMap values;
        quint64 change = 0;
    };
    Snapshot snapshotLocked();
    // Called without m_mutex.
    bool write(const Snapshot &snapshot);

    const QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    quint64 m_changes = 0; // changes made
    quint64 m_written = 0; // the newest change on disk
    bool m_failed = false; // the last write failed
    std::mutex m_fileMutex; // one writer of the file at a time
};
