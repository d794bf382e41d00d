#include "FavouritesSync.h"

#include "AtomicFile.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "FavouriteCopies.h"
#include "FavouritesOnBackend.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "SCCourseReferences.h"
#include "SCRecordKeys.h"
#include "SentNotes.h"
#include "SharedInstance.h"
#include "SyncBackend.h"
#include "SyncLists.h"
#include "SyncObjects.h"
#include "ZRFileUtility.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <set>

using namespace SyncLists;
using SyncObjects::kClubsClass;
using SyncObjects::kPlayersClass;

namespace {

const QString kPlayerName = QStringLiteral("player_name");
const QString kWebtoolClubId = QStringLiteral("webtool_club_id");
const QString kClubsTable = QStringLiteral("golf_clubs");
const QString kClubField = QStringLiteral("club_id");
// The favourites a pass set out to create (SentNotes).
const QString kSentPlayers = QStringLiteral("syncSentPlayers");
const QString kSentClubs = QStringLiteral("syncSentClubs");

// The six numbers of a favourite player: record key, backend field, and
// whether it is a decimal number.
struct NumberField
{
    QString key;
    QString field;
    bool decimal;
};
const std::vector<NumberField> &numberFields()
{
    static const std::vector<NumberField> fields {
        { SCRecordKeys::kPlayingHcpUserPref, QStringLiteral("playingHCP_UserPref"), false },
        { SCRecordKeys::kHandicapIndex1, QStringLiteral("handicapIndex1"), false },
        { SCRecordKeys::kHandicapIndex2, QStringLiteral("handicapIndex2"), false },
        { SCRecordKeys::kHandicap, QStringLiteral("handicap"), true },
        { SCRecordKeys::kDeductionIndex, QStringLiteral("deductionIndex"), false },
        { SCRecordKeys::kPlayingHcpCalculated, QStringLiteral("playingHCP_Calculated"), true },
    };
    return fields;
}

QJsonObject numbersOf(const ZRDataItem::Ptr &player)
{
    QJsonObject fields;
    for (const NumberField &number : numberFields()) {
        if (number.decimal)
            fields.insert(number.field, player->doubleProperty(number.key));
        else
            fields.insert(number.field, double(player->integerProperty(number.key)));
    }
    return fields;
}

ZRDataItem::Ptr recordOf(const SyncObjects::Player &player)
{
    ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty(SCRecordKeys::kName, player.name);
    record->addIntegerProperty(SCRecordKeys::kPlayingHcpUserPref, int(player.playingHcpUserPref));
    record->addIntegerProperty(SCRecordKeys::kHandicapIndex1, int(player.handicapIndex1));
    record->addIntegerProperty(SCRecordKeys::kHandicapIndex2, int(player.handicapIndex2));
    record->addDoubleProperty(SCRecordKeys::kHandicap, player.handicap);
    record->addIntegerProperty(SCRecordKeys::kDeductionIndex, int(player.deductionIndex));
    record->addDoubleProperty(SCRecordKeys::kPlayingHcpCalculated, player.playingHcpCalculated);
    record->addStringProperty(kObjectId, player.id);
    record->addDateProperty(kUpdateDate, player.updatedAt);
    record->addBooleanProperty(kIsDeleted, false);
    record->addBooleanProperty(kIsEdited, false);
    return record;
}

void sortPlayers(const ZRDataItem::Ptr &list)
{
    list->sortChildrenBy(SCRecordKeys::kName, ZRDataItem::SortByText);
}

void sortClubs(const ZRDataItem::Ptr &list)
{
    list->sortChildrenBy(DirectoryKeys::kFullOfficialName, ZRDataItem::SortByText);
}

std::optional<std::vector<SyncObjects::Player>> playersIn(const SyncBackend::Found &found)
{
    return SyncBackend::readWhole(found, kPlayersClass, [](const QJsonArray &objects, QString *problem) {
        return SyncObjects::readPlayers(objects, problem);
    });
}

std::optional<std::vector<SyncObjects::ClubFavourite>> clubsIn(const SyncBackend::Found &found)
{
    return SyncBackend::readWhole(found, kClubsClass,
        [](const QJsonArray &objects, QString *problem) { return SyncObjects::readClubs(objects, problem); });
}

template <typename Result> void callBack(const FavouritesSync::Completion &completion, Result result)
{
    if (completion)
        MainQueue::async([completion, result] { completion(result); });
}

} // namespace

FavouritesSync::FavouritesSync(ParseClient &client)
    : m_client(client)
    , m_readers(client, m_unused, m_unused)
{ }

FavouritesSync::~FavouritesSync() = default;

FavouritesSync &FavouritesSync::shared()
{
    static SharedInstance<FavouritesSync> shared;
    return shared.get(
        [] { return std::make_unique<FavouritesSync>(ParseService::sharedInstance().client()); });
}

bool FavouritesSync::stopping() const
{
    return m_work.stopRequested() || Executor::currentStop().stopRequested() || m_client.wasRateLimited();
}

void FavouritesSync::inBackground(std::function<void()> work)
{
    m_work.run([work = std::move(work)](const StopToken &) { work(); });
}

// --- players

std::optional<QString> FavouritesSync::savePlayer(
    SyncBackend &backend, const ZRDataItem::Ptr &player, const QString &objectId, SyncLists::Batch *marks)
{
    const QString name = player->stringProperty(SCRecordKeys::kName);
    QString savedId = objectId;
    QDateTime updatedAt;
    if (savedId.isEmpty()) {
        // The backend keeps one player of a name: when a create sent before
        // (its answer lost, or another device's) made it, this one is
        // refused and that player is adopted and given this record's numbers.
        const SyncBackend::Made made
            = backend.createOrAdopt(kPlayersClass, numbersOf(player), { { kPlayerName, name } });
        savedId = made.objectId();
        if (!made.ok() || !SyncObjects::isObjectId(savedId))
            return std::nullopt;
        if (made.adopted)
            return savePlayer(backend, player, savedId, marks);
        updatedAt = SyncObjects::dateOf(made.object.value(QStringLiteral("createdAt")));
        ++m_tally.playersCreated;
    } else {
        const ParseReply saved = backend.update(kPlayersClass, savedId, numbersOf(player));
        if (!saved.ok())
            return std::nullopt;
        updatedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("updatedAt")));
        ++m_tally.playersUpdated;
    }
    const auto mark = [name, savedId, updatedAt](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, SCRecordKeys::kName, name);
        if (!mine)
            return false;
        mine->addStringProperty(kObjectId, savedId);
        mine->addDateProperty(kUpdateDate, updatedAt);
        mine->addBooleanProperty(kIsEdited, false);
        sortPlayers(stored);
        return true;
    };
    if (!(marks ? marks->add(mark) : edit(List::Players, mark)))
        return std::nullopt;
    return savedId;
}

bool FavouritesSync::insertFavoritesPlayer(const ZRDataItem::Ptr &player)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !player)
        return false;
    SyncBackend backend(m_client, user.id);
    // One backend favourite per name: an earlier attempt or another device
    // may have made it.
    const QString name = player->stringProperty(SCRecordKeys::kName);
    const std::optional<std::vector<SyncObjects::Player>> same
        = playersIn(backend.findMine(kPlayersClass, { { kPlayerName, name } }));
    if (!same)
        return false;
    const FavouriteCopies copies = FavouriteCopies::ofPlayers(*same);
    return savePlayer(backend, player, copies.kept().value(FavouriteCopies::playerKey(name))).has_value();
}

void FavouritesSync::updatePlayerName(const ZRDataItem::Ptr &player, const QString &name)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !player)
        return;
    SyncBackend backend(m_client, user.id);
    const std::optional<std::vector<SyncObjects::Player>> same = playersIn(
        backend.findMine(kPlayersClass, { { kPlayerName, player->stringProperty(SCRecordKeys::kName) } }));
    if (!same || same->empty())
        return;
    const QString objectId = same->front().id;
    const ParseReply saved = backend.update(kPlayersClass, objectId, { { kPlayerName, name } });
    if (!saved.ok())
        return;
    const QDateTime updatedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("updatedAt")));
    edit(List::Players, [&](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, kObjectId, objectId);
        if (!mine)
            return false;
        mine->addDateProperty(kUpdateDate, updatedAt);
        mine->addBooleanProperty(kIsEdited, false);
        return true;
    });
}

bool FavouritesSync::deleteFavouritePlayerFromParse(const ZRDataItem::Ptr &player)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    const QString objectId = player ? player->stringProperty(kObjectId) : QString();
    if (!user.ok() || !SyncObjects::isObjectId(objectId))
        return false;
    SyncBackend backend(m_client, user.id);
    const ParseReply removed = backend.remove(kPlayersClass, objectId);
    return removed.ok();
}

bool FavouritesSync::playersUploadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    return user.ok() && uploadPlayers(user, withLocal);
}

bool FavouritesSync::playersDownloadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    return user.ok() && downloadPlayers(user, withLocal);
}

FavouritesOnBackend FavouritesSync::playersOnBackend(const std::vector<SyncObjects::Player> &players)
{
    return FavouritesOnBackend(List::Players, kPlayersClass, FavouriteCopies::ofPlayers(players),
        kSentPlayers, [](const ZRDataItem::Ptr &record) {
            return FavouriteCopies::playerKey(record->stringProperty(SCRecordKeys::kName));
        });
}

bool FavouritesSync::uploadPlayers(const SyncAccount::User &user, bool withLocal)
{
    if (!withLocal)
        return false;
    if (!markUnsynced(List::Players))
        return false;
    if (read(List::Players)->numberOfChilds() == 0 && deletedHere(List::Players).isEmpty()
        && SentNotes(kSentPlayers).isEmpty())
        return true;
    SyncBackend backend(m_client, user.id);
    // The user's players, read once: what is gone, what is doubled and what
    // an earlier run made whose id it could not note.
    const std::optional<std::vector<SyncObjects::Player>> listed = playersIn(backend.findMine(kPlayersClass));
    if (!listed)
        return false;
    FavouritesOnBackend favourites = playersOnBackend(*listed);
    int removed = 0;
    const ZRDataItem::Ptr local = favourites.settleRecords(&removed);
    m_tally.recordsRemoved += removed;
    bool allSaved = favourites.settleDeletions(backend);

    // The players to create, noted before the first goes: a player is made
    // once, whatever moment the run ends at.
    std::vector<SentNotes::Note> sending;
    for (const ZRDataItem::Ptr &record : local->children()) {
        const QString key = FavouriteCopies::playerKey(record->stringProperty(SCRecordKeys::kName));
        if (record->stringProperty(kObjectId) == kNotOnBackend && favourites.adoptable(key).isEmpty())
            sending.push_back({ key, QString() });
    }
    favourites.noteSending(sending); // without the note a player is still made once

    QStringList gone;
    SyncLists::Batch marks(List::Players);
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (stopping())
            return false;
        const QString objectId = record->stringProperty(kObjectId);
        if (objectId == kNotOnBackend) {
            // The user's player of that name, made by another device or by
            // a run here that could not note it, is this one.
            const QString key = FavouriteCopies::playerKey(record->stringProperty(SCRecordKeys::kName));
            const std::optional<QString> saved
                = savePlayer(backend, record, favourites.adoptable(key), &marks);
            if (saved)
                favourites.created(key, *saved);
            allSaved = saved && allSaved;
        } else if (!SyncObjects::isObjectId(objectId)) {
            continue;
        } else if (!favourites.isOnBackend(objectId)) {
            // Deleted elsewhere, or here with every copy of it.
            gone << objectId;
        } else if (record->booleanProperty(kIsDeleted)) {
            // Its deletion failed above; it is tried again next time.
            allSaved = false;
        } else if (record->booleanProperty(kIsEdited)) {
            allSaved = savePlayer(backend, record, objectId, &marks) && allSaved;
        }
    }
    allSaved = marks.flush() && allSaved;
    removePlayers(gone);
    return allSaved;
}

bool FavouritesSync::downloadPlayers(const SyncAccount::User &user, bool withLocal)
{
    SyncBackend backend(m_client, user.id);
    // Without the whole list nothing can be taken for deleted.
    const std::optional<std::vector<SyncObjects::Player>> listed = playersIn(backend.findMine(kPlayersClass));
    if (!listed)
        return false;
    const std::vector<SyncObjects::Player> &players = *listed;
    FavouritesOnBackend favourites = playersOnBackend(players);
    int removed = 0;
    const ZRDataItem::Ptr local = withLocal ? favourites.settleRecords(&removed) : ZRDataItem::create();
    m_tally.recordsRemoved += removed;
    removePlayers(goneFrom(local, favourites.copies().ids()));
    if (players.empty())
        return false;

    const QStringList deletedList = SyncLists::deletedHere(List::Players);
    const QSet<QString> deletedHere(deletedList.cbegin(), deletedList.cend());
    // Each player looked up once, not once for every player of the backend's.
    const QHash<QString, ZRDataItem::Ptr> byId = SyncLists::byObjectId(local);
    std::vector<const SyncObjects::Player *> changed;
    for (const SyncObjects::Player &player : players) {
        if (deletedHere.contains(player.id) || favourites.copies().isExtraCopy(player.id))
            continue;
        const ZRDataItem::Ptr mine = byId.value(player.id);
        if (mine) {
            if (!mine->booleanProperty(kIsDeleted)
                && !isSameMoment(mine->dateProperty(kUpdateDate), player.updatedAt))
                changed.push_back(&player);
            continue;
        }
        // A player deleted here does not come back through another copy of
        // it, nor does one sent from here whose record has left the list.
        const QString key = FavouriteCopies::playerKey(player.name);
        if (!favourites.isDeletedHere(key) && !favourites.isSentAndUnlisted(key))
            changed.push_back(&player);
    }
    if (changed.empty())
        return true;
    return edit(List::Players, [&](const ZRDataItem::Ptr &stored) {
        for (const SyncObjects::Player *player : changed) {
            // The backend's version takes the place of the local one; a
            // local favourite of the same name not yet on the backend
            // becomes it too, so no name is listed twice.
            SyncLists::removeAll(stored, kObjectId, player->id);
            const QString key = FavouriteCopies::playerKey(player->name);
            for (const ZRDataItem::Ptr &record : stored->children()) {
                if (record->stringProperty(kObjectId) == kNotOnBackend
                    && FavouriteCopies::playerKey(record->stringProperty(SCRecordKeys::kName)) == key)
                    stored->removeChild(record);
            }
            stored->addChild(recordOf(*player));
            ++m_tally.playersDownloaded;
        }
        sortPlayers(stored);
        return true;
    });
}

void FavouritesSync::removePlayers(const QStringList &objectIds)
{
    m_tally.recordsRemoved += removeRecords(List::Players, objectIds, sortPlayers);
}

void FavouritesSync::insertFavoritesPlayer(const ZRDataItem::Ptr &player, Completion completion)
{
    inBackground([this, player, completion] { callBack(completion, insertFavoritesPlayer(player)); });
}

void FavouritesSync::deleteFavouritePlayerFromParse(const ZRDataItem::Ptr &player, Completion completion)
{
    inBackground(
        [this, player, completion] { callBack(completion, deleteFavouritePlayerFromParse(player)); });
}

void FavouritesSync::syncFavoritesPlayer(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        const SyncAccount::User user = SyncAccount::lookUp(m_client);
        const bool done = user.ok() && uploadPlayers(user, withLocal);
        callBack(completion, done);
        if (user.ok() && withLocal && !stopping())
            downloadPlayers(user, true);
    });
}

void FavouritesSync::syncFavoritePlayerFromParse(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        callBack(completion, playersDownloadPass(withLocal));
    });
}

// --- clubs

std::optional<QJsonObject> FavouritesSync::backendClub(const QString &id, bool isBackendId)
{
    if (id.isEmpty())
        return QJsonObject();
    const QJsonObject where = isBackendId ? QJsonObject { { QStringLiteral("objectId"), id } }
                                          : QJsonObject { { kWebtoolClubId, id } };
    const ContentReaders::Found found = ContentReaders::findAll(m_client, kClubsTable, where);
    if (found.error.isError())
        return std::nullopt;
    return found.objects.isEmpty() ? QJsonObject() : found.objects.first().toObject();
}

std::optional<QString> FavouritesSync::createClubFavourite(SyncBackend &backend, const QString &clubId)
{
    // The backend keeps one favourite of a club: one made before (a create
    // whose answer was lost, another device's) is adopted.
    const SyncBackend::Made made = backend.createOrAdopt(
        kClubsClass, {}, { { kClubField, SyncObjects::pointer(kClubsTable, clubId) } });
    const QString favouriteId = made.objectId();
    if (!made.ok() || !SyncObjects::isObjectId(favouriteId))
        return std::nullopt;
    return favouriteId;
}

FavouritesOnBackend FavouritesSync::clubsOnBackend(const std::vector<SyncObjects::ClubFavourite> &clubs)
{
    // A linked club's record carries the backend club's id, the key of its
    // favourite; a club from the directory its own, which is none.
    return FavouritesOnBackend(List::Clubs, kClubsClass, FavouriteCopies::ofClubs(clubs), kSentClubs,
        [](const ZRDataItem::Ptr &record) { return record->stringProperty(DirectoryKeys::kId); });
}

bool FavouritesSync::linkClub(SyncBackend &backend, const ZRDataItem::Ptr &club,
    FavouritesOnBackend &favourites, SCCourseReferences::ArchivedRounds &rounds)
{
    // A linked club carries the backend id; a club from the directory the
    // web service's, which the backend club keeps as "webtool_club_id".
    const bool fromDirectory = !club->hasProperty(kWebtoolClubId);
    const std::optional<QJsonObject> found
        = this->backendClub(club->stringProperty(DirectoryKeys::kId), !fromDirectory);
    if (!found)
        return false; // the directory could not be asked: tried again next time
    const QJsonObject &backendClub = *found;
    const QString clubId = backendClub.value(QStringLiteral("objectId")).toString();
    if (!SyncObjects::isObjectId(clubId)) {
        // The record stays as it is, on this device only.
        Console::warning(lcAccount,
            QStringLiteral("The favourite club \"%1\" (id %2) is not in the backend's directory; it is not "
                           "synchronised")
                .arg(club->stringProperty(DirectoryKeys::kFullOfficialName),
                    club->stringProperty(DirectoryKeys::kId)));
        return true;
    }
    // One backend favourite per club: another device, or a run here that
    // could not note it, may have made the user's favourite of it already.
    const QString listedId = club->stringProperty(DirectoryKeys::kId);
    QString favouriteId = favourites.adoptable(clubId);
    if (favouriteId.isEmpty()) {
        favourites.noteSending({ { clubId, listedId } }); // without the note it is still made once
        const std::optional<QString> created = createClubFavourite(backend, clubId);
        if (!created)
            return false;
        favouriteId = *created;
        favourites.created(clubId, favouriteId);
    }
    const QString webtoolId = ContentReaders::textOf(backendClub.value(kWebtoolClubId));
    const bool saved = edit(List::Clubs, [&](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, DirectoryKeys::kId, listedId);
        if (!mine)
            return false;
        // The club once, whichever way it came here: a twin already linked
        // (from the backend, say) makes way for this record.
        for (const ZRDataItem::Ptr &other : stored->children()) {
            if (other != mine && other->stringProperty(DirectoryKeys::kId) == clubId)
                stored->removeChild(other);
        }
        mine->addStringProperty(DirectoryKeys::kId, clubId);
        mine->addStringProperty(kWebtoolClubId, webtoolId);
        mine->addStringProperty(kObjectId, favouriteId);
        return true;
    });
    if (!saved)
        return false; // removed here meanwhile, or not saved (logged)
    ++m_tally.clubsLinked;
    int courses = 0;
    if (writeClubFiles(clubId, favouriteId, webtoolId, &courses) && fromDirectory)
        replaceDirectoryCopy(listedId, clubId, courses > 0, rounds);
    return true;
}

void FavouritesSync::replaceDirectoryCopy(const QString &webId, const QString &clubId, bool twinHasCourses,
    SCCourseReferences::ArchivedRounds &rounds)
{
    if (webId == clubId || !DirectoryRecords::isValidId(webId))
        return;
    // With the twin's courses the directory's leave the list; without them
    // (or when the backend's courses could not be read) the directory's stay,
    // listed under the linked club.
    QStringList unlisted;
    edit(List::Places, [&](const ZRDataItem::Ptr &stored) {
        bool changed = false;
        for (const ZRDataItem::Ptr &course : stored->children()) {
            if (course->stringProperty(DirectoryKeys::kClubId) != webId)
                continue;
            if (twinHasCourses) {
                unlisted << course->stringProperty(DirectoryKeys::kId);
                stored->removeChild(course);
            } else {
                course->addStringProperty(DirectoryKeys::kClubId, clubId);
            }
            changed = true;
        }
        return changed;
    });
    retireDirectoryFiles(webId, clubId, unlisted, rounds);
}

void FavouritesSync::retireDirectoryFiles(const QString &webId, const QString &clubId, QStringList courseIds,
    SCCourseReferences::ArchivedRounds &rounds)
{
    // The archive is read here, on this worker, once for the whole pass.
    rounds.update();
    // On the main thread, where a course is chosen and a round archived: no
    // round takes one of these courses between the look at the rounds and
    // the removal. Only rounds archived meanwhile are read there.
    MainQueue::sync([&] {
        // A copy downloaded from the directory again, not linked yet, keeps
        // its files.
        if (SyncLists::find(read(List::Clubs), DirectoryKeys::kId, webId))
            return;
        rounds.update();
        const SCCourseReferences named = rounds.withActiveRound();
        const ZRDataItem::Ptr listed = read(List::Places);
        const QString clubFile = DirectoryRecords::clubFileName(webId);
        const ZRDataItem::Ptr club = ZRDataItem::load(clubFile, DirectoryKeys::kDataFolder);
        QStringList knownIds;
        if (club)
            knownIds
                = club->stringProperty(DirectoryKeys::kChildIds).split(QLatin1Char(','), Qt::SkipEmptyParts);
        courseIds += knownIds;
        courseIds.removeDuplicates();

        QStringList kept;
        for (const QString &courseId : std::as_const(courseIds)) {
            if (!DirectoryRecords::isValidId(courseId)
                || SyncLists::find(listed, DirectoryKeys::kId, courseId))
                continue;
            if (named.namesCourse(courseId)) {
                kept << courseId;
                continue;
            }
            DirectoryRecords::removeFileIfPresent(
                DirectoryRecords::recordFilePath(DirectoryRecords::scorecardFileName(courseId)));
            DirectoryRecords::removeFileIfPresent(
                DirectoryRecords::recordFilePath(DirectoryRecords::xdataFileName(courseId)));
        }

        // The directory's logo stays the club's when the backend has none.
        const bool clubNeeded = named.namesClub(webId) || !kept.isEmpty();
        const QString logo = DirectoryRecords::thumbnailPath(webId);
        const QString twinLogo = DirectoryRecords::thumbnailPath(clubId);
        if (QFileInfo::exists(logo) && !twinLogo.isEmpty() && !QFileInfo::exists(twinLogo)) {
            if (clubNeeded)
                AtomicFile::copy(logo, twinLogo); // reports a failure
            else if (!QFile::rename(logo, twinLogo))
                Console::warning(
                    lcAccount, QStringLiteral("Could not move the club logo %1 to %2").arg(logo, twinLogo));
        }
        if (!clubNeeded) {
            DirectoryRecords::removeFileIfPresent(DirectoryRecords::recordFilePath(clubFile));
            DirectoryRecords::removeFileIfPresent(logo);
            return;
        }
        // Kept for a round: the club file lists the courses kept with it, so
        // that a later synchronisation finds them once no round names them.
        QStringList listedIds = knownIds;
        for (const QString &courseId : std::as_const(kept)) {
            if (!listedIds.contains(courseId))
                listedIds << courseId;
        }
        if (club && listedIds != knownIds) {
            club->addStringProperty(DirectoryKeys::kChildIds, listedIds.join(QLatin1Char(',')));
            DirectoryRecords::saveRecord(club, clubFile); // logs a failure
        }
    });
}

void FavouritesSync::retireUnusedDirectoryFiles(SCCourseReferences::ArchivedRounds &rounds)
{
    const ZRDataItem::Ptr clubs = read(List::Clubs);
    const ZRDataItem::Ptr places = read(List::Places);
    for (const ZRDataItem::Ptr &club : clubs->children()) {
        const QString webId = club->stringProperty(kWebtoolClubId);
        const QString clubId = club->stringProperty(DirectoryKeys::kId);
        if (webId == clubId || !DirectoryRecords::isValidId(webId))
            continue;
        // A run that ended between linking the club and replacing the
        // directory's courses left them listed under the directory's id
        // (unless the club came from the directory again meanwhile).
        if (SyncLists::find(places, DirectoryKeys::kClubId, webId)
            && !SyncLists::find(clubs, DirectoryKeys::kId, webId)) {
            replaceDirectoryCopy(
                webId, clubId, SyncLists::find(places, DirectoryKeys::kClubId, clubId) != nullptr, rounds);
            continue;
        }
        // The directory's club file stays exactly as long as a round needs it.
        if (QFileInfo::exists(DirectoryRecords::recordFilePath(DirectoryRecords::clubFileName(webId))))
            retireDirectoryFiles(webId, clubId, {}, rounds);
    }
}

ZRDataItem::Ptr FavouritesSync::writeClubFiles(
    const QString &clubId, const QString &favouriteId, const QString &webtoolId, int *coursesWritten)
{
    const ZRDataItem::Ptr clubs = m_readers.getClubDataforClubId(clubId);
    const ZRDataItem::Ptr club = clubs ? clubs->childrenAtIndex(0) : nullptr;
    const QString clubFile = DirectoryRecords::clubFileName(clubId);
    if (!club || clubFile.isEmpty())
        return {};
    club->addStringProperty(kObjectId, favouriteId);
    club->addStringProperty(kWebtoolClubId, webtoolId);

    const QString thumbnail = club->stringProperty(DirectoryKeys::kThumbnail);
    if (!thumbnail.isEmpty()) {
        if (const std::optional<QByteArray> picture = SyncBackend::download(thumbnail)) {
            AtomicFile::write(DirectoryRecords::thumbnailPath(clubId), *picture); // reports a failure
        }
    }

    const ZRDataItem::Ptr courses = m_readers.getCoursesForClub(clubId);
    int index = 0;
    for (const ZRDataItem::Ptr &course : courses->children()) {
        const QString courseId = course->stringProperty(DirectoryKeys::kId);
        if (!DirectoryRecords::isValidId(courseId))
            continue;
        course->addStringProperty(DirectoryKeys::kClubId, clubId);
        course->addIntegerProperty(DirectoryKeys::kIndex, index++);
        // A tree that came back empty may be a failed read: what is stored stays.
        const ZRDataItem::Ptr scorecard = m_readers.getSorecardInfoForCourse(course);
        if (scorecard->numberOfChilds() > 0)
            DirectoryRecords::saveRecord(scorecard, DirectoryRecords::scorecardFileName(courseId));
        const ZRDataItem::Ptr gps = m_readers.getGPSInfoForCourse(course);
        if (gps->numberOfChilds() > 0 && gps->childrenAtIndex(0)->numberOfChilds() > 0)
            DirectoryRecords::saveRecord(gps, DirectoryRecords::xdataFileName(courseId));
        const bool listed = edit(List::Places, [&](const ZRDataItem::Ptr &stored) {
            SyncLists::removeAll(stored, DirectoryKeys::kId, courseId);
            stored->addChild(course);
            if (stored->integerProperty(DirectoryKeys::kSortOrder) != 1)
                stored->sortChildrenBy(DirectoryKeys::kName, ZRDataItem::SortByText);
            return true;
        });
        if (listed && coursesWritten)
            ++*coursesWritten;
    }
    // The club file last: a club linked whose file is missing was left on
    // the way (the app ended, a read failed), and the next pass writes it.
    DirectoryRecords::saveRecord(club, clubFile);
    return club;
}

bool FavouritesSync::isLinkedWithoutFiles(const ZRDataItem::Ptr &club)
{
    const QString clubFile = DirectoryRecords::clubFileName(club->stringProperty(DirectoryKeys::kId));
    return club->hasProperty(kWebtoolClubId) && !clubFile.isEmpty()
        && !QFileInfo::exists(DirectoryRecords::recordFilePath(clubFile));
}

void FavouritesSync::removeCourses(const QString &clubId)
{
    edit(List::Places, [&](const ZRDataItem::Ptr &stored) {
        bool removed = false;
        for (const ZRDataItem::Ptr &course : stored->children()) {
            if (course->stringProperty(DirectoryKeys::kClubId) != clubId)
                continue;
            const QString courseId = course->stringProperty(DirectoryKeys::kId);
            if (DirectoryRecords::isValidId(courseId)) {
                DirectoryRecords::removeFileIfPresent(
                    DirectoryRecords::recordFilePath(DirectoryRecords::scorecardFileName(courseId)));
                DirectoryRecords::removeFileIfPresent(
                    DirectoryRecords::recordFilePath(DirectoryRecords::xdataFileName(courseId)));
            }
            stored->removeChild(course);
            removed = true;
        }
        return removed;
    });
}

void FavouritesSync::removeClubLocally(const QString &favouriteId)
{
    const ZRDataItem::Ptr club = SyncLists::find(read(List::Clubs), kObjectId, favouriteId);
    if (!club)
        return;
    removeCourses(club->stringProperty(DirectoryKeys::kId));
    edit(List::Clubs, [&](const ZRDataItem::Ptr &stored) {
        const bool removed = SyncLists::removeAll(stored, kObjectId, favouriteId);
        if (removed)
            ++m_tally.recordsRemoved;
        return removed;
    });
}

bool FavouritesSync::insertFavoritesClub(const ZRDataItem::Ptr &club)
{
    if (!club)
        return false;
    const QString clubId = club->stringProperty(DirectoryKeys::kId);
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok()) {
        // Marked as still to go up: the next upload pass links it. A record
        // that holds its favourite's id keeps it: without it a deletion here
        // would not reach the backend, and the club would come back.
        edit(List::Clubs, [&](const ZRDataItem::Ptr &stored) {
            const ZRDataItem::Ptr mine = SyncLists::find(stored, DirectoryKeys::kId, clubId);
            if (!mine || mine->stringProperty(kObjectId) == kNotOnBackend
                || SyncObjects::isObjectId(mine->stringProperty(kObjectId)))
                return false;
            mine->addStringProperty(kObjectId, kNotOnBackend);
            return true;
        });
        return false;
    }
    SyncBackend backend(m_client, user.id);
    if (!SyncObjects::isObjectId(clubId)
        || ContentReaders::findAll(m_client, kClubsTable, { { QStringLiteral("objectId"), clubId } })
               .objects.isEmpty())
        return false;
    // One backend favourite per club: an earlier attempt or another device
    // may have made it.
    const std::optional<std::vector<SyncObjects::ClubFavourite>> same = clubsIn(
        backend.findMine(kClubsClass, { { kClubField, SyncObjects::pointer(kClubsTable, clubId) } }));
    if (!same)
        return false;
    QString favouriteId = FavouriteCopies::ofClubs(*same).kept().value(clubId);
    if (favouriteId.isEmpty()) {
        const std::optional<QString> created = createClubFavourite(backend, clubId);
        if (!created)
            return false;
        favouriteId = *created;
    }
    return edit(List::Clubs, [&](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, DirectoryKeys::kId, clubId);
        if (!mine)
            return false;
        mine->addStringProperty(kObjectId, favouriteId);
        return true;
    });
}

void FavouritesSync::deleteFavoriteClub(const ZRDataItem::Ptr &club)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    const QString objectId = club ? club->stringProperty(kObjectId) : QString();
    if (!user.ok() || !SyncObjects::isObjectId(objectId))
        return;
    SyncBackend backend(m_client, user.id);
    backend.remove(kClubsClass, objectId);
}

bool FavouritesSync::clubsUploadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok())
        return false;
    // The archive is read once for both passes.
    SCCourseReferences::ArchivedRounds rounds;
    const bool uploaded = uploadClubs(user, withLocal, rounds);
    downloadClubs(user, withLocal, rounds);
    return uploaded;
}

bool FavouritesSync::clubsDownloadPass(bool withLocal)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    SCCourseReferences::ArchivedRounds rounds;
    return user.ok() && downloadClubs(user, withLocal, rounds);
}

bool FavouritesSync::uploadClubs(
    const SyncAccount::User &user, bool withLocal, SCCourseReferences::ArchivedRounds &rounds)
{
    if (!withLocal)
        return true;
    if (!markUnsynced(List::Clubs))
        return false;
    if (read(List::Clubs)->numberOfChilds() == 0 && deletedHere(List::Clubs).isEmpty()
        && SentNotes(kSentClubs).isEmpty())
        return true;
    SyncBackend backend(m_client, user.id);
    // The user's favourite clubs, read once: what is gone, what is doubled
    // and what an earlier run made whose id it could not note.
    const std::optional<std::vector<SyncObjects::ClubFavourite>> listed
        = clubsIn(backend.findMine(kClubsClass));
    if (!listed)
        return false;
    FavouritesOnBackend favourites = clubsOnBackend(*listed);
    int removed = 0;
    const ZRDataItem::Ptr local = favourites.settleRecords(&removed);
    m_tally.recordsRemoved += removed;
    bool allSaved = favourites.settleDeletions(backend);
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (stopping())
            return false;
        const QString objectId = record->stringProperty(kObjectId);
        if (record->booleanProperty(kIsDeleted)) {
            // Its favourite went with every copy of it (or its deletion
            // failed, and is tried again next time).
            if (favourites.wasListed(objectId) && !favourites.isOnBackend(objectId))
                removeClubLocally(objectId);
        } else if (!favourites.isOnBackend(objectId)
            && (objectId == kNotOnBackend || SyncObjects::isObjectId(objectId))) {
            allSaved = linkClub(backend, record, favourites, rounds) && allSaved;
        } else if (isLinkedWithoutFiles(record)) {
            // Linked by a run that ended before its files were written (a
            // club gone from the directory stays as it is, as a download's).
            writeClubFiles(
                record->stringProperty(DirectoryKeys::kId), objectId, record->stringProperty(kWebtoolClubId));
        }
    }
    retireUnusedDirectoryFiles(rounds);
    return allSaved;
}

bool FavouritesSync::downloadClubs(
    const SyncAccount::User &user, bool withLocal, SCCourseReferences::ArchivedRounds &rounds)
{
    SyncBackend backend(m_client, user.id);
    const std::optional<std::vector<SyncObjects::ClubFavourite>> listed
        = clubsIn(backend.findMine(kClubsClass));
    if (!listed)
        return false;
    const std::vector<SyncObjects::ClubFavourite> &clubs = *listed;
    if (clubs.empty())
        return false;
    FavouritesOnBackend favourites = clubsOnBackend(clubs);
    int removed = 0;
    const ZRDataItem::Ptr local = withLocal ? favourites.settleRecords(&removed) : ZRDataItem::create();
    m_tally.recordsRemoved += removed;
    const QStringList deletedHere = SyncLists::deletedHere(List::Clubs);
    for (const SyncObjects::ClubFavourite &favourite : clubs) {
        if (stopping())
            return false;
        if (SyncLists::find(local, kObjectId, favourite.id) || deletedHere.contains(favourite.id)
            || favourites.copies().isExtraCopy(favourite.id) || !SyncObjects::isObjectId(favourite.clubId))
            continue;
        // A club deleted here does not come back through another copy of its
        // favourite, nor does one sent from here whose record has left the
        // list.
        if (favourites.isDeletedHere(favourite.clubId) || favourites.isSentAndUnlisted(favourite.clubId))
            continue;
        const std::optional<QJsonObject> found = backendClub(favourite.clubId, true);
        if (!found)
            return false;
        const QJsonObject &club = *found;
        if (club.isEmpty()) {
            Console::warning(lcAccount,
                QStringLiteral("A favourite club is not in the backend's directory (id %1); it was skipped")
                    .arg(favourite.clubId));
            continue;
        }
        const QString webtoolId = ContentReaders::textOf(club.value(kWebtoolClubId));
        int courses = 0;
        const ZRDataItem::Ptr record = writeClubFiles(favourite.clubId, favourite.id, webtoolId, &courses);
        if (!record)
            continue;
        bool hadDirectoryCopy = false;
        edit(List::Clubs, [&](const ZRDataItem::Ptr &stored) {
            SyncLists::removeAll(stored, DirectoryKeys::kId, favourite.clubId);
            // The same club downloaded here from the directory and not linked
            // yet: the backend's record takes its place.
            for (const ZRDataItem::Ptr &other : stored->children()) {
                if (!webtoolId.isEmpty() && other->stringProperty(DirectoryKeys::kId) == webtoolId
                    && !other->hasProperty(kWebtoolClubId)) {
                    stored->removeChild(other);
                    hadDirectoryCopy = true;
                }
            }
            stored->addChild(record);
            sortClubs(stored);
            return true;
        });
        if (hadDirectoryCopy)
            replaceDirectoryCopy(webtoolId, favourite.clubId, courses > 0, rounds);
        ++m_tally.clubsDownloaded;
    }
    return true;
}

void FavouritesSync::insertFavoritesClub(const ZRDataItem::Ptr &club, Completion completion)
{
    inBackground([this, club, completion] { callBack(completion, insertFavoritesClub(club)); });
}

void FavouritesSync::syncFavoritesClub(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        callBack(completion, clubsUploadPass(withLocal));
    });
}

void FavouritesSync::syncFavoriteClubFromParse(const ZRDataItem::Ptr &list, Completion completion)
{
    inBackground([this, withLocal = list != nullptr, completion] {
        callBack(completion, clubsDownloadPass(withLocal));
    });
}
