#pragma once

#include "SCListStore.h"

// The archive of finished rounds, file "gameArchive": one record per
// archived round, newest first unless the user ordered the list by hand.
// The order by hand lasts until the next launch: loading filters the list
// without its "sortOrder".
// Threads: any thread, as SCListStore.
class SCRoundArchiveDC : public SCListStore
{
public:
    SCRoundArchiveDC();

    static SCRoundArchiveDC &sharedInstanceOf();

    void load() override;
    bool addRecord(const ZRDataItem::Ptr &record) override;
};
