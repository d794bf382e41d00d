#include "FavouritesSync.h"

#include "AtomicFile.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "SCCourseReferences.h"
#include "SCRecordKeys.h"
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

// The players of an answer; none, with a warning naming what failed, when
// it can't be read whole.
std::optional<std::vector<SyncObjects::Player>> playersIn(const SyncBackend::Found &found)
{
    if (!found.ok())
        return std::nullopt;
    QString problem;
    std::optional<std::vector<SyncObjects::Player>> players
        = SyncObjects::readPlayers(found.objects, &problem);
    if (!players)
        SyncBackend::warnUnreadable(kPlayersClass, problem);
    return players;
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

bool FavouritesSync::savePlayer(
    SyncBackend &backend, const ZRDataItem::Ptr &player, const QString &knownId, SyncLists::Batch *marks)
{
    const QString name = player->stringProperty(SCRecordKeys::kName);
    QString objectId = knownId;
    if (objectId.isEmpty()) {
        // One backend favourite per name: another device may have made it.
        const std::optional<std::vector<SyncObjects::Player>> same
            = playersIn(backend.findMine(kPlayersClass, { { kPlayerName, name } }));
        if (!same)
            return false;
        if (!same->empty())
            objectId = same->front().id;
    }
    QDateTime updatedAt;
    if (objectId.isEmpty()) {
        QJsonObject fields = numbersOf(player);
        fields.insert(kPlayerName, name);
        const ParseReply created = backend.create(kPlayersClass, fields);
        objectId = created.object.value(QStringLiteral("objectId")).toString();
        if (!created.ok() || !SyncObjects::isObjectId(objectId))
            return false;
        updatedAt = SyncObjects::dateOf(created.object.value(QStringLiteral("createdAt")));
        ++m_tally.playersCreated;
    } else {
        const ParseReply saved = backend.update(kPlayersClass, objectId, numbersOf(player));
        if (!saved.ok())
            return false;
        updatedAt = SyncObjects::dateOf(saved.object.value(QStringLiteral("updatedAt")));
        ++m_tally.playersUpdated;
    }
    const auto mark = [name, objectId, updatedAt](const ZRDataItem::Ptr &stored) {
        const ZRDataItem::Ptr mine = SyncLists::find(stored, SCRecordKeys::kName, name);
        if (!mine)
            return false;
        mine->addStringProperty(kObjectId, objectId);
        mine->addDateProperty(kUpdateDate, updatedAt);
        mine->addBooleanProperty(kIsEdited, false);
        sortPlayers(stored);
        return true;
    };
    return marks ? marks->add(mark) : edit(List::Players, mark);
}

bool FavouritesSync::insertFavoritesPlayer(const ZRDataItem::Ptr &player)
{
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !player)
        return false;
    SyncBackend backend(m_client, user.id);
    return savePlayer(backend, player, QString());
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

bool FavouritesSync::uploadPlayers(const SyncAccount::User &user, bool withLocal)
{
    if (!withLocal)
        return false;
    if (!markUnsynced(List::Players))
        return false;
    const ZRDataItem::Ptr local = read(List::Players);
    if (local->numberOfChilds() == 0 && deletedHere(List::Players).isEmpty())
        return true;
    SyncBackend backend(m_client, user.id);
    const std::optional<std::set<QString>> onBackend = backend.idsOfMine(kPlayersClass);
    if (!onBackend)
        return false;

    bool allSaved = settleDeleted(List::Players, *onBackend, [&](const QString &objectId) {
        return SyncBackend::isGone(backend.remove(kPlayersClass, objectId));
    });
    QStringList gone;
    SyncLists::Batch marks(List::Players);
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (stopping())
            return false;
        const QString objectId = record->stringProperty(kObjectId);
        if (objectId == kNotOnBackend) {
            allSaved = savePlayer(backend, record, QString(), &marks) && allSaved;
        } else if (!SyncObjects::isObjectId(objectId)) {
            continue;
        } else if (!onBackend->count(objectId)) {
            gone << objectId;
        } else if (record->booleanProperty(kIsDeleted)) {
            // Only a deletion that happened (or found nothing to delete)
            // lets the record go; otherwise it is tried again next time.
            if (SyncBackend::isGone(backend.remove(kPlayersClass, objectId)))
                gone << objectId;
            else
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
    const ZRDataItem::Ptr local = withLocal ? read(List::Players) : ZRDataItem::create();
    SyncBackend backend(m_client, user.id);
    // Without the whole list nothing can be taken for deleted.
    const std::optional<std::vector<SyncObjects::Player>> listed = playersIn(backend.findMine(kPlayersClass));
    if (!listed)
        return false;
    const std::vector<SyncObjects::Player> &players = *listed;
    removePlayers(goneFrom(local, SyncObjects::idsOf(players)));
    if (players.empty())
        return false;

    const QStringList deletedList = SyncLists::deletedHere(List::Players);
    const QSet<QString> deletedHere(deletedList.cbegin(), deletedList.cend());
    // Each player looked up once, not once for every player of the backend's.
    const QHash<QString, ZRDataItem::Ptr> byId = SyncLists::byObjectId(local);
    std::vector<const SyncObjects::Player *> changed;
    for (const SyncObjects::Player &player : players) {
        if (deletedHere.contains(player.id))
            continue;
        const ZRDataItem::Ptr mine = byId.value(player.id);
        if (!mine || !isSameMoment(mine->dateProperty(kUpdateDate), player.updatedAt))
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
            const ZRDataItem::Ptr sameName = SyncLists::find(stored, SCRecordKeys::kName, player->name);
            if (sameName && sameName->stringProperty(kObjectId) == kNotOnBackend)
                stored->removeChild(sameName);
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

bool FavouritesSync::linkClub(
    SyncBackend &backend, const ZRDataItem::Ptr &club, SCCourseReferences::ArchivedRounds &rounds)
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
    // Another device may have made the user's favourite of this club already:
    // one backend favourite per club.
    const QJsonObject clubPointer = SyncObjects::pointer(kClubsTable, clubId);
    const SyncBackend::Found same
        = backend.findMine(kClubsClass, { { QStringLiteral("club_id"), clubPointer } });
    QString problem;
    const std::optional<std::vector<SyncObjects::ClubFavourite>> favourites
        = same.ok() ? SyncObjects::readClubs(same.objects, &problem) : std::nullopt;
    if (!favourites) {
        if (same.ok())
            SyncBackend::warnUnreadable(kClubsClass, problem);
        return false;
    }
    QString favouriteId = favourites->empty() ? QString() : favourites->front().id;
    if (favouriteId.isEmpty()) {
        const ParseReply created
            = backend.create(kClubsClass, { { QStringLiteral("club_id"), clubPointer } });
        favouriteId = created.object.value(QStringLiteral("objectId")).toString();
        if (!created.ok() || !SyncObjects::isObjectId(favouriteId))
            return false;
    }
    const QString listedId = club->stringProperty(DirectoryKeys::kId);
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
    for (const ZRDataItem::Ptr &club : read(List::Clubs)->children()) {
        const QString webId = club->stringProperty(kWebtoolClubId);
        const QString clubId = club->stringProperty(DirectoryKeys::kId);
        if (webId == clubId || !DirectoryRecords::isValidId(webId))
            continue;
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
    DirectoryRecords::saveRecord(club, clubFile);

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
    return club;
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
    const SyncAccount::User user = SyncAccount::lookUp(m_client);
    if (!user.ok() || !club)
        return false;
    const QString clubId = club->stringProperty(DirectoryKeys::kId);
    SyncBackend backend(m_client, user.id);
    if (!SyncObjects::isObjectId(clubId)
        || ContentReaders::findAll(m_client, kClubsTable, { { QStringLiteral("objectId"), clubId } })
               .objects.isEmpty())
        return false;
    const ParseReply created = backend.create(
        kClubsClass, { { QStringLiteral("club_id"), SyncObjects::pointer(kClubsTable, clubId) } });
    const QString favouriteId = created.object.value(QStringLiteral("objectId")).toString();
    if (!created.ok() || !SyncObjects::isObjectId(favouriteId))
        return false;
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
    const ZRDataItem::Ptr local = read(List::Clubs);
    if (local->numberOfChilds() == 0 && deletedHere(List::Clubs).isEmpty())
        return true;
    SyncBackend backend(m_client, user.id);
    const std::optional<std::set<QString>> onBackend = backend.idsOfMine(kClubsClass);
    if (!onBackend)
        return false;

    bool allSaved = settleDeleted(List::Clubs, *onBackend,
        [&](const QString &objectId) { return SyncBackend::isGone(backend.remove(kClubsClass, objectId)); });
    for (const ZRDataItem::Ptr &record : local->children()) {
        if (stopping())
            return false;
        const QString objectId = record->stringProperty(kObjectId);
        const bool listed = SyncObjects::isObjectId(objectId) && onBackend->count(objectId);
        if (!listed && (objectId == kNotOnBackend || SyncObjects::isObjectId(objectId))) {
            // A club the user removed is not linked again.
            if (!record->booleanProperty(kIsDeleted))
                allSaved = linkClub(backend, record, rounds) && allSaved;
        } else if (listed && record->booleanProperty(kIsDeleted)) {
            if (SyncBackend::isGone(backend.remove(kClubsClass, objectId)))
                removeClubLocally(objectId);
            else
                allSaved = false;
        }
    }
    retireUnusedDirectoryFiles(rounds);
    return allSaved;
}

bool FavouritesSync::downloadClubs(
    const SyncAccount::User &user, bool withLocal, SCCourseReferences::ArchivedRounds &rounds)
{
    SyncBackend backend(m_client, user.id);
    const SyncBackend::Found found = backend.findMine(kClubsClass);
    if (!found.ok())
        return false;
    QString problem;
    const std::optional<std::vector<SyncObjects::ClubFavourite>> listed
        = SyncObjects::readClubs(found.objects, &problem);
    if (!listed) {
        SyncBackend::warnUnreadable(kClubsClass, problem);
        return false;
    }
    const std::vector<SyncObjects::ClubFavourite> &favourites = *listed;
    if (favourites.empty())
        return false;
    const ZRDataItem::Ptr local = withLocal ? read(List::Clubs) : ZRDataItem::create();
    const QStringList deletedHere = SyncLists::deletedHere(List::Clubs);
    for (const SyncObjects::ClubFavourite &favourite : favourites) {
        if (stopping())
            return false;
        if (SyncLists::find(local, kObjectId, favourite.id) || deletedHere.contains(favourite.id)
            || !SyncObjects::isObjectId(favourite.clubId))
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
