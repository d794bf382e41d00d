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

ZRDataItem::Ptr load(List list)
{
    ZRDataItem::Ptr stored = ZRDataItem::load(fileOf(list), ZRRecordKeys::kDataFolder);
    return stored ? stored : ZRDataItem::create();
}

} // namespace

ZRDataItem::Ptr read(List list)
{
    ZRDataItem::Ptr stored;
    MainQueue::sync([&] { stored = load(list); });
    return stored ? stored : ZRDataItem::create();
}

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
        const ZRDataItem::Ptr stored = read(list);
        for (const ZRDataItem::Ptr &record : stored->children())
            failed = failed || !record->hasProperty(kObjectId);
    }
    return !failed;
}

ZRDataItem::Ptr find(const ZRDataItem::Ptr &list, const QString &key, const QString &value)
{
    for (const ZRDataItem::Ptr &record : list->children()) {
        if (record->stringProperty(key) == value)
            return record;
    }
    return {};
}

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

bool isSameMoment(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

QStringList goneFrom(const ZRDataItem::Ptr &local, const std::set<QString> &onBackend)
{
    QStringList gone;
    for (const ZRDataItem::Ptr &record : local->children()) {
        const QString objectId = record->stringProperty(kObjectId);
        if (SyncObjects::isObjectId(objectId) && !onBackend.count(objectId))
            gone << objectId;
    }
    return gone;
}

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
