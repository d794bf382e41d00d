#pragma once

#include "ZRDataItem.h"

// A store that keeps an ordered list of records for a list screen.
// Threads: as the implementing store says (SCListStore: any thread).
class ZRDataController
{
public:
    virtual ~ZRDataController() = default;

    virtual bool addRecord(const ZRDataItem::Ptr &record) = 0;
    virtual bool deleteRecord(const ZRDataItem::Ptr &record) = 0;
    // The root record whose children are the list.
    virtual ZRDataItem::Ptr allRecords() const = 0;
    virtual ZRDataItem::Ptr recordAtIndex(int index) const = 0;
    virtual int numberOfRecords() const = 0;
};
