#pragma once

#include "SCListStore.h"

#include <QSet>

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

    // Archiving writes a round's files before its record and finishes the
    // round after it, so a process killed on the way leaves files that no
    // record names, or an archived round still active. Run once at start,
    // before anything archives: for each archiving the journal says was in
    // progress (SCArchiveFiles), the files of a round the list does not name
    // are removed (its own files only, temporary ones included), a round the
    // list names is finished when its round file is still there, and the entry
    // is dropped. Nothing is touched while the list file exists but cannot
    // be read. Then every archive file whose round no record of the list
    // names (one the journal missed: a round downloaded by the sync, a file
    // a delete could not remove) is removed too; never a file a record
    // names, and nothing while a damaged copy of the list waits beside it.
    // Returns how many files went.
    static int finishInterruptedArchiving();

private:
    static int removeUnrecordedFiles(const QSet<QString> &recorded, const QString &listPath);
};
