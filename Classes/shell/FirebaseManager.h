#pragma once

#include "RealtimeDatabase.h"
#include "StopToken.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CloudFileStore;
class RulesStore;
class DatabaseDAO;
class QJsonArray;
class RemoteConfigClient;

// The gateway to the cloud service: the remote configuration at start, the
// 2023 rule book kept in step with the realtime database (with the packaged
// copy for offline use), and rule pictures and picture archives downloaded
// from the file store into Caches when the copy there is out of date.
//
// Threads: the configuration and content operations are called on the main
// thread and write the store there. The *Now downloads block and run on
// worker threads; the asynchronous downloads run them on a worker and hand
// the completion to the main thread.
class FirebaseManager
{
public:
    using Completion = std::function<void()>;
    using FileCompletion = std::function<void(const QUrl &file)>;

    static inline const QString kAvailableLanguages = QStringLiteral("AvailableLanguages");
    static inline const QString kFilesDate = QStringLiteral("kFilesDate");
    static inline const QString kRemoteAvailableLanguages = QStringLiteral("available_languages");
    static inline const QString kUpdateContentNotification = QStringLiteral("UpdateContentNotification");
    static inline const QString kUpdateCombinationsNotification
        = QStringLiteral("UpdateCombinationsContentNotification");
    static inline const QString kLocationsPath = QStringLiteral("2023/Locations");
    static inline const QString kCombinationsPath = QStringLiteral("2023/Combinations");
    static inline const QString kRulesAssetsFolder = QStringLiteral("rules_assets/");
    static inline const QString kImagesFolder = QStringLiteral("images/");
    static constexpr int kConfigExpiration = 3600;
    enum FileType { RulePicture = 0, Other = 1 };

    static FirebaseManager &shared();
    ~FirebaseManager();

    // Takes the clients from ShellServices. Called once at launch.
    void configure();
    static bool isReachable();

    // The completion runs exactly once, on any thread.
    void fetchRemoteConfigWithCompletion(Completion completion);
    // Each caller's completion runs once, after its first content has been
    // stored (on the main thread). One observer per database path.
    void fetchLocationsWithCompletion(Completion completion);
    void fetchCombinations(Completion completion);
    void removeObserver();

    // The object under "2023" of the packaged copy; nothing when missing.
    static std::optional<QJsonObject> getLocalyJsonRulesContent();
    void updatContentForEntityName(const QString &name);

    static QDateTime getLastUpdatedDateForFile(const QString &name);
    static void updateFileCreationDate(const QDateTime &date, const QString &name);
    // Any thread: records the date of the archive downloaded last under
    // this name; forgetFileDate drops a recorded date.
    void noteArchiveUnpacked(const QString &archiveName);
    static void forgetFileDate(const QString &name);

    // Worker threads only: the path of the downloaded file, or nothing when
    // no new file came (current copy, error, bad name, offline store).
    // Rule pictures go to Caches/Pictures, other files to Caches. The date
    // of an archive is recorded only by noteArchiveUnpacked, once all its
    // pictures were unpacked; until then it is fetched again.
    std::optional<QString> downloadRulesImagesNow(const QString &archiveName);
    std::optional<QString> downloadFileNow(int type, const QString &name);

    void downloadRulesImages(const QString &archiveName, FileCompletion completion);
    void downloadFileWithType(int type, const QString &name, FileCompletion completion);
    // The completion runs once after every picture's download ended (on a
    // worker thread); at once for an empty list. Downloads run on the
    // application's executor and stop when the manager goes.
    void downloadImages(const QStringList &names, Completion completion);

    void checkFirebaseConnectionWithCompletion(std::function<void(bool connected)> completion);

private:
    FirebaseManager() = default;

    void applyLocations(const QJsonValue &value);
    void applyCombinations(const QJsonValue &value);
    void replaceContent(const QJsonValue &value, bool locations);
    // Replaces the stored locations or combinations with a checked list in
    // one transaction; false (logged) leaves the stored content as it was.
    static bool replaceWith(DatabaseDAO &dao, const QJsonArray &list, bool locations);
    std::optional<QString> download(
        const QString &remotePath, const QString &target, const QString &name, bool dateOnly);
    static std::optional<QString> downloadFrom(const std::shared_ptr<CloudFileStore> &storage,
        const QString &remotePath, const QString &target, const QString &name, bool dateOnly);
    std::shared_ptr<CloudFileStore> storage() const;

    std::shared_ptr<RemoteConfigClient> m_remoteConfig;
    std::shared_ptr<RealtimeDatabase> m_database;
    std::shared_ptr<CloudFileStore> m_storage;

    // Main thread only.
    RealtimeDatabase::Handle m_locationsObserver = 0;
    RealtimeDatabase::Handle m_combinationsObserver = 0;
    std::vector<Completion> m_pendingLocations;
    std::vector<Completion> m_pendingCombinations;
    std::vector<RealtimeDatabase::Handle> m_connectionObservers;
    // A read of the combinations is under way: callers that ask meanwhile
    // wait for its answer instead of asking again.
    bool m_combinationsReadRunning = false;
    // The content last written from the service, per kind, so that an
    // update with the same content leaves the store as it is.
    struct AppliedContent
    {
        std::weak_ptr<RulesStore> store;
        QByteArray digest;
    };
    AppliedContent m_appliedLocations;
    AppliedContent m_appliedCombinations;

    static std::mutex s_filesDateMutex;
    // Archives downloaded but not yet unpacked, with their remote dates
    // (under s_filesDateMutex); the download jobs hold no manager.
    static QMap<QString, QDateTime> s_unpackPending;
    // Answers that arrive after this object is gone are dropped.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    // Stops the download jobs when the manager goes.
    StopSource m_work;
};
