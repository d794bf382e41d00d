/*
 * Keeps the rule content in the local store in step with a realtime database, reads the remote
 * configuration, and downloads files from a cloud file store into the cache. Locations and
 * combinations arrive through observers or one-off reads and pass through replaceContent, which
 * skips unchanged or suspect lists and otherwise swaps the store's rows in one transaction through
 * replaceWith; the packaged JSON copy fills an empty store when the service can't be used. Callers
 * queued in m_pendingLocations and m_pendingCombinations get their completion once per answer, and
 * a locations answer fetches the combinations before its callers run. Downloads compare the remote
 * update date with dates kept in user defaults under s_filesDateMutex, and an archive's date is
 * recorded only by noteArchiveUnpacked. The asynchronous downloads run on the shared executor
 * under m_work's token and hand their result to the main queue.
 */
#include "FirebaseManager.h"

#include "Bundle.h"
#include "CacheFile.h"
#include "CloudFileStore.h"
#include "Console.h"
#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Executor.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "RemoteConfigClient.h"
#include "RulesFeedCheck.h"
#include "RulesStore.h"
#include "SharedInstance.h"
#include "ShellServices.h"
#include "UserDefaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>

// Guards each read and write of the kFilesDate dictionary and of s_unpackPending, because
// downloads record dates from worker threads.
std::mutex FirebaseManager::s_filesDateMutex;
// downloadFrom fills it for archives; noteArchiveUnpacked empties it one name at a time.
QMap<QString, QDateTime> FirebaseManager::s_unpackPending;

namespace {

// Each call asks the factory again for the rules module's DAO; callers keep the shared pointer
// only for the length of their call.
std::shared_ptr<DatabaseDAO> rulesDao()
{
    return DatabaseFactory::sharedInstance().getDaoForModule(DatabaseFactory::kRulesModule);
}

// True only when the DAO gave a list holding at least one location; a missing list counts as
// empty, so callers then load the packaged copy.
bool storeHasLocations(DatabaseDAO &dao)
{
    const auto locations = dao.allLocations();
    return locations && !locations->empty();
}

bool storeHasCombinations(DatabaseDAO &dao)
{
    const auto combinations = dao.allCombinations();
    return combinations && !combinations->empty();
}

// A download the app's quit stopped is no fault to warn about.
void downloadFailed(const QString &message)
{
    if (Executor::currentStop().stopRequested())
        qCDebug(lcShell) << "Stopped:" << message;
    else
        Console::warning(lcShell, message);
}

// Pictures downloaded at once by downloadImages().
constexpr int kParallelDownloads = 4;

// Takes the vector by value so callers can swap their queue out first; an empty function in it is
// skipped rather than called.
void runCompletions(std::vector<FirebaseManager::Completion> completions)
{
    for (const auto &completion : completions) {
        if (completion)
            completion();
    }
}

} // namespace

FirebaseManager &FirebaseManager::shared()
{
    // The lambda builds the instance on first use; it calls new directly because make_unique can't
    // reach the private constructor.
    static SharedInstance<FirebaseManager> instance;
    return instance.get([] { return std::unique_ptr<FirebaseManager>(new FirebaseManager()); });
}

FirebaseManager::~FirebaseManager()
{
    // Without a database nothing was registered. A zero locations or combinations handle means
    // that path never got an observer, while every stored connection handle is removed.
    if (m_database) {
        for (RealtimeDatabase::Handle handle : { m_locationsObserver, m_combinationsObserver })
            if (handle)
                m_database->removeObserver(handle);
        for (RealtimeDatabase::Handle handle : m_connectionObservers)
            m_database->removeObserver(handle);
    }
}

// Sets all three clients at once; the fetch methods call it again while their client is still
// null, so a setup that failed earlier is tried again.
void FirebaseManager::configure()
{
    ShellServices &services = ShellServices::shared();
    m_remoteConfig = services.remoteConfig();
    m_database = services.database();
    m_storage = services.fileStore();
}

bool FirebaseManager::isReachable()
{
    return NetworkState::isReachable();
}

void FirebaseManager::fetchRemoteConfigWithCompletion(Completion completion)
{
    if (!m_remoteConfig)
        configure();
    // The flag is shared by the offline path and the fetch callback, so the completion runs once
    // even if the client answers more than once.
    auto once = std::make_shared<std::once_flag>();
    auto finish = [once, completion] {
        std::call_once(*once, [&] {
            if (completion)
                completion();
        });
    };
    // Offline, or still without a client after configure: the completion runs at once and the
    // stored languages are left alone.
    if (!isReachable() || !m_remoteConfig) {
        finish();
        return;
    }
    // The callback keeps its own copy of the client, so the client lives until it answers even if
    // m_remoteConfig is replaced meanwhile.
    std::shared_ptr<RemoteConfigClient> client = m_remoteConfig;
    client->fetch(
        kConfigExpiration, [client, finish](RemoteConfigClient::FetchStatus status, const QString &error) {
            if (status == RemoteConfigClient::FetchStatus::Success) {
                client->activate();
                // A value of another type would store an empty list; the
                // languages stored before stay instead.
                const std::optional<QString> languages = client->textValue(kRemoteAvailableLanguages);
                if (languages) {
                    UserDefaults &defaults = UserDefaults::standard();
                    defaults.setObject(*languages, kAvailableLanguages);
                    defaults.synchronize();
                } else {
                    Console::warning(lcShell,
                        QStringLiteral("Remote configuration: \"%1\" is not a text; the stored languages stay")
                            .arg(kRemoteAvailableLanguages));
                }
            } else if (!error.isEmpty()) {
                Console::warning(lcShell, QStringLiteral("Remote configuration not fetched: %1").arg(error));
            }
            finish();
        });
}

void FirebaseManager::fetchLocationsWithCompletion(Completion completion)
{
    if (!m_database)
        configure();
    // Offline, only a kind whose store is empty is filled from the packaged copy. The completion
    // then runs at once and no notification is posted.
    if (!isReachable() || !m_database) {
        const std::shared_ptr<DatabaseDAO> dao = rulesDao();
        if (!storeHasLocations(*dao))
            updatContentForEntityName(QStringLiteral("Locations"));
        if (!storeHasCombinations(*dao))
            updatContentForEntityName(QStringLiteral("Combinations"));
        if (completion)
            completion();
        return;
    }
    // Queued before asking, so a caller that comes before the answer joins the same batch of
    // waiters.
    m_pendingLocations.push_back(std::move(completion));
    // m_life is held only weakly: once the manager is destroyed, the expired pointer turns a late
    // answer into a no-op instead of a touch of freed members.
    auto arrived = [this, life = std::weak_ptr<int>(m_life)](const QJsonValue &value) {
        if (life.expired())
            return;
        applyLocations(value);
        NotificationCenter::defaultCenter().post(kUpdateContentNotification);
        // Every caller waiting for content gets its completion once, after
        // the combinations of this value are stored too.
        std::vector<Completion> waiting;
        // Swapping empties the queue first, so callers that come during the combinations fetch
        // start a new batch.
        waiting.swap(m_pendingLocations);
        fetchCombinations([waiting = std::move(waiting)] { runCompletions(waiting); });
    };
    // The first call registers an observer that keeps sending later changes through this lambda;
    // later calls ask once for the current value. Either kind of answer flushes every waiter
    // queued since the last one.
    if (!m_locationsObserver)
        m_locationsObserver = m_database->observe(kLocationsPath, arrived);
    else
        m_database->getValue(kLocationsPath, arrived);
}

void FirebaseManager::fetchCombinations(Completion completion)
{
    if (!m_database)
        configure();
    // Offline, only an empty combinations store is filled from the packaged copy, and the
    // completion runs at once.
    if (!isReachable() || !m_database) {
        if (!storeHasCombinations(*rulesDao()))
            updatContentForEntityName(QStringLiteral("Combinations"));
        if (completion)
            completion();
        return;
    }
    // While a read is running, a caller only queues; the answer to that read runs its completion.
    m_pendingCombinations.push_back(std::move(completion));
    auto arrived = [this, life = std::weak_ptr<int>(m_life)](const QJsonValue &value) {
        if (life.expired())
            return;
        // Cleared on every answer, from the observer or from a read, so the next caller may ask
        // again.
        m_combinationsReadRunning = false;
        applyCombinations(value);
        NotificationCenter::defaultCenter().post(kUpdateCombinationsNotification);
        std::vector<Completion> waiting;
        waiting.swap(m_pendingCombinations);
        runCompletions(std::move(waiting));
    };
    // Example: three location changes in a row each call here; the first that finds no read
    // running starts one getValue, and the other callers wait in the queue for its answer.
    if (!m_combinationsObserver) {
        m_combinationsObserver = m_database->observe(kCombinationsPath, arrived);
    } else if (!m_combinationsReadRunning) {
        // A stream of location changes would otherwise ask once per change.
        m_combinationsReadRunning = true;
        m_database->getValue(kCombinationsPath, arrived);
    }
}

void FirebaseManager::applyLocations(const QJsonValue &value)
{
    replaceContent(value, true);
}

void FirebaseManager::applyCombinations(const QJsonValue &value)
{
    replaceContent(value, false);
}

void FirebaseManager::replaceContent(const QJsonValue &value, bool locations)
{
    const std::shared_ptr<DatabaseDAO> dao = rulesDao();
    const QString what = locations ? QStringLiteral("locations") : QStringLiteral("combinations");
    if (value.isUndefined()) {
        // The service could not be read: an empty store takes the packaged
        // copy, as offline.
        if (locations ? !storeHasLocations(*dao) : !storeHasCombinations(*dao))
            updatContentForEntityName(
                locations ? QStringLiteral("Locations") : QStringLiteral("Combinations"));
        return;
    }
    // An object, number or other non-list value leaves both the store and the applied record as
    // they were.
    if (!value.isArray()) {
        Console::warning(lcShell, QStringLiteral("The database's %1 are not a list; the stored content stays").arg(what));
        return;
    }
    // An empty list is applied only when the store holds nothing of that kind, which leaves that
    // kind empty.
    const QJsonArray list = value.toArray();
    // An empty answer is more likely a fault of the service than a rule book
    // without rules; the stored content stays.
    if (list.isEmpty() && (locations ? storeHasLocations(*dao) : storeHasCombinations(*dao))) {
        Console::warning(
            lcShell, QStringLiteral("Empty %1 from the database ignored; the stored content stays").arg(what));
        return;
    }
    AppliedContent &applied = locations ? m_appliedLocations : m_appliedCombinations;
    const std::shared_ptr<RulesStore> store = dao->managedObjectContext();
    // The digest covers the compact JSON of the list, so the same list hashes the same each time;
    // the key order is QJsonDocument's own serialisation.
    const QByteArray digest = QCryptographicHash::hash(
        QJsonDocument(list).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
    // The write is skipped only when both the store object and the digest match; a new store,
    // whose weak pointer no longer matches, or a changed list is written again.
    if (store && applied.store.lock() == store && applied.digest == digest) {
        qCDebug(lcShell) << "The database's" << what << "are unchanged; the store stays as it is";
        return;
    }
    // A failed write clears the record, so the next identical answer is tried again instead of
    // skipped.
    applied = replaceWith(*dao, list, locations) ? AppliedContent { store, digest } : AppliedContent {};
}

bool FirebaseManager::replaceWith(DatabaseDAO &dao, const QJsonArray &list, bool locations)
{
    const QString what = locations ? QStringLiteral("locations") : QStringLiteral("combinations");
    // The feed check runs before any transaction, so a refused list never clears the store.
    const QString problem = locations ? RulesFeedCheck::problemWithLocations(list)
                                      : RulesFeedCheck::problemWithCombinations(list);
    if (!problem.isEmpty()) {
        Console::warning(lcShell, QStringLiteral("New %1 refused (%2); the stored content stays").arg(what, problem));
        return false;
    }
    // One transaction: the old content goes only when all of the new one
    // was written.
    const std::shared_ptr<RulesStore> store = dao.managedObjectContext();
    if (!store)
        return false;
    // Every early return below leaves the transaction uncommitted.
    RulesStore::Transaction transaction(*store);
    if (!transaction.isActive())
        return false;
    if (!(locations ? dao.clearLocations() : dao.clearCombinations()))
        return false;
    for (const QJsonValue &element : list) {
        const bool written
            = locations ? dao.createLocation(element) : dao.createCombination(element.toObject()).has_value();
        if (!written) {
            Console::warning(lcShell, QStringLiteral("New %1 not stored; the stored content stays").arg(what));
            return false;
        }
    }
    // The result is commit's own, so a failed commit also reaches replaceContent as false and
    // clears its applied record.
    return transaction.commit();
}

// Only the locations observer is dropped. The handle is zeroed even without a database, so the
// next fetchLocationsWithCompletion registers a fresh observer.
void FirebaseManager::removeObserver()
{
    if (m_database && m_locationsObserver)
        m_database->removeObserver(m_locationsObserver);
    m_locationsObserver = 0;
}

std::optional<QJsonObject> FirebaseManager::getLocalyJsonRulesContent()
{
    const QString path = Bundle::pathForResource(QStringLiteral("pinlore-content.json"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON yields an empty object, whose missing key is not an object, so it also yields
    // nothing.
    const QJsonValue content = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("2023"));
    if (!content.isObject())
        return std::nullopt;
    return content.toObject();
}

void FirebaseManager::updatContentForEntityName(const QString &name)
{
    const std::optional<QJsonObject> content = getLocalyJsonRulesContent();
    // Does nothing when the packaged copy is missing or holds no list under this name.
    if (!content || !content->value(name).isArray())
        return;
    // Any name other than exactly "Combinations" is treated as locations.
    const bool locations = name != QLatin1String("Combinations");
    (locations ? m_appliedLocations : m_appliedCombinations) = {};
    replaceWith(*rulesDao(), content->value(name).toArray(), locations);
}

QDateTime FirebaseManager::getLastUpdatedDateForFile(const QString &name)
{
    std::lock_guard lock(s_filesDateMutex);
    const QVariant date = UserDefaults::standard().dictionaryForKey(kFilesDate).value(name);
    // A stored value of another type, or none, reads as an invalid date, which downloadFrom treats
    // as never downloaded.
    return date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime();
}

void FirebaseManager::updateFileCreationDate(const QDateTime &date, const QString &name)
{
    std::lock_guard lock(s_filesDateMutex);
    UserDefaults &defaults = UserDefaults::standard();
    // Read, change and write all happen under the lock, so two workers recording different names
    // cannot lose each other's entry.
    QVariantMap dates = defaults.dictionaryForKey(kFilesDate);
    dates.insert(name, date);
    defaults.setObject(dates, kFilesDate);
    if (!defaults.synchronize())
        Console::warning(lcShell, QStringLiteral("Download date not saved: %1").arg(defaults.path()));
}

void FirebaseManager::noteArchiveUnpacked(const QString &archiveName)
{
    QDateTime date;
    {
        std::lock_guard lock(s_filesDateMutex);
        // take removes the pending date, so a second call for the same archive records nothing.
        // The write comes after the lock is released because updateFileCreationDate takes the same
        // non-recursive mutex.
        date = s_unpackPending.take(archiveName);
    }
    if (date.isValid())
        updateFileCreationDate(date, archiveName);
}

void FirebaseManager::forgetFileDate(const QString &name)
{
    std::lock_guard lock(s_filesDateMutex);
    UserDefaults &defaults = UserDefaults::standard();
    QVariantMap dates = defaults.dictionaryForKey(kFilesDate);
    // Nothing is written when the name had no date.
    if (dates.remove(name) == 0)
        return;
    defaults.setObject(dates, kFilesDate);
    if (!defaults.synchronize())
        Console::warning(lcShell, QStringLiteral("Download date not saved: %1").arg(defaults.path()));
}

std::optional<QString> FirebaseManager::downloadRulesImagesNow(const QString &archiveName)
{
    // An archive downloads with dateOnly set, so its date waits for noteArchiveUnpacked.
    return download(kRulesAssetsFolder + archiveName, CacheFile::pathFor(archiveName), archiveName, true);
}

std::optional<QString> FirebaseManager::downloadFileNow(int type, const QString &name)
{
    // Any other type uses the name itself as the remote path and saves it directly in the cache.
    if (type == RulePicture)
        return download(kImagesFolder + name, CacheFile::picturePathFor(name), name, false);
    return download(name, CacheFile::pathFor(name), name, false);
}

std::shared_ptr<CloudFileStore> FirebaseManager::storage() const
{
    // Falls back to the services' current store while configure has not run.
    return m_storage ? m_storage : ShellServices::shared().fileStore();
}

std::optional<QString> FirebaseManager::download(
    const QString &remotePath, const QString &target, const QString &name, bool dateOnly)
{
    return downloadFrom(storage(), remotePath, target, name, dateOnly);
}

std::optional<QString> FirebaseManager::downloadFrom(const std::shared_ptr<CloudFileStore> &storage,
    const QString &remotePath, const QString &target, const QString &name, bool dateOnly)
{
    // An empty target means the name gave no cache path and is logged; a missing store returns
    // nothing silently.
    if (target.isEmpty() || !storage) {
        if (target.isEmpty())
            Console::warning(lcShell,
                QStringLiteral("Download refused for a name that is not a file name: %1").arg(Console::escaped(name)));
        return std::nullopt;
    }
    QString error;
    const std::optional<CloudFileStore::Metadata> metadata = storage->metadata(remotePath, &error);
    if (!metadata) {
        downloadFailed(QStringLiteral("Error: %1").arg(error));
        return std::nullopt;
    }
    const QDateTime stored = getLastUpdatedDateForFile(name);
    // Example: a picture whose stored date equals the remote updated time and whose cached file
    // has the remote size is skipped, while a changed size or a deleted file downloads it again.
    // An archive is skipped on the date alone.
    const bool sameDate = stored.isValid() && stored == metadata->updated;
    if (dateOnly ? sameDate
                 : (sameDate && QFileInfo(target).size() == metadata->size && QFileInfo::exists(target)))
        return std::nullopt;
    const QUrl url = storage->downloadUrl(remotePath, &error);
    if (!url.isValid()) {
        downloadFailed(QStringLiteral("Error: %1").arg(error));
        return std::nullopt;
    }
    // The size from the metadata is passed on as the expected size; only status 200 counts as
    // success.
    const int status = storage->download(url, target, &error, metadata->size);
    if (status != 200) {
        // Nothing recorded: the file is asked for again next time.
        downloadFailed(QStringLiteral("Download of %1 failed: %2")
                           .arg(name, error.isEmpty() ? QString::number(status) : error));
        return std::nullopt;
    }
    if (dateOnly) {
        // An archive counts as current only once it was unpacked whole.
        std::lock_guard lock(s_filesDateMutex);
        // Replaces any earlier pending date for the same name with this download's.
        s_unpackPending.insert(name, metadata->updated);
    } else {
        updateFileCreationDate(metadata->updated, name);
    }
    return target;
}

// The download jobs hold the file store and the manager's token, never the
// manager: destroying it stops them, and none of them touches it.
void FirebaseManager::downloadRulesImages(const QString &archiveName, FileCompletion completion)
{
    // The store pointer is taken by value when the call is made. The completion gets an empty QUrl
    // whenever nothing new came, the case of a current copy included.
    Executor::shared().run(
        [storage = storage(), archiveName, completion](const StopToken &) {
            const std::optional<QString> file
                = downloadFrom(storage, kRulesAssetsFolder + archiveName, CacheFile::pathFor(archiveName), archiveName, true);
            MainQueue::async([completion, file] { completion(file ? QUrl::fromLocalFile(*file) : QUrl()); });
        },
        m_work.token());
}

void FirebaseManager::downloadFileWithType(int type, const QString &name, FileCompletion completion)
{
    // The same path choice as downloadFileNow, run on a worker, with the result posted to the main
    // queue.
    Executor::shared().run(
        [storage = storage(), type, name, completion](const StopToken &) {
            const std::optional<QString> file
                = type == RulePicture
                ? downloadFrom(storage, kImagesFolder + name, CacheFile::picturePathFor(name), name, false)
                : downloadFrom(storage, name, CacheFile::pathFor(name), name, false);
            MainQueue::async([completion, file] { completion(file ? QUrl::fromLocalFile(*file) : QUrl()); });
        },
        m_work.token());
}

void FirebaseManager::downloadImages(const QStringList &names, Completion completion)
{
    // An empty list calls the completion at once, on the caller's thread.
    if (names.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    // A few workers take the names in turn; the last one to end reports.
    struct Batch
    {
        QStringList names;
        std::atomic<int> next { 0 };
        std::atomic<int> workers { 0 };
        Completion completion;
    };
    auto batch = std::make_shared<Batch>();
    batch->names = names;
    batch->completion = std::move(completion);
    // Example: ten names start four workers; two names start two, so no worker starts with nothing
    // to do.
    const int workers = std::min<int>(kParallelDownloads, int(names.size()));
    batch->workers = workers;
    for (int i = 0; i < workers; ++i) {
        const bool started = Executor::shared().run(
            [storage = storage(), batch](const StopToken &stop) {
                // The atomic increment hands each index to exactly one worker. A worker leaves
                // when the indexes run out or a stop is requested, so a stop skips the remaining
                // names.
                for (int index = batch->next++; index < batch->names.size() && !stop.stopRequested();
                     index = batch->next++) {
                    const QString &name = batch->names.at(index);
                    downloadFrom(storage, kImagesFolder + name, CacheFile::picturePathFor(name), name, false);
                }
                // fetch_sub returns the value from before, so only the worker that takes the count
                // from 1 to 0 runs the completion, on its own thread.
                if (batch->workers.fetch_sub(1) == 1 && batch->completion)
                    batch->completion();
            },
            m_work.token());
        // A job that did not start still takes its share off the count, so the running workers
        // alone bring it to zero.
        if (!started)
            batch->workers.fetch_sub(1); // the app is quitting: nothing more starts
    }
}

void FirebaseManager::checkFirebaseConnectionWithCompletion(std::function<void(bool connected)> completion)
{
    if (!m_database)
        configure();
    // Without a database even after configure, nothing is registered and the completion is not
    // called.
    if (!m_database)
        return;
    // Each call adds an observer whose handle the destructor removes; an answer that is not a
    // boolean reads as false.
    m_connectionObservers.push_back(m_database->observe(RealtimeDatabase::kConnectedPath,
        [completion](const QJsonValue &value) { completion(value.toBool()); }));
}
