#include "SCListStore.h"

#include "Console.h"
#include "ZRFileUtility.h"
#include "ZRLogging.h"

namespace {
const QString kSortOrder = QStringLiteral("sortOrder");
const QString kIsDeleted = QStringLiteral("isDeleted");
const QString kDataFolder = QStringLiteral("data");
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
    m_data = loaded ? loaded : ZRDataItem::create();
}

bool SCListStore::save()
{
    if (m_data->save(m_fileName))
        return true;
    // The list in memory is still right; say which file fell behind.
    const QString message = QStringLiteral("Could not save '%1/%2/%3.data': the file could not be written")
                                .arg(ZRFileUtility::basePath(), kDataFolder, m_fileName);
    Console::log(message);
    ZRLogging::error(message);
    return false;
}

void SCListStore::notifyConsumer()
{
    if (m_consumer)
        m_consumer->dataWasUpdated();
}

void SCListStore::insertRecord(const ZRDataItem::Ptr &record, const QString &key, int type)
{
    m_data->addChild(record, 0);
    if (m_data->integerProperty(kSortOrder) != 1)
        m_data->sortChildrenBy(key, type);
    save();
    notifyConsumer();
}

bool SCListStore::deleteRecord(const ZRDataItem::Ptr &record)
{
    m_data->removeChild(record);
    if (m_data->numberOfChilds() == 0)
        m_data->addIntegerProperty(kSortOrder, 0);
    save();
    return true;
}

ZRDataItem::Ptr SCListStore::allRecords() const
{
    return m_data;
}

ZRDataItem::Ptr SCListStore::recordAtIndex(int index) const
{
    return m_data->childrenAtIndex(index);
}

int SCListStore::numberOfRecords() const
{
    return m_data->numberOfChilds();
}

void SCListStore::orderFavorites(int from, int to)
{
    const int count = m_data->numberOfChilds();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    std::lock_guard lock(m_data->lock());
    const ZRDataItem::Ptr moved = m_data->childrenAtIndex(from);
    m_data->removeChildAtIndex(from);
    m_data->addChild(moved, to);
    m_data->addIntegerProperty(kSortOrder, 1);
    save();
    notifyConsumer();
}

void SCListStore::setConsumer(ZRDataConsumer *consumer)
{
    m_consumer = consumer;
    if (consumer)
        consumer->setDataController(this);
}

void SCListStore::applyFiltter()
{
    ZRDataItem::Ptr filtered = ZRDataItem::create();
    filtered->setFolder(m_data->folder());
    if (m_keepSortOrder && m_data->hasProperty(kSortOrder))
        filtered->addIntegerProperty(kSortOrder, int(m_data->integerProperty(kSortOrder)));
    for (const ZRDataItem::Ptr &record : m_data->children()) {
        if (!record->booleanProperty(kIsDeleted))
            filtered->addChild(record);
    }
    m_data = filtered;
}

void SCListStore::updateFile(const ZRDataItem::Ptr &record)
{
    const QString wanted = record->stringProperty(m_matchKey);
    for (const ZRDataItem::Ptr &stored : m_data->children()) {
        if (stored->stringProperty(m_matchKey) == wanted) {
            stored->addBooleanProperty(kIsDeleted, true);
            break;
        }
    }
    save();
}
