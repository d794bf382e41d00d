#pragma once

#include "ZRDataItem.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <set>
#include <vector>

// The list files the synchronisation reads and changes: the round archive,
// the favourite players, clubs and courses. Every change is a
// load-change-save of the file made on the main thread, where the screens
// and archiving make theirs, so neither side's change is lost; the shared
// store then reads the file again and its screen is told.
// Threads: any; changes wait for the main thread (inline there).
namespace SyncLists {

enum class List { Archive, Players, Clubs, Places };

// The marks the synchronisation keeps on list records.
inline const QString kObjectId = QStringLiteral("ObjectId");
inline const QString kUpdateDate = QStringLiteral("UpdateDate");
inline const QString kIsEdited = QStringLiteral("isEdited");
inline const QString kIsDeleted = QStringLiteral("isDeleted");
// "ObjectId" of a record not on the backend yet.
inline const QString kNotOnBackend = QStringLiteral("0");

// The stored list as it is in the file, records marked deleted included
// (an empty list when there is no file).
ZRDataItem::Ptr read(List list);

// Runs `change` on the stored list; when it returns true the file is saved
// and the store re-reads it. False when nothing was saved (no change, a
// failed save - logged - or the app is quitting).
bool edit(List list, const std::function<bool(const ZRDataItem::Ptr &stored)> &change);

// Changes to one list gathered and made together, in one load-change-save:
// a pass that changes a record for each backend object saves the list once
// a batch, not once an object (each save writes the whole list, so one an
// object made a pass's cost grow with the square of the list). The changes
// are made once kSize of them wait, at flush() and when the batch goes.
// Only for changes that may wait: a process that ends in between loses them.
// Threads: any (a pass's workers add side by side).
class Batch
{
public:
    static constexpr int kSize = 64;

    explicit Batch(List list);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // False when the batch this change completed could not be saved (logged).
    bool add(std::function<bool(const ZRDataItem::Ptr &stored)> change);
    // Makes the waiting changes. False when a change was to be saved and
    // the save failed (logged), or the app is quitting.
    bool flush();

private:
    List m_list;
    std::mutex m_mutex;
    std::vector<std::function<bool(const ZRDataItem::Ptr &)>> m_changes;
};

// Records without "ObjectId" get "0". False only when a save failed.
bool markUnsynced(List list);

// The records with a backend id, by that id (the first of each).
QHash<QString, ZRDataItem::Ptr> byObjectId(const ZRDataItem::Ptr &list);

// The first record whose `key` is `value`.
ZRDataItem::Ptr find(const ZRDataItem::Ptr &list, const QString &key, const QString &value);
// Removes every record whose `key` is `value`; true when one went.
bool removeAll(const ZRDataItem::Ptr &list, const QString &key, const QString &value);

// The backend ids of records the user deleted on this device since the
// last synchronisation (the store remembers them), and forgetting those
// whose backend copy is gone.
QStringList deletedHere(List list);
void forgetDeleted(List list, const QStringList &objectIds);

// Deletes on the backend (through `deleteOnBackend`, true when it is gone)
// what was deleted here and is still among the user's objects; forgets
// every id whose copy is gone. False when a deletion failed.
bool settleDeleted(List list, const std::set<QString> &onBackend,
    const std::function<bool(const QString &)> &deleteOnBackend);

// The same backend update time (to the millisecond, as both keep it).
bool isSameMoment(const QDateTime &a, const QDateTime &b);

// The backend ids of the local records that the user's complete list of
// backend objects lacks: deleted elsewhere. Records still to go up ("0")
// are never among them.
QStringList goneFrom(const ZRDataItem::Ptr &local, const std::set<QString> &onBackend);

// Removes the records with those backend ids, then puts the list in
// `order`; the number removed.
int removeRecords(
    List list, const QStringList &objectIds, const std::function<void(const ZRDataItem::Ptr &)> &order);

} // namespace SyncLists
