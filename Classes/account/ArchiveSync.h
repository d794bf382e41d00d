#pragma once

#include "ParseClient.h"
#include "SyncAccount.h"
#include "SyncLists.h"
#include "SyncObjects.h"
#include "TaskGroup.h"
#include "ZRDataItem.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class SyncBackend;

// Keeps the round archive ("gameArchive" and the rounds' files in
// Documents/archive) of the session's user in step with the backend: one
// "User_Archive_Data" object per round and one "User_Archive_Files" object
// per file (data, csv, png, html).
//
// The upload pass creates the rounds not on the backend yet (with their
// files), pushes edited ones, deletes those marked deleted and drops local
// records whose backend copy is gone. The download pass drops those too,
// then takes every new or changed round from the backend, which wins.
//
// A round is created on the backend once, whenever the app ends and however
// many devices send it: it carries its archive id there, which the backend
// keeps unique per user. A pass first looks among the user's rounds for one
// an earlier run or another device made and adopts it (completing what it
// lacks); a create the backend refuses as a double adopts the round it
// holds. The download never takes a round this device sends up as a new one.
// Of a round the backend holds twice (made before rounds carried their
// archive id) one copy stays (RoundCopies): records here take its id, and a
// further copy goes only once the one that stays is read whole (its record
// and every file); in doubt both stay. Removing a copy, or a record, is never
// taken for a deletion by the golfer. Only the server's own "not found", or
// a list read whole that lacks a round, removes a local record; a failed
// request leaves everything as it was, and so does an answer that cannot be
// read whole. A replaced round keeps its local files until the backend's
// have been read; downloaded files take local names the app chooses.
//
// Threads: the waiting forms block on the network (worker threads; a test's
// main thread). The others run on the application's executor and call back
// on the main thread; destroying the object stops their work and waits for
// it to end.
class ArchiveSync
{
public:
    using Completion = std::function<void(bool success)>;

    // What the last operations did (tests and benchmarks count uploads).
    struct Tally
    {
        std::atomic<int> roundsCreated { 0 };
        std::atomic<int> roundsUpdated { 0 };
        // Creates the backend refused as doubles: the round it holds was taken.
        std::atomic<int> roundsAdopted { 0 };
        std::atomic<int> roundsDeleted { 0 };
        std::atomic<int> roundsDownloaded { 0 };
        std::atomic<int> recordsRemoved { 0 };
        std::atomic<int> filesUploaded { 0 };
        std::atomic<int> filesDownloaded { 0 };
    };

    explicit ArchiveSync(ParseClient &client);
    ~ArchiveSync();
    // Over the account service's live client.
    static ArchiveSync &shared();

    // --- waiting forms
    bool insertArchiveData(const ZRDataItem::Ptr &record);
    bool updateArchiveData(const ZRDataItem::Ptr &record);
    void deleteArchiveData(const ZRDataItem::Ptr &record);
    // `withLocal` false: no local record takes part (the upload pass has
    // nothing to send, the download pass treats every round as new).
    bool uploadPass(bool withLocal = true);
    bool downloadPass(bool withLocal = true);

    // --- background forms
    void insertArchiveData(const ZRDataItem::Ptr &record, Completion completion);
    void updateArchiveData(const ZRDataItem::Ptr &record, Completion completion);
    // No completion: nothing local changes.
    void deleteArchiveData(const ZRDataItem::Ptr &record, Completion completion);
    // The upload pass, then (after its completion) the download pass; a
    // failed user lookup ends it before the download pass.
    void syncUserArchiveData(const ZRDataItem::Ptr &list, Completion completion);
    void syncFromParse(const ZRDataItem::Ptr &list, Completion completion);

    const Tally &tally() const { return m_tally; }

    // How many new rounds go up side by side.
    static constexpr int kUploadWidth = 6;

private:
    // Records made before the marks get "0", and their round takes the
    // course of the same name from the favourite courses.
    void prepare();
    bool upload(const SyncAccount::User &user, bool withLocal);
    bool download(const SyncAccount::User &user, bool withLocal);
    // A round marked new here; `madeBefore` is the round the backend holds
    // for its archive id (an earlier run or another device made it), if any.
    struct NewRound
    {
        ZRDataItem::Ptr record;
        std::optional<SyncObjects::Archive> madeBefore;
    };
    bool createRound(SyncBackend &backend, const NewRound &round);
    // The rounds new here, kUploadWidth at a time.
    bool createRounds(SyncBackend &backend, const std::vector<NewRound> &rounds);
    // A listed round's fields as the backend answers them.
    static QJsonObject objectOf(const SyncObjects::Archive &round);
    // Whether the round's adopted backend copy shows what `fields` say.
    static bool sameRound(const QJsonObject &object, const QJsonObject &fields);
    // The further copies of doubled rounds to merge, each with the copy that
    // stays: less one that holds an edit made here that has yet to go up (it
    // is a round of its own now), and less one whose keeper is not read
    // whole (its record and every file).
    std::map<QString, QString> copiesToMerge(
        SyncBackend &backend, const std::vector<SyncObjects::Archive> &rounds, const ZRDataItem::Ptr &local);
    // Whether the kept round's files can all be read and cover the copy's.
    static bool holdsWholeRound(SyncBackend &backend, const QString &keptId, const QString &copyId);
    // Records of a merged copy, or of a round no longer listed whose archive
    // id or content a round that stays has, take that round's id (unless
    // another record holds it). True when the list changed.
    static bool adoptKeptCopies(
        const std::vector<SyncObjects::Archive> &rounds, const std::map<QString, QString> &copies);
    // Notes the archive ids of the rounds a pass is about to create, in the
    // file "syncSentRounds", before the first request goes.
    void noteSending(const std::vector<NewRound> &rounds);
    // Forgets what an earlier pass sent; a round whose record left the list
    // before its id was noted loses the copy the backend made. False when
    // one could not be deleted (it is tried again) or the file not saved.
    bool settleSent(
        SyncBackend &backend, const std::vector<SyncObjects::Archive> &rounds, const ZRDataItem::Ptr &local);
    // The archive ids of the rounds this device sent up whose backend ids
    // the list does not hold (yet).
    static QSet<QString> sentFromHere(const ZRDataItem::Ptr &local);
    // A round this device created on the backend, kept in the file
    // "syncCreatedRounds" (records with the archive list's marks) and written
    // into the archive list a batch at a time: a pass that creates hundreds
    // of rounds saves the list a few times, not once a round, and a round is
    // never created twice, even when the list can't be saved.
    bool noteCreated(SyncBackend &backend, const ZRDataItem::Ptr &created);
    // Writes the created rounds into the archive list; a round that left the
    // list while it went up loses its new backend copy. False when the list
    // could not be saved (the file keeps them for the next pass).
    bool recordCreated(SyncBackend &backend);
    bool pushEdit(SyncBackend &backend, const ZRDataItem::Ptr &record, bool markEdited);
    bool deleteRound(SyncBackend &backend, const QString &objectId);
    // Which of a round's files go up: all to a round just made (no file
    // objects yet), all over its file objects of the same type, or only the
    // types an adopted round lacks.
    enum class FilesToStore { New, Replace, Missing };
    // Stores the round's local files; false when one could not be stored.
    bool uploadFiles(SyncBackend &backend, const QString &objectId, const QString &archiveId, FilesToStore which);
    // Its record joins `added`, saved with the batch.
    bool takeRound(SyncBackend &backend, const SyncObjects::Archive &round, const ZRDataItem::Ptr &local,
        const ZRDataItem::Ptr &list, SyncLists::Batch &added);
    // The local id of a downloaded round's files: the one it has here
    // (`previousId`) unless another record uses it, else a new one. Never
    // taken from the backend, so a round never writes over another's files.
    // `list`: the archive list as the pass read it.
    static QString localIdFor(
        const QString &objectId, const QString &previousId, const ZRDataItem::Ptr &list);
    // Removes records (never a deletion by the golfer: what was sent of them
    // is forgotten); `local` is the list as the pass read it.
    void removeLocal(const ZRDataItem::Ptr &local, const QStringList &objectIds);
    static void forgetSent(const QSet<QString> &archiveIds);
    void inBackground(std::function<void()> work);
    // The owner goes, the task it runs in is told to stop, or the backend
    // refused a request as one too many (the rest waits for a later launch).
    bool stopping() const;

    ParseClient &m_client;
    Tally m_tally;
    // Last: it goes first, waiting for the tasks that use the rest.
    TaskGroup m_work;
};
