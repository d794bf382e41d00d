#pragma once

#include "ZRDataItem.h"

#include <QString>

#include <functional>
#include <set>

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

// Records without "ObjectId" get "0". False only when a save failed.
bool markUnsynced(List list);

// The first record whose `key` is `value`.
ZRDataItem::Ptr find(const ZRDataItem::Ptr &list, const QString &key, const QString &value);
// Removes every record whose `key` is `value`; true when one went.
bool removeAll(const ZRDataItem::Ptr &list, const QString &key, const QString &value);

// The same backend update time (to the millisecond, as both keep it).
bool isSameMoment(const QDateTime &a, const QDateTime &b);

// The backend ids of the local records that the user's complete list of
// backend objects lacks: deleted elsewhere.
QStringList goneFrom(const ZRDataItem::Ptr &local, const std::set<QString> &onBackend);

// Removes the records with those backend ids, then puts the list in
// `order`; the number removed.
int removeRecords(
    List list, const QStringList &objectIds, const std::function<void(const ZRDataItem::Ptr &)> &order);

} // namespace SyncLists
