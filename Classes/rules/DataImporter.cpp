/*
 * Turns the legacy XML records into the JSON shapes that DatabaseDAO's create methods read, and
 * stores them in a store opened only for the import. start() runs an instance on the shared
 * executor. import() hands the instance to XMLImporter as its delegate, and importer() takes the
 * records, writes them through storeAll() inside one transaction, and only after the commit sets
 * the import key. Each write loop checks the stop token first, so a stop leaves the transaction
 * uncommitted.
 */
#include "DataImporter.h"

#include "Console.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "RulesStore.h"
#include "UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Each picture becomes an object with the keys insertBookItem reads for a picture: filename, desc,
// interval and ordering.
QJsonArray picturesJson(const std::vector<BookItemImage> &pictures)
{
    QJsonArray list;
    for (const BookItemImage &picture : pictures) {
        list.append(QJsonObject { { QStringLiteral("filename"), picture.filename },
            { QStringLiteral("desc"), picture.description }, { QStringLiteral("interval"), picture.interval },
            { QStringLiteral("ordering"), picture.ordering } });
    }
    return list;
}

// A rule record in the shape of the content feed's rule items, so that it
// is written by the same code and read back alike.
QJsonObject bookItemJson(const BookItemBase &item)
{
    // strokeOnly is written as 1 or 0, the number that insertBookItem binds for stroke_only.
    QJsonObject json { { QStringLiteral("id"), item.itemId },
        { QStringLiteral("title_stroke"), item.strokeTitle },
        { QStringLiteral("text_stroke"), item.strokeText },
        { QStringLiteral("text_stroke_image"), item.strokeBigImageText },
        { QStringLiteral("title_match"), item.matchTitle }, { QStringLiteral("text_match"), item.matchText },
        { QStringLiteral("text_match_image"), item.matchBigImageText },
        { QStringLiteral("iconfile"), item.icon }, { QStringLiteral("stroke_only"), item.strokeOnly ? 1 : 0 },
        { QStringLiteral("smallimages_stroke"), picturesJson(item.strokeSmallImages) },
        { QStringLiteral("bigimages_stroke"), picturesJson(item.strokeBigImages) },
        { QStringLiteral("smallimages_match"), picturesJson(item.matchSmallImages) },
        { QStringLiteral("bigimages_match"), picturesJson(item.matchBigImages) } };
    // Without a subtitle id no "subtitle" key is written; insertBookItem still stores a subtitle
    // row for the item, made from an empty object.
    if (item.subtitleId) {
        json.insert(QStringLiteral("subtitle"),
            QJsonObject {
                { QStringLiteral("id"), *item.subtitleId }, { QStringLiteral("label"), item.subtitle } });
    }
    return json;
}

// The three keys that insertReliefItem reads; it stores an item once per axis and id.
QJsonObject axisJson(const ReliefItem &item)
{
    return QJsonObject { { QStringLiteral("id"), item.itemId }, { QStringLiteral("label"), item.label },
        { QStringLiteral("filename"), item.filename } };
}

} // namespace

DataImporter::DataImporter(int module, int language, const QString &storePath, StopToken stop)
    : m_module(module)
    , m_language(language)
    , m_storePath(storePath)
    , m_stop(std::move(stop))
{ }

bool DataImporter::import()
{
    return XMLImporter().importWithDelegate(*this, m_module, m_language);
}

bool DataImporter::importer(const LegacyRecords &records)
{
    // A store opened by path for this import alone; a store that does not open is logged and
    // counts as a failed import.
    const std::shared_ptr<RulesStore> store = RulesStore::open(m_storePath);
    if (!store->isOpen()) {
        Console::warning(lcRules,
            QStringLiteral("Legacy import of %1 not stored: %2").arg(m_storePath, store->openError()));
        return false;
    }
    DatabaseDAO dao(store);
    RulesStore::Transaction transaction(*store);
    // When storeAll fails, the transaction is never committed, so none of the rows it wrote stay.
    if (!transaction.isActive() || !storeAll(dao, records))
        return false;
    // The stop is checked again after the last write, so a stop that comes between storeAll's last
    // check and here still leaves the rows uncommitted.
    if (m_stop.stopRequested() || !transaction.commit())
        return false;
    // Set only after the commit, so a failed or stopped run leaves the key unset and the import
    // runs again.
    UserDefaults::standard().setBool(true, DatabaseFactory::importKey(m_module, m_language));
    return true;
}

bool DataImporter::storeAll(DatabaseDAO &dao, const LegacyRecords &records)
{
    // Locations with their rule items; an item whose location is not in the
    // file has nowhere to be listed and is left out.
    std::vector<bool> placed(records.bookItemObjects.size(), false);
    // Each location scans every item, so the cost is locations times items. An item whose location
    // field matches the name of two locations is listed under both.
    for (const LocationBase &location : records.locationObjects) {
        QJsonArray items;
        for (size_t i = 0; i < records.bookItemObjects.size(); ++i) {
            if (records.bookItemObjects[i].location == location.name) {
                items.append(bookItemJson(records.bookItemObjects[i]));
                placed[i] = true;
            }
        }
        const QJsonObject json { { QStringLiteral("name"), location.name },
            { QStringLiteral("label"), location.text },
            { QStringLiteral("backgroundcolor"), location.colorCode },
            { QStringLiteral("iconfile"), location.iconName }, { QStringLiteral("bookitems"), items } };
        // createLocation writes the location together with its listed items in one call. The stop
        // check comes first, so no new location starts after a stop.
        if (m_stop.stopRequested() || !dao.createLocation(json))
            return false;
    }
    // Only items that no location claimed are reported; they were not written.
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i])
            Console::warning(lcRules,
                QStringLiteral("Rule item %1 names no location of the file; not imported")
                    .arg(records.bookItemObjects[i].itemId));
    }
    for (const SubtitleBase &subtitle : records.subTitleObjects) {
        const QJsonObject json { { QStringLiteral("id"), subtitle.itemId },
            { QStringLiteral("label"), subtitle.label } };
        if (m_stop.stopRequested() || !dao.createSubTitle(json))
            return false;
    }
    // Every axis item first, then the combinations, which find the axis
    // items and the rule items already stored.
    for (const auto &[axis, horizontal] : { std::pair(&records.reliefHorizontalObjects, true),
             std::pair(&records.reliefVerticalObjects, false) }) {
        for (const ReliefItem &item : *axis) {
            if (m_stop.stopRequested() || !dao.createReliefItem(axisJson(item), horizontal))
                return false;
        }
        for (const ReliefItem &item : *axis) {
            // updateReliefItemWithCombinations returns nothing both when the record's axis item is
            // not found and when a write fails, and either one ends the import here.
            if (m_stop.stopRequested() || !dao.updateReliefItemWithCombinations(item, horizontal))
                return false;
        }
    }
    return true;
}

void DataImporter::start(int module, int language, const QString &storePath)
{
    // The lambda keeps its own copies of the three values for when the executor runs it; the
    // executor supplies the stop token.
    Executor::shared().run([module, language, storePath](const StopToken &stop) {
        if (!DataImporter(module, language, storePath, stop).import())
            Console::warning(lcRules,
                QStringLiteral("Legacy import for module %1 and language %2 did not finish; it runs again "
                               "at the next start")
                    .arg(module)
                    .arg(language));
    });
}
