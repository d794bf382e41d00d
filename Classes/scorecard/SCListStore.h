#pragma once

#include "ZRDataConsumer.h"
#include "ZRDataController.h"
#include "ZRDataItem.h"

#include <QString>

#include <mutex>

// A list of records kept in one record file of the folder "data": the
// children of the file's root, with the root key "sortOrder" (1 once the user
// ordered the list by hand, 0 after it became empty) and soft deletion by the
// record key "isDeleted". A consumer screen is told when the list changes.
//
// Threads: any thread (a round is archived from wherever it ends). The list
// record guards itself; the store's own lock guards which record is the list
// and the consumer, and is never held while saving or telling the consumer.
// The consumer is told on the thread that made the change.
class SCListStore : public ZRDataController
{
public:
    // `matchKey` finds the stored record of updateFile(); `keepSortOrder`
    // carries the root's "sortOrder" over when the list is filtered.
    SCListStore(const QString &fileName, const QString &matchKey, bool keepSortOrder);

    // Reads the file, or starts an empty list when it is missing or unreadable.
    virtual void load();

    // False when the record is not in the list, or when the file could not
    // be written. A record that has a copy on the account backend (an
    // "ObjectId" other than "0") is remembered as deleted here, so that the
    // synchronisation deletes that copy instead of bringing it back.
    bool deleteRecord(const ZRDataItem::Ptr &record) override;
    // The record file of those backend ids: "<file>_deleted" in "data",
    // one record with "ObjectId" each.
    static QString deletedIdsFileName(const QString &fileName);
    ZRDataItem::Ptr allRecords() const override;
    ZRDataItem::Ptr recordAtIndex(int index) const override;
    int numberOfRecords() const override;

    // Moves the record at row `from` to row `to`; the list then keeps the
    // user's order.
    void orderFavorites(int from, int to);

    void setConsumer(ZRDataConsumer *consumer);
    ZRDataConsumer *consumer() const
    {
        std::lock_guard lock(m_mutex);
        return m_consumer;
    }

    // Drops the records marked "isDeleted" from the list in memory (the file
    // keeps them until the next save); those with a backend copy are
    // remembered as deleted here, like deleteRecord's.
    void applyFiltter();

    // Marks the stored record matching `record` as deleted and saves.
    void updateFile(const ZRDataItem::Ptr &record);

protected:
    // False when the file could not be written (logged by the record layer).
    bool save();
    void notifyConsumer();
    // Puts the record at the top and, unless the user ordered the list, sorts
    // by `key` (a sortChildrenBy type); then saves and tells the consumer.
    // False when the save failed.
    bool insertRecord(const ZRDataItem::Ptr &record, const QString &key, int type);
    // The list record; read it through data() from any thread.
    ZRDataItem::Ptr data() const;
    void setData(const ZRDataItem::Ptr &data);

private:
    void rememberDeleted(const ZRDataItem::Ptr &record) const;

    mutable std::mutex m_mutex;
    ZRDataItem::Ptr m_data;
    QString m_fileName;
    QString m_matchKey;
    bool m_keepSortOrder;
    ZRDataConsumer *m_consumer = nullptr;
};
