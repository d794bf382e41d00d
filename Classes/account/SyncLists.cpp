/*
 * Implements list-file access for the synchronisation. Every read or change of a list file runs
 * inside MainQueue::sync, so it is made on the main thread while the calling worker waits. edit
 * loads the file and lets the caller's change decide whether to save; after a save, it reloads the
 * matching shared store and tells its consumer. Batch gathers such changes behind a mutex and
 * applies them together in one edit. The other helpers work on a loaded list or on the store's
 * file of ids deleted on this device, which settleDeleted reconciles with the backend.
 */
#include "SyncLists.h"

#include "Console.h"
#include "DirectoryKeys.h"
#include "MainQueue.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SyncObjects.h"
#include "ZRRecordKeys.h"

namespace SyncLists {

namespace {

// Maps each list to its file name: two literal names and two taken from DirectoryKeys. The final
// return is reached only for a value outside the enum.
QString fileOf(List list)
{
    switch (list) {
    case List::Archive:
        return QStringLiteral("gameArchive");
    case List::Players:
        return QStringLiteral("favoredPeoples");
    case List::Clubs:
        return DirectoryKeys::kFavoredClubs;
    case List::Places:
        return DirectoryKeys::kFavoredPlaces;
    }
    return {};
}

// Places is returned after the switch, so every path, including a value outside the enum, yields a
// store reference.
SCListStore &storeOf(List list)
{
    switch (list) {
    case List::Archive:
        return SCRoundArchiveDC::sharedInstanceOf();
    case List::Players:
        return SCPlayerFavoritesDC::sharedInstanceOf();
    case List::Clubs:
        return SCClubFavoritesDC::sharedInstanceOf();
    case List::Places:
        break;
    }
    return SCPlaceFavoritesDC::sharedInstanceOf();
}

// Runs inside MainQueue::sync in every caller here. A load that yields nothing gives a fresh empty
// item, so callers never get null.
ZRDataItem::Ptr load(List list)
{
    ZRDataItem::Ptr stored = ZRDataItem::load(fileOf(list), ZRRecordKeys::kDataFolder);
    return stored ? stored : ZRDataItem::create();
}

} // namespace

// The second check covers a queued block that did not run and left `stored` empty.
ZRDataItem::Ptr read(List list)
{
    ZRDataItem::Ptr stored;
    MainQueue::sync([&] { stored = load(list); });
    return stored ? stored : ZRDataItem::create();
}

// `saved` is set only by a successful save, so a change that returns false, a failed save and a
// block that never ran all give false. The store is reloaded, and its consumer told, only after
// the file was written.
bool edit(List list, const std::function<bool(const ZRDataItem::Ptr &stored)> &change)
{
    bool saved = false;
    MainQueue::sync([&] {
        const ZRDataItem::Ptr stored = load(list);
        if (!change(stored))
            return;
        saved = stored->save(fileOf(list));
        if (!saved) {
            Console::warning(
                lcAccount, QStringLiteral("Synchronisation could not save the list %1").arg(fileOf(list)));
            return;
        }
        SCListStore &store = storeOf(list);
        store.load();
        // The favourite players are shown filtered; the other stores filter
        // when they load.
        if (list == List::Players)
            store.applyFiltter();
        if (ZRDataConsumer *consumer = store.consumer())
            consumer->dataWasUpdated();
    });
    return saved;
}

Batch::Batch(List list)
    : m_list(list)
{ }

Batch::~Batch()
{
    flush();
}

// The change is queued under the lock, but the flush runs outside it, so other workers can keep
// adding while a full batch is written. With kSize 64, the 64th add flushes and returns the
// flush's result; the first 63 return true at once.
bool Batch::add(std::function<bool(const ZRDataItem::Ptr &stored)> change)
{
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        m_changes.push_back(std::move(change));
        full = int(m_changes.size()) >= kSize;
    }
    return !full || flush();
}

// Swapping under the lock takes every waiting change and empties the queue, so each change is made
// at most once even when two threads flush together.
bool Batch::flush()
{
    std::vector<std::function<bool(const ZRDataItem::Ptr &)>> changes;
    {
        std::lock_guard lock(m_mutex);
        changes.swap(m_changes);
    }
    if (changes.empty())
        return true;
    // The main thread may not run it any more (the app is quitting).
    bool made = false;
    bool wanted = false;
    // Every change runs even after an earlier one returned true; `wanted` ends true when any of
    // them asked for a save.
    const bool saved = edit(m_list, [&](const ZRDataItem::Ptr &stored) {
        made = true;
        for (const auto &change : changes)
            wanted = change(stored) || wanted;
        return wanted;
    });
    // `made` stays false only when the block never ran. When every change declines, nothing is
    // saved and the flush still succeeds. Example: changes returning false, true, false give
    // wanted true, so the result is the save's outcome.
    return made && (saved || !wanted);
}

// Records that already carry an ObjectId, real or "0", are left alone.
bool markUnsynced(List list)
{
    bool failed = false;
    const bool changed = edit(list, [](const ZRDataItem::Ptr &stored) {
        bool any = false;
        for (const ZRDataItem::Ptr &record : stored->children()) {
            if (!record->hasProperty(kObjectId)) {
                record->addStringProperty(kObjectId, kNotOnBackend);
                any = true;
            }
        }
        return any;
    });
    // edit() is false both for "nothing to mark" and for a failed save.
    if (!changed) {
        // To tell the two cases apart, the file is read again. If every record now has an
        // ObjectId, there was nothing to mark; a record still without one means the change was not
        // stored.
        const ZRDataItem::Ptr stored = read(list);
        for (const ZRDataItem::Ptr &record : stored->children())
            failed = failed || !record->hasProperty(kObjectId);
    }
    return !failed;
}

// Ids that fail SyncObjects::isObjectId are skipped; when several records hold the same id, the
// first in list order is kept.
QHash<QString, ZRDataItem::Ptr> byObjectId(const ZRDataItem::Ptr &list)
{
    QHash<QString, ZRDataItem::Ptr> records;
    for (const ZRDataItem::Ptr &record : list->children()) {
        const QString objectId = record->stringProperty(kObjectId);
        if (SyncObjects::isObjectId(objectId) && !records.contains(objectId))
            records.insert(objectId, record);
    }
    return records;
}

// Linear scan in list order; gives a null pointer when no record matches.
ZRDataItem::Ptr find(const ZRDataItem::Ptr &list, const QString &key, const QString &value)
{
    for (const ZRDataItem::Ptr &record : list->children()) {
        if (record->stringProperty(key) == value)
            return record;
    }
    return {};
}

// Checks every child, so all records with that value go, not only the first.
bool removeAll(const ZRDataItem::Ptr &list, const QString &key, const QString &value)
{
    bool removed = false;
    for (const ZRDataItem::Ptr &record : list->children()) {
        if (record->stringProperty(key) == value) {
            list->removeChild(record);
            removed = true;
        }
    }
    return removed;
}

// Reads the store's file of deleted ids, named by SCListStore::deletedIdsFileName from the list's
// file. A missing file gives an empty list, and malformed ids are dropped.
QStringList deletedHere(List list)
{
    QStringList ids;
    MainQueue::sync([&] {
        const ZRDataItem::Ptr deleted
            = ZRDataItem::load(SCListStore::deletedIdsFileName(fileOf(list)), ZRRecordKeys::kDataFolder);
        if (!deleted)
            return;
        for (const ZRDataItem::Ptr &entry : deleted->children()) {
            const QString objectId = entry->stringProperty(kObjectId);
            if (SyncObjects::isObjectId(objectId))
                ids << objectId;
        }
    });
    return ids;
}

// Rewrites that file only when it loads. A failed save is logged, and the file then keeps every id
// for the next pass.
void forgetDeleted(List list, const QStringList &objectIds)
{
    if (objectIds.isEmpty())
        return;
    MainQueue::sync([&] {
        const QString name = SCListStore::deletedIdsFileName(fileOf(list));
        const ZRDataItem::Ptr deleted = ZRDataItem::load(name, ZRRecordKeys::kDataFolder);
        if (!deleted)
            return;
        for (const QString &objectId : objectIds)
            removeAll(deleted, kObjectId, objectId);
        if (!deleted->save(name))
            Console::warning(
                lcAccount, QStringLiteral("Synchronisation could not save the list %1").arg(name));
    });
}

// Example: deleted here {a, b, c}, backend holds {b, c}. a is settled without a request, since it
// is already gone, while b and c are passed to deleteOnBackend. If c fails, a and b are forgotten,
// c stays for the next pass, and the result is false.
bool settleDeleted(List list, const std::set<QString> &onBackend,
    const std::function<bool(const QString &)> &deleteOnBackend)
{
    QStringList settled;
    bool allDeleted = true;
    for (const QString &objectId : deletedHere(list)) {
        if (!onBackend.count(objectId) || deleteOnBackend(objectId))
            settled << objectId;
        else
            allDeleted = false;
    }
    forgetDeleted(list, settled);
    return allDeleted;
}

// An invalid time never matches, not even another invalid one. Comparing milliseconds since the
// epoch ignores time-zone differences between the two.
bool isSameMoment(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

// Example: local ids {abc, 0, xyz} and backend {abc} give [xyz]. `onBackend` must be complete,
// because any id it lacks is reported as gone.
QStringList goneFrom(const ZRDataItem::Ptr &local, const std::set<QString> &onBackend)
{
    QStringList gone;
    for (const ZRDataItem::Ptr &record : local->children()) {
        const QString objectId = record->stringProperty(kObjectId);
        // "0" reads as an id too: a record still to go up was never there.
        if (objectId != kNotOnBackend && SyncObjects::isObjectId(objectId) && !onBackend.count(objectId))
            gone << objectId;
    }
    return gone;
}

// Returns 0 without touching the file when there are no ids. Otherwise `order` runs in the same
// edit, but its result is saved only when a record went. The count is the number of ids that
// matched, one per id however many records shared it.
int removeRecords(
    List list, const QStringList &objectIds, const std::function<void(const ZRDataItem::Ptr &)> &order)
{
    if (objectIds.isEmpty())
        return 0;
    int removed = 0;
    edit(list, [&](const ZRDataItem::Ptr &stored) {
        for (const QString &objectId : objectIds)
            removed += removeAll(stored, kObjectId, objectId) ? 1 : 0;
        order(stored);
        return removed > 0;
    });
    return removed;
}

} // namespace SyncLists
