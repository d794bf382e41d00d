#include "SCRoundArchiveDC.h"

#include "SharedInstance.h"

SCRoundArchiveDC::SCRoundArchiveDC()
    : SCListStore(QStringLiteral("gameArchive"), QStringLiteral("ObjectId"), false)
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
    return insertRecord(record, QStringLiteral("$addedDate$"), 3);
}
