/*
 * Keeps user defaults in a map loaded once from a property-list file, with a second map of
 * registered defaults that reads fall back to. Each change edits the map under m_mutex and takes a
 * snapshot carrying a rising change number, then writes it outside that lock under m_fileMutex. A
 * snapshot no newer than what is on disk is skipped, and m_failed keeps a failed write pending for
 * synchronize or the next change.
 */
#include "UserDefaults.h"

#include "Console.h"
#include "FileFailure.h"
#include "PlainFile.h"
#include "PropertyList.h"
#include "Sandbox.h"
#include "SharedInstance.h"
#include "VariantValue.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

// The path is fixed at first use, so a later Sandbox::setRoot does not move this instance until it
// is dropped and made again.
UserDefaults &UserDefaults::standard()
{
    static SharedInstance<UserDefaults> shared;
    return shared.get([] {
        return std::make_unique<UserDefaults>(Sandbox::preferences() + QStringLiteral("/defaults.plist"));
    });
}

UserDefaults::UserDefaults(const QString &path)
    : m_path(path)
{
    load();
}

void UserDefaults::load()
{
    // A pipe or device in the file's place is refused (and named) without
    // waiting, and the registered defaults hold; the next change replaces it.
    const PlainFile::Contents file = PlainFile::read(m_path);
    // Only a Failed status is logged; any other status that is not ok returns quietly, leaving
    // both maps as they were.
    if (file.status == PlainFile::Status::Failed)
        Console::warning(lcPlatform, QStringLiteral("Not read: %1: %2").arg(m_path, file.error));
    if (!file.ok())
        return;
    QString error;
    const QVariant stored = PropertyList::fromData(file.bytes, &error);
    // Only a dictionary at the top is taken; anything else, parse errors included, goes to
    // keepDamaged with the parser's error, or a fixed reason when the parser gave none.
    if (stored.typeId() == QMetaType::QVariantMap) {
        m_values = stored.toMap();
        return;
    }
    // Starting from the registered defaults; the next change replaces the
    // file, so the damaged one is kept first.
    FileFailure::keepDamaged(
        m_path, error.isEmpty() ? QStringLiteral("the top value is not a dictionary") : error);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return it.value();
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return VariantValue::stringValue(objectForKey(key));
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return VariantValue::integerValue(objectForKey(key));
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return VariantValue::boolValue(objectForKey(key));
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return VariantValue::doubleValue(objectForKey(key));
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // Normalizing first makes the comparison below and the value in memory match what a reload
    // from the file would give.
    const QVariant stored = PropertyList::normalized(value);
    if (!stored.isValid()) {
        Console::warning(
            lcPlatform, QStringLiteral("User defaults: value for '%1' cannot be stored").arg(key));
        return;
    }
    Snapshot snapshot;
    {
        std::lock_guard lock(m_mutex);
        // The file holds this value already: no second write (start-up sets
        // many keys to what they were).
        const auto found = m_values.constFind(key);
        // The skip also needs the last write to have succeeded with no newer change pending
        // (m_written == m_changes); otherwise an equal value still writes, so the file catches up.
        if (found != m_values.constEnd() && *found == stored && !m_failed && m_written == m_changes)
            return;
        m_values.insert(key, stored);
        snapshot = snapshotLocked();
    }
    write(snapshot);
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    Snapshot snapshot;
    {
        std::lock_guard lock(m_mutex);
        if (m_values.remove(key) == 0)
            return;
        snapshot = snapshotLocked();
    }
    write(snapshot);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QVariant value = PropertyList::normalized(it.value());
        // A value a property list cannot hold is dropped here without a report, unlike in
        // setObject.
        if (value.isValid())
            m_registered.insert(it.key(), value);
    }
}

bool UserDefaults::synchronize()
{
    Snapshot snapshot;
    {
        std::lock_guard lock(m_mutex);
        // Only a failed last write leaves changes off disk; a fresh snapshot gets a number above
        // m_written, so write does not skip it.
        if (!m_failed)
            return true;
        snapshot = snapshotLocked();
    }
    return write(snapshot);
}

UserDefaults::Snapshot UserDefaults::snapshotLocked()
{
    // The pre-increment gives each snapshot its own number: three changes give 1, 2 and 3, and if
    // 3 lands first, write skips 2 because 2 <= m_written.
    return Snapshot { m_values, ++m_changes };
}

bool UserDefaults::write(const Snapshot &snapshot)
{
    // m_fileMutex lets one writer at a time through, while m_mutex is held only to compare and
    // record numbers, so readers never wait for the disk.
    std::lock_guard fileLock(m_fileMutex);
    {
        std::lock_guard lock(m_mutex);
        // A newer snapshot is on disk already.
        if (snapshot.change <= m_written)
            return !m_failed;
    }
    QString error;
    const QString folder = QFileInfo(m_path).absolutePath();
    bool ok = QDir().mkpath(folder);
    if (!ok)
        FileFailure::saveFailed(m_path, QStringLiteral("the folder %1 cannot be made").arg(folder));
    else
        ok = PropertyList::writeBinary(m_path, snapshot.values, &error); // reports a failure itself
    std::lock_guard lock(m_mutex);
    m_failed = !ok;
    if (ok)
        m_written = snapshot.change;
    return ok;
}
