#include "DatabaseFactory.h"

#include "AtomicFile.h"
#include "DataImporter.h"

#include "Console.h"
#include "RuleSearchAhead.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SharedInstance.h"
#include "UserDefaults.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies a packaged store into place, never half written, and writable
// (0600) even when the package's file is not.
bool copyStore(const QString &source, const QString &target)
{
    return AtomicFile::copy(source, target);
}

// A symbolic link where a working copy or its journal belongs is none of
// the app's (planted in Documents, it would aim the store's writes
// outside the home): the link goes, the file it points to stays as it was,
// and the store is made there anew as if it were missing (copied from the
// package, or filled from the content again).
void replacePlantedLinks(const QString &workingCopy)
{
    for (const QString &path : { workingCopy, workingCopy + QStringLiteral("-journal"),
             workingCopy + QStringLiteral("-wal"), workingCopy + QStringLiteral("-shm") }) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info
        {
        };
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            continue;
        if (::unlink(name.constData()) == 0)
            Console::warning(lcRules,
                QStringLiteral("Removed %1: a symbolic link where the app keeps a file of its own")
                    .arg(path));
        else
            Console::warning(lcRules,
                QStringLiteral("Not opened: %1 is a symbolic link that could not be removed: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void startLegacyImport(int module, int language, const QString &storePath, DatabaseFactoryMessageProtocol *)
{
    DataImporter::start(module, language, storePath);
}

} // namespace

DatabaseFactory &DatabaseFactory::sharedInstance()
{
    static SharedInstance<DatabaseFactory> shared;
    return shared.get([] { return std::unique_ptr<DatabaseFactory>(new DatabaseFactory); });
}

// The link from a thread's end to the factory; cut when the factory goes.
struct DatabaseFactoryThreadEnd
{
    std::mutex mutex;
    DatabaseFactory *factory = nullptr;

    void threadEnded(std::thread::id thread)
    {
        std::lock_guard lock(mutex);
        if (factory)
            factory->forgetThread(thread);
    }
};

namespace {

// Per thread: the factories it opened stores in, told when the thread ends.
struct ThreadEndNotices
{
    std::vector<std::weak_ptr<DatabaseFactoryThreadEnd>> factories;

    void add(const std::shared_ptr<DatabaseFactoryThreadEnd> &link)
    {
        for (const auto &known : factories)
            if (known.lock() == link)
                return;
        std::erase_if(factories, [](const auto &known) { return known.expired(); });
        factories.push_back(link);
    }

    ~ThreadEndNotices()
    {
        const std::thread::id self = std::this_thread::get_id();
        for (const auto &weak : factories) {
            if (const auto link = weak.lock())
                link->threadEnded(self);
        }
    }
};

thread_local ThreadEndNotices t_threadEnd;

} // namespace

DatabaseFactory::DatabaseFactory()
    : m_importStarter(startLegacyImport)
    , m_threadEnd(std::make_shared<DatabaseFactoryThreadEnd>())
{
    m_threadEnd->factory = this;
}

DatabaseFactory::~DatabaseFactory()
{
    std::lock_guard lock(m_threadEnd->mutex);
    m_threadEnd->factory = nullptr;
}

void DatabaseFactory::forgetThread(std::thread::id thread)
{
    std::vector<ModuleStores> closing;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_modules.begin(); it != m_modules.end();) {
            if (it->first.second == thread) {
                closing.push_back(std::move(it->second));
                it = m_modules.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The stores close here, outside the lock.
}

int DatabaseFactory::threadsWithStores() const
{
    std::lock_guard lock(m_mutex);
    std::set<std::thread::id> threads;
    for (const auto &entry : m_modules)
        threads.insert(entry.first.second);
    return int(threads.size());
}

QString DatabaseFactory::importKey(int module, int language)
{
    return QStringLiteral("XMLForModuleParsed_%1_%2").arg(module).arg(language);
}

void DatabaseFactory::setLanguageProvider(LanguageProvider provider)
{
    std::lock_guard lock(m_mutex);
    m_languageProvider = std::move(provider);
}

int DatabaseFactory::languageForModule(int module) const
{
    LanguageProvider provider;
    {
        std::lock_guard lock(m_mutex);
        provider = m_languageProvider;
    }
    return provider ? provider(module) : 1;
}

void DatabaseFactory::setLegacyImportStarter(LegacyImportStarter starter)
{
    std::lock_guard lock(m_mutex);
    m_importStarter = starter ? std::move(starter) : LegacyImportStarter(startLegacyImport);
}

DatabaseFactoryMessageProtocol *DatabaseFactory::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void DatabaseFactory::setDelegate(DatabaseFactoryMessageProtocol *delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

// ---- names and folders ----------------------------------------------------

QString DatabaseFactory::getDbNameForModule(int module)
{
    const int language = languageForModule(module);
    if (module != kRulesModule)
        return QStringLiteral("QuarnSuite_%1_%2.sqlite").arg(module).arg(language);
    // Without a selection the rules open the 2023 edition, the one the
    // launch selects.
    const QString edition = RulesYearManager::selectedRulesYear() == RulesYearManager::kEdition2019
        ? QStringLiteral("2019")
        : QStringLiteral("2023");
    return QStringLiteral("QuarnSuite_%1_%2_%3.sqlite").arg(module).arg(language).arg(edition);
}

QString DatabaseFactory::applicationDocumentsDirectoryForModule(int module)
{
    if (module == kRulesModule && RulesYearManager::rule2023IsActive())
        return Sandbox::documents();
    return Sandbox::resources();
}

QString DatabaseFactory::getDbStoreUrlForModule(int module)
{
    return applicationDocumentsDirectoryForModule(module) + QLatin1Char('/') + getDbNameForModule(module);
}

QString DatabaseFactory::getNewDataBaseLocation(const QString &sourcePath)
{
    std::lock_guard files(m_fileMutex);
    return newDataBaseLocation(sourcePath);
}

QString DatabaseFactory::newDataBaseLocation(const QString &sourcePath)
{
    const QString target = Sandbox::documents() + QLatin1Char('/') + QFileInfo(sourcePath).fileName();
    replacePlantedLinks(target);
    const bool present = QFileInfo(sourcePath).isFile();
    Console::detail(lcRules,
        (present ? QStringLiteral("File Present: ") : QStringLiteral("File NOT Present: ")) + sourcePath);
    if (present && !QFileInfo::exists(target)
        && QFileInfo(sourcePath).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
        copyStore(sourcePath, target); // a failed copy leaves an empty store to be created
    return target;
}

QString DatabaseFactory::packagedStorePath(int module, const QString &name)
{
    // The 2023 rule book comes from the feed, never from the package.
    if (module == kRulesModule && RulesYearManager::selectedRulesYear() != RulesYearManager::kEdition2019)
        return {};
    const QString path = Sandbox::resources() + QLatin1Char('/') + name;
    return QFileInfo(path).isFile() ? path : QString();
}

void DatabaseFactory::syncPackagedCopy(int module, const QString &name)
{
    replacePlantedLinks(Sandbox::documents() + QLatin1Char('/') + name);
    const QString package = packagedStorePath(module, name);
    if (package.isNull())
        return;
    const QString target = Sandbox::documents() + QLatin1Char('/') + QFileInfo(package).fileName();
    if (!QFileInfo::exists(target)) {
        // Also while the 2023 edition makes Documents the source of the 2019
        // store: the packaged 2019 rule book is its only content.
        copyStore(package, target);
        return;
    }
    const std::optional<qint64> packaged = RulesStore::contentVersionOfFile(package);
    const std::optional<qint64> working = RulesStore::contentVersionOfFile(target);
    // Only a readable older copy is replaced: a file that is not a store of
    // ours is never overwritten, and neither is one with an unfinished
    // transaction beside it.
    if (!packaged || !working || *working >= *packaged)
        return;
    if (QFileInfo::exists(target + QStringLiteral("-journal"))
        || QFileInfo::exists(target + QStringLiteral("-wal")))
        return;
    if (copyStore(package, target))
        Console::detail(lcRules,
            QStringLiteral("Updated %1 to content version %2")
                .arg(QFileInfo(target).fileName())
                .arg(*packaged));
}

// ---- opening --------------------------------------------------------------

DatabaseFactory::ModuleStores &DatabaseFactory::storesLocked(int module)
{
    const std::pair key { module, std::this_thread::get_id() };
    auto it = m_modules.find(key);
    if (it == m_modules.end()) {
        t_threadEnd.add(m_threadEnd);
        it = m_modules.emplace(key, ModuleStores {}).first;
    }
    return it->second;
}

std::shared_ptr<RulesStore> DatabaseFactory::openCoordinator(int module)
{
    const QString name = getDbNameForModule(module);
    const QString source = applicationDocumentsDirectoryForModule(module) + QLatin1Char('/') + name;
    std::lock_guard files(m_fileMutex);
    syncPackagedCopy(module, name);
    return RulesStore::open(newDataBaseLocation(source));
}

void DatabaseFactory::changeDBForModule(int module, DatabaseFactoryMessageProtocol *delegate)
{
    const QString name = getDbNameForModule(module);
    {
        std::lock_guard files(m_fileMutex);
        syncPackagedCopy(module, name);
    }
    const QString source = getDbStoreUrlForModule(module);
    const int language = languageForModule(module);
    const QString key = importKey(module, language);
    const bool imported = UserDefaults::standard().boolForKey(key);
    const bool sourceExists = QFileInfo(source).isFile();
    {
        // Other threads open the module's (maybe new) file on their next
        // request; stores they hold stay usable until they let go.
        std::lock_guard lock(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        std::erase_if(m_modules,
            [&](const auto &entry) { return entry.first.first == module && entry.first.second != self; });
    }

    initStoreForModule(module);

    if (!sourceExists && !imported) {
        LegacyImportStarter starter;
        {
            // The import marks itself done once its transaction committed;
            // until then it is started at most once a run.
            std::lock_guard lock(m_mutex);
            if (m_importsStarted.insert(key).second)
                starter = m_importStarter;
        }
        if (starter)
            starter(module, language, persistentStoreCoordinatorForModule(module)->path(), delegate);
    }
    checkIfNeedToInitForModule(module);
    // Another file or language: its search index is made ready before anyone types.
    RuleSearchAhead::prepareModule(module);
}

void DatabaseFactory::initStoreForModule(int module)
{
    bool open = false;
    {
        std::lock_guard lock(m_mutex);
        open = storesLocked(module).coordinator != nullptr;
    }
    // Opened without the lock; only this thread fills its own entry.
    const std::shared_ptr<RulesStore> opened = open ? nullptr : openCoordinator(module);
    std::lock_guard lock(m_mutex);
    ModuleStores &stores = storesLocked(module);
    if (opened) {
        stores.coordinator = opened;
        stores.context = opened;
    }
    if (!stores.dao)
        stores.dao = std::make_shared<DatabaseDAO>(stores.context);
    else
        stores.dao->setManagedObjectContext(stores.context);
}

void DatabaseFactory::checkIfNeedToInitForModule(int module)
{
    managedObjectContextForModule(module);
}

std::shared_ptr<RulesStore> DatabaseFactory::persistentStoreCoordinatorForModule(int module)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto coordinator = storesLocked(module).coordinator)
            return coordinator;
    }
    const std::shared_ptr<RulesStore> opened = openCoordinator(module);
    std::lock_guard lock(m_mutex);
    ModuleStores &stores = storesLocked(module);
    if (!stores.coordinator)
        stores.coordinator = opened;
    return stores.coordinator;
}

std::shared_ptr<RulesStore> DatabaseFactory::managedObjectContextForModule(int module)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto context = storesLocked(module).context)
            return context;
    }
    const std::shared_ptr<RulesStore> coordinator = persistentStoreCoordinatorForModule(module);
    std::lock_guard lock(m_mutex);
    ModuleStores &stores = storesLocked(module);
    if (!stores.context)
        stores.context = coordinator;
    return stores.context;
}

std::shared_ptr<DatabaseDAO> DatabaseFactory::getDaoForModule(int module)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto dao = storesLocked(module).dao)
            return dao;
    }
    const std::shared_ptr<RulesStore> context = managedObjectContextForModule(module);
    std::lock_guard lock(m_mutex);
    ModuleStores &stores = storesLocked(module);
    if (!stores.dao)
        stores.dao = std::make_shared<DatabaseDAO>(context);
    return stores.dao;
}

void DatabaseFactory::clearDatabaseData()
{
    std::lock_guard lock(m_mutex);
    for (auto &[key, stores] : m_modules) {
        stores.coordinator.reset();
        stores.dao.reset();
    }
}
