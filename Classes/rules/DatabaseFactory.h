#pragma once

#include "ContentModule.h"
#include "DatabaseDAO.h"
#include "DatabaseFactoryMessageProtocol.h"
#include "RulesStore.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// The owner of the content stores: one per content module (0 rules,
// 3 tips), interface language and, for the rules, rule edition. It names the
// store file, finds its source (the app package or Documents), keeps the
// working copy in Documents, opens it and hands out one DatabaseDAO per
// module.
//
// Per module it caches the opened store (the "coordinator"), the store the
// module's readers use (the "context") and the DAO. clearDatabaseData drops
// coordinators and DAOs but keeps contexts, so a DAO asked for afterwards,
// before the module is re-opened, works on the previously opened store.
//
// Threads: any thread may call the factory. A store (an SQLite connection
// with its statement cache and savepoints) is used by one thread only, so
// the factory keeps the stores and DAOs per calling thread: each thread
// gets its own connection to the module's file, and must not pass its
// stores or DAOs to another thread. Re-opening a module on one thread makes
// the other threads open the new file on their next request. The language
// provider and the import starter are called without the factory's lock
// held, so they may call back into the factory.
struct DatabaseFactoryThreadEnd;

class DatabaseFactory
{
public:
    static constexpr int kRulesModule = ContentModule::kRules;
    static constexpr int kTipsModule = ContentModule::kTips;

    static DatabaseFactory &sharedInstance();

    ~DatabaseFactory();
    DatabaseFactory(const DatabaseFactory &) = delete;
    DatabaseFactory &operator=(const DatabaseFactory &) = delete;

    // Opens (or re-opens) the module's store; starts the legacy import when
    // the store is missing at its source and was never imported.
    void changeDBForModule(int module, DatabaseFactoryMessageProtocol *delegate);
    // The module's DAO, created on first request; never null.
    std::shared_ptr<DatabaseDAO> getDaoForModule(int module);
    void clearDatabaseData();

    std::shared_ptr<RulesStore> managedObjectContextForModule(int module);
    std::shared_ptr<RulesStore> persistentStoreCoordinatorForModule(int module);

    QString getDbNameForModule(int module);
    // Source folder + file name.
    QString getDbStoreUrlForModule(int module);
    QString applicationDocumentsDirectoryForModule(int module);
    // Documents + the source's file name, after copying the source there
    // when absent.
    QString getNewDataBaseLocation(const QString &sourcePath);
    void checkIfNeedToInitForModule(int module);
    void initStoreForModule(int module);

    DatabaseFactoryMessageProtocol *delegate() const;
    void setDelegate(DatabaseFactoryMessageProtocol *delegate);

    // "XMLForModuleParsed_<module>_<language>".
    static QString importKey(int module, int language);

    // The interface language index (1-11) a module's store is chosen by.
    // Until the app state provides it, English (1).
    using LanguageProvider = std::function<int(int module)>;
    void setLanguageProvider(LanguageProvider provider);
    int languageForModule(int module) const;

    // Starts the legacy XML import of a module and language, writing
    // into the store file at storePath, through a connection and a thread of
    // its own.
    using LegacyImportStarter = std::function<void(
        int module, int language, const QString &storePath, DatabaseFactoryMessageProtocol *delegate)>;
    void setLegacyImportStarter(LegacyImportStarter starter);

    // How many threads hold stores now; a thread's stores are closed when
    // the thread ends.
    int threadsWithStores() const;

private:
    friend struct DatabaseFactoryThreadEnd;
    DatabaseFactory();

    struct ModuleStores
    {
        std::shared_ptr<RulesStore> coordinator;
        std::shared_ptr<RulesStore> context;
        std::shared_ptr<DatabaseDAO> dao;
    };

    // The packaged store named `name` (tips, 2019 rules), or a null QString
    // when the package has none to offer.
    QString packagedStorePath(int module, const QString &name);
    // Brings the package's store into Documents: copied when the working
    // copy is missing, replaced when the working copy holds older content.
    // Called with m_fileMutex held.
    void syncPackagedCopy(int module, const QString &name);
    // Called with m_fileMutex held.
    QString newDataBaseLocation(const QString &sourcePath);
    // Names the file (which may ask the language provider), then opens it.
    // Called without m_mutex.
    std::shared_ptr<RulesStore> openCoordinator(int module);
    // The calling thread's stores of a module. Called with m_mutex held.
    ModuleStores &storesLocked(int module);
    // Closes the stores of a thread that ended (on that thread).
    void forgetThread(std::thread::id thread);

    // Guards the maps and callbacks below; never held while calling out or
    // while opening a file.
    mutable std::mutex m_mutex;
    // Serialises copying store files into Documents.
    std::mutex m_fileMutex;
    std::map<std::pair<int, std::thread::id>, ModuleStores> m_modules;
    DatabaseFactoryMessageProtocol *m_delegate = nullptr;
    LanguageProvider m_languageProvider;
    LegacyImportStarter m_importStarter;
    std::set<QString> m_importsStarted;
    // Reached from the end of every thread that opened stores, as long as
    // this factory lives.
    std::shared_ptr<DatabaseFactoryThreadEnd> m_threadEnd;
};
