#include "ArchiveSync.h"

#include "AtomicFile.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "PlainFile.h"
#include "RoundCopies.h"
#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SharedInstance.h"
#include "SyncBackend.h"
#include "SyncLists.h"
#include "WorkShare.h"
#include "ZRFileUtility.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>
#include <mutex>
#include <set>

using namespace SyncLists;
using SyncObjects::kArchiveClass;
using SyncObjects::kArchiveFilesClass;

namespace {

// The rounds created on the backend whose ids the archive list does not hold yet.
const QString kCreatedRounds = QStringLiteral("syncCreatedRounds");
// The archive ids of the rounds a pass set out to create, noted before the
// first request goes.
const QString kSentRounds = QStringLiteral("syncSentRounds");

// The files are one for the process, whichever synchronisation writes them.
std::mutex &createdRoundsMutex()
{
    static std::mutex mutex;
    return mutex;
}

QJsonObject roundFields(const ZRDataItem::Ptr &record)
{
    QJsonObject fields { { QStringLiteral("title"), record->stringProperty(SCRecordKeys::kTitle) },
        { QStringLiteral("subtitle"), record->stringProperty(SCRecordKeys::kSubtitle) },
        { QStringLiteral("info"), record->stringProperty(SCRecordKeys::kInfo) },
        { QStringLiteral("isEdited"), false } };
    const QDateTime added = record->dateProperty(SCRecordKeys::kAddedDate);
    if (added.isValid())
        fields.insert(QStringLiteral("addedDate"), SyncObjects::date(added));
    return fields;
}

QJsonObject filesOf(const QString &objectId)
{
    return { { QStringLiteral("archive_id"), SyncObjects::pointer(kArchiveClass, objectId) } };
}

std::optional<std::vector<SyncObjects::ArchiveFile>> filesIn(const SyncBackend::Found &found)
{
    return SyncBackend::readWhole(found, kArchiveFilesClass, [](const QJsonArray &objects, QString *problem) {
        return SyncObjects::readArchiveFiles(objects, problem);
    });
}

std::optional<std::vector<SyncObjects::Archive>> roundsIn(const SyncBackend::Found &found)
{
    return SyncBackend::readWhole(found, kArchiveClass, [](const QJsonArray &objects, QString *problem) {
        return SyncObjects::readArchives(objects, problem);
    });
}

ZRDataItem::Ptr loadNotes(const QString &name)
{
    const ZRDataItem::Ptr notes = ZRDataItem::load(name, ZRRecordKeys::kDataFolder);
    return notes ? notes : ZRDataItem::create();
}

QSet<QString> archiveIdsIn(const ZRDataItem::Ptr &list)
{
    QSet<QString> ids;
    for (const ZRDataItem::Ptr &record : list->children())
        ids.insert(record->stringProperty(SCRecordKeys::kScorecardImageId));
    ids.remove(QString());
    return ids;
}

void putInArchiveOrder(const ZRDataItem::Ptr &list)
{
    list->sortChildrenBy(SCRecordKeys::kAddedDate, ZRDataItem::SortByDateNewestFirst);
}

ZRDataItem::Ptr recordOf(const SyncObjects::Archive &round, const QString &archiveId)
{
    ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty(SCRecordKeys::kTitle, round.title);
    record->addStringProperty(SCRecordKeys::kSubtitle, round.subtitle);
    record->addStringProperty(SCRecordKeys::kInfo, round.info);
    record->addStringProperty(SCRecordKeys::kScorecardImageId, archiveId);
    if (round.addedDate.isValid())
        record->addDateProperty(SCRecordKeys::kAddedDate, round.addedDate);
    record->addBooleanProperty(kIsEdited, false);
    record->addStringProperty(kObjectId, round.id);
    record->addDateProperty(kUpdateDate, round.updatedAt);
    return record;
}

// What a round shows, to know it by when its id and archive id don't tell;
// empty without a date added (two rounds on one course on one day may
// share the rest).
QString contentOf(const QString &title, const QString &subtitle, const QString &info, const QDateTime &added)
{
    if (!added.isValid())
        return {};
    return QStringList { title, subtitle, info, QString::number(added.toMSecsSinceEpoch()) }.join(QChar(0x1f));
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::write(path, bytes); // reports a failure
}

} // namespace

ArchiveSync::ArchiveSync(ParseClient &client)
    : m_client(client)
{ }

ArchiveSync::~ArchiveSync() = default;

ArchiveSync &ArchiveSync::shared()
{
    static SharedInstance<ArchiveSync> shared;
    return shared.get([] { return std::make_unique<ArchiveSync>(ParseService::sharedInstance().client()); });
}

bool ArchiveSync::stopping() const
{
    return m_work.stopRequested() || Executor::currentStop().stopRequested() || m_client.wasRateLimited();
}

void ArchiveSync::inBackground(std::function<void()> work)
{
    m_work.run([work = std::move(work)](const StopToken &) { work(); });
}

// --- single rounds

bool ArchiveSync::insertArchiveData(const ZRDataItem::Ptr &record)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !record)
        return false;
    SyncBackend backend(m_client, user.id);
    // A round an earlier attempt created is brought up to date, never made
    // again.
    const QString archiveId = record->stringProperty(SCRecordKeys::kScorecardImageId);
    std::optional<SyncObjects::Archive> madeBefore;
    if (!archiveId.isEmpty()) {
        const std::optional<std::vector<SyncObjects::Archive>> rounds
            = roundsIn(backend.findMine(kArchiveClass, { { SyncObjects::kArchiveIdField, archiveId } }));
        if (!rounds)
            return false;
        if (!rounds->empty())
            madeBefore = rounds->front();
    }
    return createRounds(backend, { { record, madeBefore } });
}

bool ArchiveSync::updateArchiveData(const ZRDataItem::Ptr &record)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !record || !SyncObjects::isObjectId(record->stringProperty(kObjectId)))
        return false;
    SyncBackend backend(m_client, user.id);
    return pushEdit(backend, record, true);
}

void ArchiveSync::deleteArchiveData(const ZRDataItem::Ptr &record)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !record || !SyncObjects::isObjectId(record->stringProperty(kObjectId)))
        return;
    SyncBackend backend(m_client, user.id);
    deleteRound(backend, record->stringProperty(kObjectId));
}

void ArchiveSync::insertArchiveData(const ZRDataItem::Ptr &record, Completion completion)
{
    inBackground([this, record, completion] {
        const bool done = insertArchiveData(record);
        if (completion)
            MainQueue::async([completion, done] { completion(done); });
    });
}

void ArchiveSync::updateArchiveData(const ZRDataItem::Ptr &record, Completion completion)
{
    inBackground([this, record, completion] {
        const bool done = updateArchiveData(record);
        if (completion)
            MainQueue::async([completion, done] { completion(done); });
    });
}

void ArchiveSync::deleteArchiveData(const ZRDataItem::Ptr &record, Completion)
{
    inBackground([this, record] { deleteArchiveData(record); });
}

void ArchiveSync::syncUserArchiveData(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        const SyncAccount::User user = SyncAccount::lookUp(m_client);
        const bool done = user.ok() && upload(user, withLocal);
        if (completion)
            MainQueue::async([completion, done] { completion(done); });
        if (user.ok() && !stopping())
            download(user, true);
    });
}

void ArchiveSync::syncFromParse(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        const bool done = downloadPass(withLocal);
        if (completion)
            MainQueue::async([completion, done] { completion(done); });
    });
}

// --- the passes

void ArchiveSync::prepare()
{
    const ZRDataItem::Ptr stored = read(List::Archive);
    const ZRDataItem::Ptr places = read(List::Places);
    for (const ZRDataItem::Ptr &record : stored->children()) {
        if (record->hasProperty(kObjectId))
            continue;
        // The round's course becomes the favourite course of the same name,
        // so the round shows the course as it is now.
        const QString archiveId = record->stringProperty(SCRecordKeys::kScorecardImageId);
        if (!SCArchiveFiles::isValidId(archiveId))
            continue;
        MainQueue::sync([&] {
            const ZRDataItem::Ptr round = ZRDataItem::load(archiveId, SCArchiveFiles::kFolder);
            const ZRDataItem::Ptr holder = round ? round->childrenAtIndex(0) : nullptr;
            const ZRDataItem::Ptr course = holder ? holder->childrenAtIndex(0) : nullptr;
            if (!course)
                return;
            const ZRDataItem::Ptr favourite
                = SyncLists::find(places, DirectoryKeys::kName, course->stringProperty(DirectoryKeys::kName));
            if (!favourite)
                return;
            holder->removeChildAtIndex(0);
            holder->addChild(favourite, 0);
            round->setFolder(SCArchiveFiles::kFolder);
            round->save(archiveId);
        });
    }
    markUnsynced(List::Archive);
}

bool ArchiveSync::uploadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    return user.ok() && upload(user, withLocal);
}

bool ArchiveSync::downloadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    return user.ok() && download(user, withLocal);
}

bool ArchiveSync::upload(const SyncAccount::User &user, bool withLocal)
{
    if (!withLocal)
        return true;
    prepare();
    SyncBackend backend(m_client, user.id);
    // Rounds a run that ended on the way created, before anything is sent.
    if (!recordCreated(backend))
        return false;
    ZRDataItem::Ptr local = read(List::Archive);
    if (local->numberOfChilds() == 0 && deletedHere(List::Archive).isEmpty() && sentFromHere(local).isEmpty())
        return true;

    // The user's rounds, read once: what is gone, what is doubled and what
    // an earlier run created.
    const std::optional<std::vector<SyncObjects::Archive>> rounds = roundsIn(backend.findMine(kArchiveClass));
    if (!rounds)
        return false;
    bool allSaved = true;
    // Copies earlier versions made are merged into the copy that stays:
    // the records here take its id, then the copies go.
    const std::map<QString, QString> copies = copiesToMerge(backend, *rounds, local);
    if (adoptKeptCopies(*rounds, copies))
        local = read(List::Archive);
    std::set<QString> onBackend = SyncObjects::idsOf(*rounds);
    for (const auto &[copy, kept] : copies) {
        if (deleteRound(backend, copy))
            onBackend.erase(copy);
        else
            allSaved = false;
    }
    allSaved = settleSent(backend, *rounds, local) && allSaved;
    // Rounds deleted from the list here lose their backend copies.
    allSaved = settleDeleted(List::Archive, onBackend, [&](const QString &objectId) {
        return deleteRound(backend, objectId);
    }) && allSaved;

    // The rounds an earlier run created whose ids it could not note, by
    // archive id (each for one record).
    const QHash<QString, ZRDataItem::Ptr> held = byObjectId(local);
    QHash<QString, SyncObjects::Archive> madeBefore;
    for (const SyncObjects::Archive &round : *rounds) {
        if (!round.archiveId.isEmpty() && !copies.count(round.id) && !held.contains(round.id))
            madeBefore.insert(round.archiveId, round);
    }
    QStringList gone;
    std::vector<NewRound> created;
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (stopping())
            return false;
        const QString objectId = record->stringProperty(kObjectId);
        if (objectId == kNotOnBackend) {
            const QString archiveId = record->stringProperty(SCRecordKeys::kScorecardImageId);
            created.push_back({ record,
                madeBefore.contains(archiveId) ? std::optional(madeBefore.take(archiveId)) : std::nullopt });
            continue;
        }
        if (!SyncObjects::isObjectId(objectId))
            continue;
        if (!onBackend.count(objectId) || copies.count(objectId)) {
            // The server's complete list of the user's rounds lacks it (it
            // was deleted elsewhere), or it is a further copy of a round.
            gone << objectId;
            continue;
        }
        if (record->booleanProperty(kIsEdited) && !record->booleanProperty(kIsDeleted))
            allSaved = pushEdit(backend, record, false) && allSaved;
        if (record->booleanProperty(kIsDeleted))
            allSaved = deleteRound(backend, objectId) && allSaved;
    }
    removeLocal(local, gone);
    return createRounds(backend, created) && allSaved;
}

bool ArchiveSync::createRounds(SyncBackend &backend, const std::vector<NewRound> &rounds)
{
    noteSending(rounds);
    // A first synchronisation sends hundreds of rounds: a few go up at a
    // time, as each mostly waits for the server.
    std::atomic<bool> allSaved { true };
    std::vector<std::function<void()>> jobs;
    jobs.reserve(rounds.size());
    for (const NewRound &round : rounds) {
        jobs.push_back([this, &backend, &allSaved, round] {
            if (stopping() || !createRound(backend, round))
                allSaved = false;
        });
    }
    WorkShare::run(std::move(jobs), kUploadWidth);
    return recordCreated(backend) && allSaved;
}

bool ArchiveSync::download(const SyncAccount::User &user, bool withLocal)
{
    if (withLocal)
        markUnsynced(List::Archive);
    const ZRDataItem::Ptr localRead = withLocal ? read(List::Archive) : ZRDataItem::create();

    SyncBackend backend(m_client, user.id);
    const SyncBackend::Found found = backend.findMine(kArchiveClass);
    if (!found.ok())
        return false;
    QString problem;
    const std::optional<std::vector<SyncObjects::Archive>> listed
        = SyncObjects::readArchives(found.objects, &problem);
    if (!listed) {
        // Without the whole list nothing can be taken for deleted.
        SyncBackend::warnUnreadable(kArchiveClass, problem);
        return false;
    }
    const std::vector<SyncObjects::Archive> &rounds = *listed;
    // Records of a further copy take the id of the copy that stays; records
    // whose round is gone from the backend leave (their files stay).
    const std::map<QString, QString> copies = withLocal ? copiesToMerge(backend, rounds, localRead)
                                                        : std::map<QString, QString>();
    ZRDataItem::Ptr local = localRead;
    if (withLocal && adoptKeptCopies(rounds, copies))
        local = read(List::Archive);
    std::set<QString> kept = SyncObjects::idsOf(rounds);
    for (const auto &[copy, keeper] : copies)
        kept.erase(copy);
    removeLocal(local, goneFrom(local, kept));
    const QSet<QString> sentHere = sentFromHere(local);

    // A round deleted here whose backend copy is still to go stays away.
    const QStringList deletedList = SyncLists::deletedHere(List::Archive);
    const QSet<QString> deletedHere(deletedList.cbegin(), deletedList.cend());
    // Each round looked up once, not once for every round of the backend's.
    const QHash<QString, ZRDataItem::Ptr> byId = SyncLists::byObjectId(local);
    SyncLists::Batch added(List::Archive);
    bool allTaken = true;
    for (const SyncObjects::Archive &round : rounds) {
        if (stopping())
            break;
        if (deletedHere.contains(round.id) || copies.count(round.id))
            continue;
        const ZRDataItem::Ptr mine = byId.value(round.id);
        // A round this device sent up and has yet to note is its own, not
        // one to take: the upload pass notes it (or deletes it, when its
        // record has left the list).
        if (!mine && !round.archiveId.isEmpty() && sentHere.contains(round.archiveId))
            continue;
        if (mine && isSameMoment(mine->dateProperty(kUpdateDate), round.updatedAt))
            continue;
        allTaken = takeRound(backend, round, mine, local, added) && allTaken;
    }
    // What was taken is listed, also when the pass stops on the way.
    return added.flush() && allTaken && !stopping();
}

// --- steps

bool ArchiveSync::createRound(SyncBackend &backend, const NewRound &round)
{
    const QString archiveId = round.record->stringProperty(SCRecordKeys::kScorecardImageId);
    const QJsonObject fields = roundFields(round.record);
    // A round the backend holds already - made by an earlier run (its answer
    // lost, or the run ended before the id was noted) or by another device
    // of this home - is adopted and its files completed; an edit made here
    // since goes up. A create the backend refuses as a double (sent twice,
    // or another device got there first) adopts the round it holds: the
    // backend holds each archive id once.
    QString objectId;
    QDateTime savedAt;
    FilesToStore files = FilesToStore::Missing;
    bool matches = true;
    const auto adopt = [&](const QString &id, const QJsonObject &object) {
        ++m_tally.roundsAdopted;
        objectId = id;
        savedAt = SyncObjects::dateOf(object.value(QStringLiteral("updatedAt")));
        // One that shows something else is the backend's to bring down (its
        // update time is not the record's).
        matches = sameRound(object, fields);
    };
    if (round.madeBefore && round.record->booleanProperty(kIsEdited)) {
        const ParseReply saved = backend.update(kArchiveClass, round.madeBefore->id, fields);
        if (!saved.ok())
            return false;
        ++m_tally.roundsUpdated;
        objectId = round.madeBefore->id;
        savedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("updatedAt")));
    } else if (round.madeBefore) {
        adopt(round.madeBefore->id, objectOf(*round.madeBefore));
    } else if (!archiveId.isEmpty()) {
        const SyncBackend::Made made
            = backend.createOrAdopt(kArchiveClass, fields, { { SyncObjects::kArchiveIdField, archiveId } });
        if (!made.ok())
            return false;
        if (made.adopted) {
            adopt(made.objectId(), made.object);
        } else {
            ++m_tally.roundsCreated;
            objectId = made.objectId();
            files = FilesToStore::New;
            savedAt = SyncObjects::dateOf(made.object.value(QStringLiteral("createdAt")));
        }
    } else {
        const ParseReply saved = backend.create(kArchiveClass, fields);
        if (!saved.ok())
            return false;
        ++m_tally.roundsCreated;
        objectId = saved.object.value(QStringLiteral("objectId")).toString();
        files = FilesToStore::New;
        savedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("createdAt")));
    }
    if (!SyncObjects::isObjectId(objectId))
        return false;
    const bool filesStored = uploadFiles(backend, objectId, archiveId, files);
    // Files that could not be stored are sent again by the next upload pass.
    const ZRDataItem::Ptr entry = ZRDataItem::create();
    entry->addStringProperty(SCRecordKeys::kScorecardImageId, archiveId);
    entry->addStringProperty(kObjectId, objectId);
    if (matches)
        entry->addDateProperty(kUpdateDate, savedAt);
    entry->addBooleanProperty(kIsEdited, !filesStored);
    return noteCreated(backend, entry) && filesStored;
}

QJsonObject ArchiveSync::objectOf(const SyncObjects::Archive &round)
{
    QJsonObject object { { QStringLiteral("title"), round.title }, { QStringLiteral("subtitle"), round.subtitle },
        { QStringLiteral("info"), round.info },
        { QStringLiteral("updatedAt"), round.updatedAt.toString(Qt::ISODateWithMs) } };
    if (round.addedDate.isValid())
        object.insert(QStringLiteral("addedDate"), SyncObjects::date(round.addedDate));
    return object;
}

bool ArchiveSync::sameRound(const QJsonObject &object, const QJsonObject &fields)
{
    for (const char *key : { "title", "subtitle", "info" }) {
        if (object.value(QLatin1String(key)) != fields.value(QLatin1String(key)))
            return false;
    }
    const QDateTime added = SyncObjects::dateOf(object.value(QStringLiteral("addedDate")));
    const QDateTime ours = SyncObjects::dateOf(fields.value(QStringLiteral("addedDate")));
    return added.isValid() == ours.isValid() && (!added.isValid() || isSameMoment(added, ours));
}

std::map<QString, QString> ArchiveSync::copiesToMerge(
    SyncBackend &backend, const std::vector<SyncObjects::Archive> &rounds, const ZRDataItem::Ptr &local)
{
    std::map<QString, QString> copies = RoundCopies::keptFor(rounds);
    // A copy edited here since is a round of its own now: its edit goes up.
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (record->booleanProperty(kIsEdited) && !record->booleanProperty(kIsDeleted))
            copies.erase(record->stringProperty(kObjectId));
    }
    // Only a copy whose keeper holds the whole round is merged; in doubt
    // both stay (a double is a nuisance, a lost round is not).
    for (auto it = copies.begin(); it != copies.end();) {
        if (stopping() || !holdsWholeRound(backend, it->second, it->first))
            it = copies.erase(it);
        else
            ++it;
    }
    return copies;
}

bool ArchiveSync::holdsWholeRound(SyncBackend &backend, const QString &keptId, const QString &copyId)
{
    const auto kept = filesIn(backend.findMine(kArchiveFilesClass, filesOf(keptId)));
    const auto copy = filesIn(backend.findMine(kArchiveFilesClass, filesOf(copyId)));
    if (!kept || !copy || kept->empty())
        return false;
    std::set<QString> keptTypes;
    for (const SyncObjects::ArchiveFile &file : *kept)
        keptTypes.insert(file.type);
    for (const SyncObjects::ArchiveFile &file : *copy) {
        if (!keptTypes.count(file.type))
            return false;
    }
    // Every file of the keeper can be read, not only listed.
    for (const SyncObjects::ArchiveFile &file : *kept) {
        if (!SyncBackend::download(file.url))
            return false;
    }
    return true;
}

bool ArchiveSync::adoptKeptCopies(
    const std::vector<SyncObjects::Archive> &rounds, const std::map<QString, QString> &copies)
{
    // The rounds that stay, by id, by archive id and by what they show.
    QHash<QString, const SyncObjects::Archive *> keptById;
    QHash<QString, QString> keptByArchiveId;
    QHash<QString, QString> keptByContent;
    QSet<QString> sharedContent;
    for (const SyncObjects::Archive &round : rounds) {
        if (copies.count(round.id) || keptById.contains(round.id))
            continue;
        keptById.insert(round.id, &round);
        if (!round.archiveId.isEmpty())
            keptByArchiveId.insert(round.archiveId, round.id);
        const QString content = contentOf(round.title, round.subtitle, round.info, round.addedDate);
        if (content.isEmpty())
            continue;
        if (keptByContent.contains(content))
            sharedContent.insert(content);
        keptByContent.insert(content, round.id);
    }
    for (const QString &content : sharedContent)
        keptByContent.remove(content);

    return edit(List::Archive, [&](const ZRDataItem::Ptr &stored) {
        QSet<QString> held;
        for (const ZRDataItem::Ptr &record : stored->children())
            held.insert(record->stringProperty(kObjectId));
        bool changed = false;
        for (const ZRDataItem::Ptr &record : stored->children()) {
            const QString objectId = record->stringProperty(kObjectId);
            if (objectId == kNotOnBackend || !SyncObjects::isObjectId(objectId) || keptById.contains(objectId))
                continue;
            // A further copy: the copy that stays. A round no longer listed:
            // the one that stays of its copies, known by its archive id or by
            // what it shows (another device merged them).
            QString target;
            if (const auto copy = copies.find(objectId); copy != copies.end())
                target = copy->second;
            else if (const QString archiveId = record->stringProperty(SCRecordKeys::kScorecardImageId);
                !archiveId.isEmpty() && keptByArchiveId.contains(archiveId))
                target = keptByArchiveId.value(archiveId);
            else
                target = keptByContent.value(contentOf(record->stringProperty(SCRecordKeys::kTitle),
                    record->stringProperty(SCRecordKeys::kSubtitle), record->stringProperty(SCRecordKeys::kInfo),
                    record->dateProperty(SCRecordKeys::kAddedDate)));
            // Another record holds it already: this one is a double here.
            if (target.isEmpty() || held.contains(target))
                continue;
            held.insert(target);
            record->addStringProperty(kObjectId, target);
            record->addDateProperty(kUpdateDate, keptById.value(target)->updatedAt);
            changed = true;
        }
        return changed;
    });
}

void ArchiveSync::noteSending(const std::vector<NewRound> &rounds)
{
    if (rounds.empty())
        return;
    std::lock_guard lock(createdRoundsMutex());
    const ZRDataItem::Ptr sent = loadNotes(kSentRounds);
    QSet<QString> noted = archiveIdsIn(sent);
    for (const NewRound &round : rounds) {
        const QString archiveId = round.record->stringProperty(SCRecordKeys::kScorecardImageId);
        if (archiveId.isEmpty() || noted.contains(archiveId))
            continue;
        noted.insert(archiveId);
        const ZRDataItem::Ptr entry = ZRDataItem::create();
        entry->addStringProperty(SCRecordKeys::kScorecardImageId, archiveId);
        sent->addChild(entry);
    }
    // Without the note the rounds still go up once (they are found by their
    // archive id); only one deleted here before its id is noted could come
    // back. The record layer logged the failure.
    sent->save(kSentRounds);
}

bool ArchiveSync::settleSent(
    SyncBackend &backend, const std::vector<SyncObjects::Archive> &rounds, const ZRDataItem::Ptr &local)
{
    std::lock_guard lock(createdRoundsMutex());
    const ZRDataItem::Ptr sent = loadNotes(kSentRounds);
    if (sent->numberOfChilds() == 0)
        return true;
    const QSet<QString> listed = archiveIdsIn(local);
    const QHash<QString, ZRDataItem::Ptr> held = byObjectId(local);
    QMultiHash<QString, QString> byArchiveId;
    for (const SyncObjects::Archive &round : rounds) {
        if (!round.archiveId.isEmpty() && !held.contains(round.id))
            byArchiveId.insert(round.archiveId, round.id);
    }
    bool allSettled = true;
    for (const ZRDataItem::Ptr &entry : sent->children()) {
        const QString archiveId = entry->stringProperty(SCRecordKeys::kScorecardImageId);
        bool settled = true;
        // The round left the list while it went up: the copy the backend
        // made goes too, or the download would bring the round back.
        if (!listed.contains(archiveId)) {
            for (const QString &objectId : byArchiveId.values(archiveId))
                settled = deleteRound(backend, objectId) && settled;
        }
        if (settled)
            sent->removeChild(entry);
        allSettled = allSettled && settled;
    }
    return sent->save(kSentRounds) && allSettled;
}

QSet<QString> ArchiveSync::sentFromHere(const ZRDataItem::Ptr &local)
{
    QSet<QString> sent;
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (record->stringProperty(kObjectId) == kNotOnBackend)
            sent.insert(record->stringProperty(SCRecordKeys::kScorecardImageId));
    }
    std::lock_guard lock(createdRoundsMutex());
    sent.unite(archiveIdsIn(loadNotes(kSentRounds)));
    sent.unite(archiveIdsIn(loadNotes(kCreatedRounds)));
    sent.remove(QString());
    return sent;
}

bool ArchiveSync::noteCreated(SyncBackend &backend, const ZRDataItem::Ptr &created)
{
    bool full = false;
    {
        std::lock_guard lock(createdRoundsMutex());
        ZRDataItem::Ptr file = ZRDataItem::load(kCreatedRounds, ZRRecordKeys::kDataFolder);
        if (!file)
            file = ZRDataItem::create();
        file->addChild(created);
        if (!file->save(kCreatedRounds))
            return false; // the record layer logged it
        full = file->numberOfChilds() >= SyncLists::Batch::kSize;
    }
    return !full || recordCreated(backend);
}

bool ArchiveSync::recordCreated(SyncBackend &backend)
{
    std::lock_guard lock(createdRoundsMutex());
    const ZRDataItem::Ptr file = ZRDataItem::load(kCreatedRounds, ZRRecordKeys::kDataFolder);
    if (!file || file->numberOfChilds() == 0)
        return true;
    QStringList orphans;
    bool made = false;
    bool wanted = false;
    const bool saved = edit(List::Archive, [&](const ZRDataItem::Ptr &stored) {
        made = true;
        orphans.clear();
        // Each round once, looked up by its archive id.
        QHash<QString, ZRDataItem::Ptr> unsent;
        QSet<QString> listed;
        for (const ZRDataItem::Ptr &mine : stored->children()) {
            const QString archiveId = mine->stringProperty(SCRecordKeys::kScorecardImageId);
            listed.insert(archiveId);
            if (mine->stringProperty(kObjectId) == kNotOnBackend && !unsent.contains(archiveId))
                unsent.insert(archiveId, mine);
        }
        for (const ZRDataItem::Ptr &created : file->children()) {
            const QString archiveId = created->stringProperty(SCRecordKeys::kScorecardImageId);
            const QString objectId = created->stringProperty(kObjectId);
            if (const ZRDataItem::Ptr mine = unsent.take(archiveId)) {
                mine->addStringProperty(kObjectId, objectId);
                mine->addDateProperty(kUpdateDate, created->dateProperty(kUpdateDate));
                mine->addBooleanProperty(kIsEdited, created->booleanProperty(kIsEdited));
                wanted = true;
            } else if (!listed.contains(archiveId) && SyncObjects::isObjectId(objectId)) {
                // The round left the list while it went up: its new copy goes
                // too, or the next download would bring it back.
                orphans << objectId;
            }
        }
        return wanted;
    });
    if (!made || (wanted && !saved))
        return false;
    file->removeAllChildrens();
    if (!file->save(kCreatedRounds))
        return false;
    for (const QString &objectId : std::as_const(orphans))
        deleteRound(backend, objectId);
    return true;
}

bool ArchiveSync::pushEdit(SyncBackend &backend, const ZRDataItem::Ptr &record, bool markEdited)
{
    const QString objectId = record->stringProperty(kObjectId);
    QJsonObject fields = roundFields(record);
    fields.insert(QStringLiteral("isEdited"), markEdited);
    const ParseReply saved = backend.update(kArchiveClass, objectId, fields);
    if (!saved.ok())
        return false;
    ++m_tally.roundsUpdated;
    if (!uploadFiles(
            backend, objectId, record->stringProperty(SCRecordKeys::kScorecardImageId), FilesToStore::Replace))
        return false;
    const QDateTime updatedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("updatedAt")));
    return edit(List::Archive, [&](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, kObjectId, objectId);
        if (!mine)
            return false;
        mine->addDateProperty(kUpdateDate, updatedAt);
        mine->addBooleanProperty(kIsEdited, false);
        return true;
    });
}

bool ArchiveSync::deleteRound(SyncBackend &backend, const QString &objectId)
{
    const SyncBackend::Found found = backend.findMine(kArchiveFilesClass, filesOf(objectId));
    const std::optional<std::vector<SyncObjects::ArchiveFile>> files = filesIn(found);
    if (!files)
        return false;
    for (const SyncObjects::ArchiveFile &file : *files) {
        if (!SyncBackend::isGone(backend.remove(kArchiveFilesClass, file.id)))
            return false;
    }
    if (!SyncBackend::isGone(backend.remove(kArchiveClass, objectId)))
        return false;
    ++m_tally.roundsDeleted;
    return true;
}

bool ArchiveSync::uploadFiles(
    SyncBackend &backend, const QString &objectId, const QString &archiveId, FilesToStore which)
{
    if (!SCArchiveFiles::isValidId(archiveId)) {
        Console::warning(
            lcAccount, QStringLiteral("An archived round without a valid id has no files to store"));
        return false;
    }
    // A round just made has no file objects yet.
    const SyncBackend::Found found = which == FilesToStore::New
        ? SyncBackend::Found()
        : backend.findMine(kArchiveFilesClass, filesOf(objectId));
    const std::optional<std::vector<SyncObjects::ArchiveFile>> known = filesIn(found);
    if (!known)
        return false;
    std::map<QString, QString> existing; // type -> file object
    for (const SyncObjects::ArchiveFile &file : *known)
        existing.emplace(file.type, file.id);

    bool allStored = true;
    for (const QString &type : SyncObjects::archiveFileTypes()) {
        QFile file(SCArchiveFiles::path(archiveId, QLatin1Char('.') + type));
        // A type the round lacks is left out: a stored file needs contents.
        if (!file.exists() || (which == FilesToStore::Missing && existing.count(type)))
            continue;
        QString unreadable;
        if (!PlainFile::open(file, &unreadable)) {
            Console::warning(
                lcAccount, QStringLiteral("Could not read %1: %2").arg(file.fileName(), unreadable));
            allStored = false;
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            continue;
        const std::optional<QString> stored
            = backend.uploadFile(SyncObjects::storedNameFor(archiveId, type), bytes);
        if (!stored) {
            allStored = false;
            continue;
        }
        ++m_tally.filesUploaded;
        const QJsonObject fileField { { QStringLiteral("__type"), QStringLiteral("File") },
            { QStringLiteral("name"), *stored } };
        // A file object made before (a create sent twice) is given the file.
        QString fileObject;
        if (const auto known = existing.find(type); known != existing.end()) {
            fileObject = known->second;
        } else {
            const SyncBackend::Made made = backend.createOrAdopt(kArchiveFilesClass,
                { { QStringLiteral("file_name"), fileField } },
                { { QStringLiteral("archive_id"), SyncObjects::pointer(kArchiveClass, objectId) },
                    { QStringLiteral("file_type"), type } });
            if (!made.ok()) {
                allStored = false;
                continue;
            }
            if (!made.adopted)
                continue;
            fileObject = made.objectId();
        }
        const ParseReply saved
            = backend.update(kArchiveFilesClass, fileObject, { { QStringLiteral("file_name"), fileField } });
        allStored = saved.ok() && allStored;
    }
    return allStored;
}

bool ArchiveSync::takeRound(SyncBackend &backend, const SyncObjects::Archive &round,
    const ZRDataItem::Ptr &local, const ZRDataItem::Ptr &list, SyncLists::Batch &added)
{
    const std::optional<std::vector<SyncObjects::ArchiveFile>> files
        = filesIn(backend.findMine(kArchiveFilesClass, filesOf(round.id)));
    if (!files)
        return false;
    // Every file is read before any local one is replaced. The stored
    // names are not used: the files go under the local round's own id.
    std::map<QString, QByteArray> contents;
    bool allRead = true;
    for (const SyncObjects::ArchiveFile &file : *files) {
        if (!SyncObjects::archiveFileTypes().contains(file.type) || contents.count(file.type)) {
            Console::warning(lcAccount,
                QStringLiteral("A stored file of an archived round was ignored: unknown or repeated type"));
            continue;
        }
        const std::optional<QByteArray> bytes = SyncBackend::download(file.url);
        if (!bytes) {
            allRead = false;
            continue;
        }
        contents.emplace(file.type, *bytes);
    }
    if (contents.empty()) {
        // Nothing arrived: the local round, if any, stays as it is.
        Console::warning(lcAccount,
            QStringLiteral(
                "An archived round from the backend was skipped: none of its files could be read"));
        return false;
    }
    const QString previousId = local ? local->stringProperty(SCRecordKeys::kScorecardImageId) : QString();
    const QString archiveId = localIdFor(round.id, previousId, list);
    ZRFileUtility::createFolderInDocuments(SCArchiveFiles::kFolder);
    for (const auto &[type, bytes] : contents) {
        if (!writeAtomically(SCArchiveFiles::path(archiveId, QLatin1Char('.') + type), bytes))
            return false;
        ++m_tally.filesDownloaded;
    }
    const bool listed = added.add([this, round, archiveId](const ZRDataItem::Ptr &stored) {
        SyncLists::removeAll(stored, kObjectId, round.id);
        stored->addChild(recordOf(round, archiveId));
        putInArchiveOrder(stored);
        ++m_tally.roundsDownloaded;
        return true;
    });
    return listed && allRead;
}

QString ArchiveSync::localIdFor(
    const QString &objectId, const QString &previousId, const ZRDataItem::Ptr &list)
{
    // A round listed since the pass read the list has its files by then: a
    // name is free only when no file has it either.
    const auto usedByAnother = [&](const QString &archiveId) {
        for (const ZRDataItem::Ptr &record : list->children()) {
            if (record->stringProperty(SCRecordKeys::kScorecardImageId) == archiveId
                && record->stringProperty(kObjectId) != objectId)
                return true;
        }
        return false;
    };
    // A round known here keeps its files' names.
    if (SCArchiveFiles::isValidId(previousId) && !usedByAnother(previousId))
        return previousId;
    // A new one gets a name no record and no file has.
    for (;;) {
        const QString archiveId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        bool free = !usedByAnother(archiveId);
        for (const QString &type : SyncObjects::archiveFileTypes())
            free = free && !QFileInfo::exists(SCArchiveFiles::path(archiveId, QLatin1Char('.') + type));
        if (free)
            return archiveId;
    }
}

void ArchiveSync::removeLocal(const ZRDataItem::Ptr &local, const QStringList &objectIds)
{
    if (objectIds.isEmpty())
        return;
    // A record the synchronisation removes was not deleted by the golfer:
    // what this device sent of it is no longer its to settle.
    const QSet<QString> removed(objectIds.cbegin(), objectIds.cend());
    QSet<QString> archiveIds;
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (removed.contains(record->stringProperty(kObjectId)))
            archiveIds.insert(record->stringProperty(SCRecordKeys::kScorecardImageId));
    }
    forgetSent(archiveIds);
    m_tally.recordsRemoved += removeRecords(List::Archive, objectIds, putInArchiveOrder);
}

void ArchiveSync::forgetSent(const QSet<QString> &archiveIds)
{
    std::lock_guard lock(createdRoundsMutex());
    const ZRDataItem::Ptr sent = loadNotes(kSentRounds);
    bool changed = false;
    for (const QString &archiveId : archiveIds)
        changed = SyncLists::removeAll(sent, SCRecordKeys::kScorecardImageId, archiveId) || changed;
    // The record layer logs a failed save.
    if (changed)
        sent->save(kSentRounds);
}
