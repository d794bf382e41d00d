/*
 * Keeps one record list file in memory and writes it back after each change. The current list
 * record sits behind the store's mutex and is swapped whole by setData. Insertion, deletion and
 * reordering lock the list record itself, then save outside that lock; insertion and reordering
 * also tell the consumer. Records leave in two ways: deleteRecord removes one at once, while
 * updateFile only marks it and applyFiltter drops the marked ones on the next filtering.
 * deleteRecord and applyFiltter both pass the record to rememberDeleted, which appends its backend
 * id to a separate file.
 */
#include "SCListStore.h"

#include "SCRecordKeys.h"
#include "ZRRecordKeys.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
using SCRecordKeys::kIsDeleted;
using SCRecordKeys::kSortOrder;
using ZRRecordKeys::kDataFolder;
} // namespace

SCListStore::SCListStore(const QString &fileName, const QString &matchKey, bool keepSortOrder)
    : m_data(ZRDataItem::create())
    , m_fileName(fileName)
    , m_matchKey(matchKey)
    , m_keepSortOrder(keepSortOrder)
{ }

void SCListStore::load()
{
    ZRDataItem::Ptr loaded = ZRDataItem::load(m_fileName, kDataFolder);
    // A missing or unreadable file yields an empty list, so later calls on data() always have a
    // list record to work on.
    setData(loaded ? loaded : ZRDataItem::create());
}

ZRDataItem::Ptr SCListStore::data() const
{
    std::lock_guard lock(m_mutex);
    // Hands out the shared pointer under the lock; the caller then works on that list record even
    // if setData swaps in another one meanwhile.
    return m_data;
}

void SCListStore::setData(const ZRDataItem::Ptr &data)
{
    std::lock_guard lock(m_mutex);
    m_data = data;
}

bool SCListStore::save()
{
    return data()->save(m_fileName);
}

void SCListStore::notifyConsumer()
{
    // The consumer pointer is copied under the lock and called after releasing it, so a consumer
    // that calls back into the store does not block on m_mutex.
    ZRDataConsumer *consumer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        consumer = m_consumer;
    }
    if (consumer)
        consumer->dataWasUpdated();
}

bool SCListStore::insertRecord(const ZRDataItem::Ptr &record, const QString &key, int type)
{
    const ZRDataItem::Ptr list = data();
    {
        // Inserting and sorting are one change for other threads.
        std::lock_guard lock(list->lock());
        // New records go to row 0; unless the user ordered the list by hand (sortOrder 1), the
        // sort that follows places them by key.
        list->addChild(record, 0);
        if (list->integerProperty(kSortOrder) != 1)
            list->sortChildrenBy(key, type);
    }
    // Saving and telling the consumer happen after the list lock is released; the consumer is told
    // even when the save failed.
    const bool saved = save();
    notifyConsumer();
    return saved;
}

bool SCListStore::deleteRecord(const ZRDataItem::Ptr &record)
{
    const ZRDataItem::Ptr list = data();
    {
        std::lock_guard lock(list->lock());
        const ZRDataItem::List before = list->children();
        // A null record, or one not in the list, leaves the list, the file and the deleted-ids
        // file untouched.
        if (!record || std::find(before.begin(), before.end(), record) == before.end())
            return false;
        list->removeChild(record);
        // An emptied list forgets the hand ordering, so the next insertion sorts again.
        if (list->numberOfChilds() == 0)
            list->addIntegerProperty(kSortOrder, 0);
    }
    // Runs after the list lock is released; it takes its own file lock.
    rememberDeleted(record);
    // Gone from the list in memory either way; false tells the caller the
    // file still holds it (the failure is logged with the file and reason).
    return save();
}

QString SCListStore::deletedIdsFileName(const QString &fileName)
{
    // For example "gameArchive" gives "gameArchive_deleted".
    return fileName + QStringLiteral("_deleted");
}

void SCListStore::rememberDeleted(const ZRDataItem::Ptr &record) const
{
    // Only ids of 1 to 32 ASCII letters and digits are recorded; "0" marks a record never uploaded
    // and is skipped, as is any other text.
    static const QRegularExpression backendId(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    const QString objectId = record->stringProperty(SCRecordKeys::kObjectId);
    if (objectId == QLatin1String("0") || !backendId.match(objectId).hasMatch())
        return;
    // One writer at a time across the stores.
    static std::mutex fileMutex;
    std::lock_guard lock(fileMutex);
    const QString name = deletedIdsFileName(m_fileName);
    // The whole file is read and rewritten on each call; an unreadable file starts a fresh list.
    ZRDataItem::Ptr deleted = ZRDataItem::load(name, kDataFolder);
    if (!deleted)
        deleted = ZRDataItem::create();
    // An id already listed is not added twice, so deleting the same record again writes nothing.
    if (deleted->childrenWithProperty(SCRecordKeys::kObjectId, objectId))
        return;
    auto entry = ZRDataItem::create();
    entry->addStringProperty(SCRecordKeys::kObjectId, objectId);
    deleted->addChild(entry);
    deleted->save(name);
}

ZRDataItem::Ptr SCListStore::allRecords() const
{
    return data();
}

ZRDataItem::Ptr SCListStore::recordAtIndex(int index) const
{
    return data()->childrenAtIndex(index);
}

int SCListStore::numberOfRecords() const
{
    return data()->numberOfChilds();
}

void SCListStore::orderFavorites(int from, int to)
{
    const ZRDataItem::Ptr list = data();
    {
        std::lock_guard lock(list->lock());
        // Both rows must exist; out-of-range rows change nothing, save nothing and tell no one.
        const int count = list->numberOfChilds();
        if (from < 0 || from >= count || to < 0 || to >= count)
            return;
        const ZRDataItem::Ptr moved = list->childrenAtIndex(from);
        // The record is removed before it is inserted, so `to` counts rows without it: in a list
        // A, B, C, D, moving row 0 to row 2 gives B, C, A, D.
        list->removeChildAtIndex(from);
        list->addChild(moved, to);
        // Marks the hand ordering, so insertRecord stops sorting from now on.
        list->addIntegerProperty(kSortOrder, 1);
    }
    save();
    notifyConsumer();
}

void SCListStore::setConsumer(ZRDataConsumer *consumer)
{
    {
        std::lock_guard lock(m_mutex);
        m_consumer = consumer;
    }
    // The consumer is given this store as its controller after the lock is released.
    if (consumer)
        consumer->setDataController(this);
}

void SCListStore::applyFiltter()
{
    const ZRDataItem::Ptr list = data();
    // A new list record is built and swapped in whole, so readers still holding the old one
    // through data() keep the old set of records.
    ZRDataItem::Ptr filtered = ZRDataItem::create();
    filtered->setFolder(list->folder());
    // Without keepSortOrder the filtered list drops the hand-ordering flag.
    if (m_keepSortOrder && list->hasProperty(kSortOrder))
        filtered->addIntegerProperty(kSortOrder, int(list->integerProperty(kSortOrder)));
    for (const ZRDataItem::Ptr &record : list->children()) {
        // A marked record leaves the file at the next save; its backend
        // copy is still to be deleted.
        if (record->booleanProperty(kIsDeleted))
            rememberDeleted(record);
        else
            filtered->addChild(record);
    }
    setData(filtered);
}

void SCListStore::updateFile(const ZRDataItem::Ptr &record)
{
    // Only the first record whose match-key value equals the given record's is marked; it stays in
    // memory, and in the saved file with its mark, until applyFiltter runs.
    const QString wanted = record->stringProperty(m_matchKey);
    for (const ZRDataItem::Ptr &stored : data()->children()) {
        if (stored->stringProperty(m_matchKey) == wanted) {
            stored->addBooleanProperty(kIsDeleted, true);
            break;
        }
    }
    // Saves even when no record matched.
    save();
}
