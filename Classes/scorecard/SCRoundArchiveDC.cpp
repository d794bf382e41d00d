#include "SCRoundArchiveDC.h"

#include "SCSingleton.h"

SCRoundArchiveDC::SCRoundArchiveDC()
    : SCListStore(QStringLiteral("gameArchive"), QStringLiteral("ObjectId"), false)
{
    load();
}

SCRoundArchiveDC &SCRoundArchiveDC::sharedInstanceOf()
{
    return SCSingleton<SCRoundArchiveDC>::instance();
}

void SCRoundArchiveDC::load()
{
    SCListStore::load();
    applyFiltter();
}

bool SCRoundArchiveDC::addRecord(const ZRDataItem::Ptr &record)
{
    insertRecord(record, QStringLiteral("$addedDate$"), 3);
    return true;
}
