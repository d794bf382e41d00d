#pragma once

#include "StopToken.h"
#include "XMLImporter.h"

#include <QString>

#include <memory>

class DatabaseDAO;
class RulesStore;

// Fills a content store that is missing from the package with the legacy
// XML content, through a connection of its own, in one transaction: a
// failed or interrupted import leaves the store as it was. Only after the
// transaction committed is the module and language marked as imported
// ("XMLForModuleParsed_<module>_<language>"), so a failed import is tried
// again at the next start.
//
// Threads: an instance is used by one thread; start() may be called from
// any thread and runs the import on the application's executor.
class DataImporter : public XMLImporterDelegate
{
public:
    DataImporter(int module, int language, const QString &storePath, StopToken stop = StopToken());

    // Reads the files and stores what they hold; true when it committed.
    bool import();
    bool importer(const LegacyRecords &records) override;

    static void start(int module, int language, const QString &storePath);

private:
    bool storeAll(DatabaseDAO &dao, const LegacyRecords &records);

    int m_module = 0;
    int m_language = 0;
    QString m_storePath;
    StopToken m_stop;
};
