#include "SCRoundArchiveDC.h"

#include "SCRecordKeys.h"
#include "SharedInstance.h"

SCRoundArchiveDC::SCRoundArchiveDC()
    : SCListStore(QStringLiteral("gameArchive"), SCRecordKeys::kObjectId, false)
{
    load();
}

SCRoundArchiveDC &SCRoundArchiveDC::sharedInstanceOf()
{
    static SharedInstance<SCRoundArchiveDC> shared;
    return shared.get([] { return std::make_unique<SCRoundArchiveDC>(); });
}

void SCRoundArchiveDC::load()
{
    SCListStore::load();
    applyFiltter();
}

bool SCRoundArchiveDC::addRecord(const ZRDataItem::Ptr &record)
{
    return insertRecord(record, SCRecordKeys::kAddedDate, ZRDataItem::SortByDateNewestFirst);
}
