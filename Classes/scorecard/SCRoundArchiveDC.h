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

    // Archiving writes a round's files before its record, so a process
    // killed in between leaves files that no record names. Run once at
    // start, before anything archives: removes every file in the archive
    // folder whose id no record of the list file names (records marked
    // deleted still count). Nothing is removed when the list file exists
    // but cannot be read. Returns how many files went.
    static int removeUnrecordedFiles();
};
